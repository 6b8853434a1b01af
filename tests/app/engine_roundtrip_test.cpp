// Advanced recovery at engine level, end to end: a damaged package built in
// code is extracted, scanned, pruned, rebuilt into the embedded template and
// packed; the output must be a package whose XML parts are well-formed
// (checked with a real XML parser) and whose internal relationships all point
// at parts it holds.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <atomic>
#include <map>

#include "engine/CDocxParser.h"
#include "engine/FolderPacking.h"
#include "engine/PackageRebuild.h"
#include "engine/RelatedParts.h"
#include "engine/Zip.h"
#include "platform/core/AsciiCase.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "platform/core/RunningFlag.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"
#include "support/ZipListing.h"

using namespace testsupport;
namespace core = platform::core;

namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
const std::string kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const std::string kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The body markup of a document as a current word processor writes it:
// w14 paragraph ids, a picture, a text box shape with its fallback, a
// footnote reference, a nested table, and section properties with a header.
std::string DocumentStartTag() {
    return "<w:document xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\" "
           "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
           "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
           "xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\" "
           "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
           "xmlns:w=\"" + kW + "\" "
           "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
           "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\" "
           "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
           "mc:Ignorable=\"w14 w15 wp14\">";
}

std::string Para(const std::string& id, const std::string& text) {
    return "<w:p w14:paraId=\"" + id + "\" w14:textId=\"77777777\" w:rsidR=\"00A1\" w:rsidRDefault=\"00A1\">"
           "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>" + text + "</w:t></w:r></w:p>";
}

std::string Cell(const std::string& content) {
    return "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>" + content + "</w:tc>";
}

std::string Table(const std::string& cells) {
    return "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>"
           "<w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr w:rsidR=\"00A1\">" + cells + "</w:tr></w:tbl>";
}

const std::string kPicture =
    "<w:p w14:paraId=\"1000000A\" w14:textId=\"77777777\" w:rsidR=\"00A1\"><w:r><w:drawing>"
    "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" wp14:anchorId=\"2B3C4D5E\">"
    "<wp:extent cx=\"952500\" cy=\"952500\"/><wp:docPr id=\"1\" name=\"Picture 1\"/>"
    "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
    "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
    "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
    "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"image1.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
    "<pic:blipFill><a:blip r:embed=\"rId4\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
    "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"952500\" cy=\"952500\"/></a:xfrm>"
    "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
    "</wp:inline></w:drawing></w:r></w:p>";

const std::string kShape =
    "<w:p w14:paraId=\"1000000B\" w14:textId=\"77777777\" w:rsidR=\"00A1\"><w:r><mc:AlternateContent>"
    "<mc:Choice Requires=\"wps\"><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
    "simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
    "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset>"
    "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
    "<wp:extent cx=\"100\" cy=\"100\"/><wp:wrapNone/><wp:docPr id=\"2\" name=\"Text Box 2\"/>"
    "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
    "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
    "<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr/><wps:txbx><w:txbxContent>"
    "<w:p w14:paraId=\"1000000C\" w14:textId=\"77777777\" w:rsidR=\"00A1\"><w:r><w:t>boxed</w:t></w:r></w:p>"
    "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>"
    "</mc:Choice><mc:Fallback><w:pict><v:rect o:spid=\"_x0000_s1026\" style=\"width:1pt\"/></w:pict>"
    "</mc:Fallback></mc:AlternateContent></w:r><w:r><w:t xml:space=\"preserve\">note </w:t></w:r>"
    "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"1\"/></w:r></w:p>";

// The whole body; the damaged part is cut inside the last paragraph.
std::string DocumentXml() {
    const std::string inner = Table(Cell(Para("20000001", "inner")));
    const std::string nested = Table(Cell(Para("20000002", "outer") + inner + Para("20000003", "after inner")) +
                                     Cell("<w:p/>"));
    return kDecl + DocumentStartTag() + "<w:body>" + Para("10000001", "First &amp; bold") + "<w:p/>" + kPicture +
           kShape + nested + Para("10000002", "Last whole") +
           "<w:p w14:paraId=\"10000003\" w:rsidR=\"00A1\"><w:r><w:t>Cut off in the mi";
}

std::string Rels(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string xml = kDecl + "<Relationships xmlns=\"" + kRelsNs + "\">";
    int id = 1;
    for (const auto& [type, target] : items) {
        const bool external = target.rfind("http", 0) == 0;
        xml += "<Relationship Id=\"rId" + std::to_string(id++) + "\" Type=\"" + kRelType + type + "\" Target=\"" +
               target + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
    }
    return xml + "</Relationships>";
}

// The rest of the document after the cut: the end of the cut paragraph and
// the section properties with the header reference.
const std::string kDocumentTail =
    "ddle</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/>"
    "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";

// A modern package in the usual part order, document.xml last, without a
// central directory. cutInsideData: the whole document is stored in the
// package and the package is cut inside its data; otherwise the part itself
// was cut (the package holds the cut text).
std::string DamagedPackage(bool cutInsideData) {
    const std::string ct =
        kDecl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
                "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
                "<Override PartName=\"/word/header1.xml\" ContentType=\"application/"
                "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
                "<Override PartName=\"/word/footnotes.xml\" ContentType=\"application/"
                "vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml\"/>"
                "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/"
                "vnd.openxmlformats-package.core-properties+xml\"/></Types>";
    const std::string pkgRels =
        kDecl + "<Relationships xmlns=\"" + kRelsNs + "\">"
                "<Relationship Id=\"rId1\" Type=\"" + kRelType + "officeDocument\" Target=\"word/document.xml\"/>"
                "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
                "metadata/core-properties\" Target=\"docProps/core.xml\"/>"
                "<Relationship Id=\"rId3\" Type=\"" + kRelType + "extended-properties\" Target=\"docProps/app.xml\"/>"
                "</Relationships>";
    const std::string docRels = Rels({{"styles", "styles.xml"},
                                      {"header", "header1.xml"},
                                      {"footnotes", "footnotes.xml"},
                                      {"image", "media/image1.png"},
                                      {"comments", "comments.xml"},  // lost with the cut
                                      {"hyperlink", "https://example.org/"},
                                      {"theme", "theme/theme1.xml"}});
    const std::string wNs = "xmlns:w=\"" + kW + "\"";
    const std::string core =
        kDecl + "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>someone</dc:creator>"
                "</cp:coreProperties>";
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string(200, '\x07');

    ZipBuilder zip;
    zip.Add("[Content_Types].xml", ct);
    zip.Add("_rels/.rels", pkgRels);
    zip.Add("docProps/core.xml", core);
    zip.Add("word/_rels/document.xml.rels", docRels);
    zip.Add("word/styles.xml", kDecl + "<w:styles " + wNs + "><w:style w:type=\"paragraph\" w:styleId=\"N\">"
                               "<w:name w:val=\"Normal\"/></w:style></w:styles>");
    zip.Add("word/header1.xml", kDecl + "<w:hdr " + wNs + "><w:p><w:r><w:t>Header</w:t></w:r></w:p></w:hdr>");
    zip.Add("word/footnotes.xml", kDecl + "<w:footnotes " + wNs + "><w:footnote w:id=\"1\"><w:p><w:r><w:t>Note"
                                  "</w:t></w:r></w:p></w:footnote></w:footnotes>");
    zip.Add("word/media/image1.png", png, ZipMethod::Stored);
    zip.Add("word/document.xml", cutInsideData ? DocumentXml() + kDocumentTail : DocumentXml());
    zip.SetCentralDirectory(false);
    ZipLayout layout;
    std::string bytes = zip.Build(&layout);
    if (cutInsideData) {
        const ZipLayout::Entry& doc = layout.entries.back();
        bytes = Truncated(bytes, static_cast<std::size_t>(doc.data + doc.dataSize / 2));
    }
    return bytes;
}

bool ExtractResource(const char* resource, const std::string& path) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    return core::WriteWholeFile(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Parses xml with namespace processing; the error text, or "" when it is
// well-formed.
std::string XmlError(const std::string& xml) {
    QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
    while (!reader.atEnd()) reader.readNext();
    return reader.hasError() ? reader.errorString().toStdString() : std::string();
}

struct Relationship {
    std::string target;
    bool external = false;
};

std::vector<Relationship> ReadRelationships(const std::string& xml) {
    std::vector<Relationship> out;
    QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        if (reader.isStartElement() && reader.name() == u"Relationship") {
            const auto attrs = reader.attributes();
            out.push_back({attrs.value("Target").toString().toStdString(),
                           attrs.value("TargetMode") == u"External"});
        }
    }
    return out;
}

// Runs the Advanced recovery at engine level on a damaged package and returns
// the output package's parts by name.
std::map<std::string, std::string> RecoverAdvanced(const std::string& package) {
    TempDir dir;
    std::atomic<int> running{1};
    core::BindRunningFlag(&running);

    const std::string input = dir / "report.docx";
    const std::string damagedFolder = dir / "report.docx.d";
    const std::string templateFolder = dir / "Sample docx";
    const std::string output = dir / "out.docx";
    EXPECT_TRUE(core::WriteWholeFile(input, package));
    EXPECT_TRUE(ExtractResource(":/template/Sample.docx", dir / "Sample.docx"));
    EXPECT_TRUE(core::MakeDirectories(damagedFolder));
    EXPECT_TRUE(core::MakeDirectories(templateFolder));
    Zip damagedZip;
    EXPECT_EQ(damagedZip.ExtractAll(input, damagedFolder), 1);
    Zip templateZip;
    EXPECT_EQ(templateZip.ExtractAll(dir / "Sample.docx", templateFolder), 1);

    CDocxParser engine;
    EXPECT_EQ(engine.OpenDocumentXml(damagedFolder + "/word/document.xml"), 1);
    engine.ScanTags();
    engine.PruneTableTags();
    EXPECT_EQ(RebuildDocxFolder(engine, damagedFolder, templateFolder), 1);
    engine.Close();
    EXPECT_EQ(PackFolder(output, templateFolder), 1);
    core::BindRunningFlag(nullptr);

    std::map<std::string, std::string> parts;
    ZipListing listing;
    std::string error;
    EXPECT_TRUE(ReadZipListingFile(output, listing, error)) << error;
    for (const ZipEntryInfo& e : listing.entries) {
        EXPECT_TRUE(ZipEntryData(listing, e, parts[e.central.name])) << e.central.name;
    }
    return parts;
}

// Every XML part parses (namespaces included) and every internal
// relationship of every relationship part names a part of the package.
void ExpectConsistentPackage(const std::map<std::string, std::string>& parts) {
    for (const char* name : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
                             "word/header1.xml", "word/footnotes.xml", "word/media/image1.png",
                             "word/theme/theme1.xml", "word/settings.xml", "docProps/core.xml"}) {
        EXPECT_EQ(parts.count(name), 1u) << name;
    }
    for (const auto& [name, content] : parts) {
        if (!core::EndsWithNoCase(name, ".xml") && !core::EndsWithNoCase(name, ".rels")) continue;
        EXPECT_EQ(XmlError(content), "") << name;
    }
    for (const auto& [name, content] : parts) {
        if (!core::EndsWithNoCase(name, ".rels")) continue;
        const std::string base = core::ParentOf(core::ParentOf(name));
        for (const Relationship& rel : ReadRelationships(content)) {
            if (rel.external) continue;
            const std::string part = ResolvePartTarget(base, rel.target);
            EXPECT_EQ(parts.count(part), 1u) << name << " -> " << rel.target;
        }
    }
}

}  // namespace

TEST(EngineRoundTrip, XmlCheckerCatchesUndeclaredPrefixes) {
    EXPECT_EQ(XmlError("<a xmlns:w=\"urn:w\"><w:b/></a>"), "");
    EXPECT_NE(XmlError("<a><w14:b/></a>"), "");
    EXPECT_NE(XmlError("<a><b></a>"), "");
}

TEST(EngineRoundTrip, DocumentCutInItsTextGivesAConsistentPackage) {
    const std::map<std::string, std::string> parts = RecoverAdvanced(DamagedPackage(/*cutInsideData=*/false));
    ExpectConsistentPackage(parts);
    // The recovered body: the paragraphs before the cut, the picture, the
    // shape, the nested table whole; not the cut paragraph or the damaged
    // section properties.
    const std::string& document = parts.at("word/document.xml");
    for (const char* text : {"First &amp; bold", "r:embed=\"rId4\"", "<w:t>boxed</w:t>", "w:footnoteReference",
                             "<w:t>inner</w:t>", "<w:t>after inner</w:t>", "<w:t>Last whole</w:t>"}) {
        EXPECT_NE(document.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(document.find("Cut off"), std::string::npos);
    EXPECT_EQ(document.find("<w:sectPr"), std::string::npos);
    EXPECT_EQ(document.substr(document.size() - 22), "</w:body></w:document>");
}

TEST(EngineRoundTrip, PackageCutInsideTheDocumentDataGivesAConsistentPackage) {
    const std::map<std::string, std::string> parts = RecoverAdvanced(DamagedPackage(/*cutInsideData=*/true));
    ExpectConsistentPackage(parts);
    // Nothing of the document's data survives: an empty body.
    const std::string& document = parts.at("word/document.xml");
    EXPECT_EQ(document.substr(document.find("<w:body>")), "<w:body></w:body></w:document>");
}
