/*
 * Builds in memory a .docx package for recovery tests, with no central directory, whose document
 * part is either cut inside its last paragraph or stored whole in a package that is itself cut
 * inside that part's data. Small string builders (Para, Cell, Table, Rels) assemble the XML;
 * DocumentXml yields the body up to the cut, and kDocumentTail supplies the rest when the whole
 * part is wanted. ModernDamagedDocx adds the parts to a ZipBuilder in a fixed order with
 * document.xml last, so that the layout's last entry is that part. ModernDocxPartNames lists the
 * parts a recovered package is expected to hold, including some this builder never writes.
 */
#include "support/DamagedDocx.h"

#include "support/ZipBuilder.h"

namespace testsupport {
namespace {

// Each XML part starts with this declaration, carriage return and line feed included.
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

// A centred paragraph with one bold run; text is inserted without escaping, so callers pass
// already escaped markup such as "&amp;".
std::string Para(const std::string& id, const std::string& text) {
    return "<w:p w14:paraId=\"" + id + "\" w14:textId=\"77777777\" w:rsidR=\"00A1\" w:rsidRDefault=\"00A1\">"
           "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>" + text + "</w:t></w:r></w:p>";
}

// A table cell with a fixed width of 2000 twentieths of a point (dxa) around the given content.
std::string Cell(const std::string& content) {
    return "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>" + content + "</w:tc>";
}

// A table with a single grid column and a single row; cells nesting another Table give the nested
// table.
std::string Table(const std::string& cells) {
    return "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>"
           "<w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr w:rsidR=\"00A1\">" + cells + "</w:tr></w:tbl>";
}

// The r:embed id rId4 matches the fourth entry of the document relationships built below, the
// image media/image1.png.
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

// The shape is given both as a wps drawing in mc:Choice and as a VML fallback, followed in the
// same paragraph by text and footnote reference 1, which footnotes.xml defines.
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
    // One cell holding one paragraph, placed inside the outer table's first cell between two
    // paragraphs.
    const std::string inner = Table(Cell(Para("20000001", "inner")));
    const std::string nested = Table(Cell(Para("20000002", "outer") + inner + Para("20000003", "after inner")) +
                                     Cell("<w:p/>"));
    // The result ends inside the text of paragraph 10000003, with the run, paragraph, body and
    // document left open, so on its own this part is not well-formed XML.
    return kDecl + DocumentStartTag() + "<w:body>" + Para("10000001", "First &amp; bold") + "<w:p/>" + kPicture +
           kShape + nested + Para("10000002", "Last whole") +
           "<w:p w14:paraId=\"10000003\" w:rsidR=\"00A1\"><w:r><w:t>Cut off in the mi";
}

// Gives ids rId1, rId2 and so on in the order of items; the type is appended to the office
// relationship prefix.
std::string Rels(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string xml = kDecl + "<Relationships xmlns=\"" + kRelsNs + "\">";
    int id = 1;
    for (const auto& [type, target] : items) {
        // rfind at position 0 is a prefix test: targets starting with "http" are marked as
        // external, the rest are package parts.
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

}  // namespace

// A modern package in the usual part order, document.xml last, without a
// central directory. cutInsideData: the whole document is stored in the
// package and the package is cut inside its data; otherwise the part itself
// was cut (the package holds the cut text).
std::string ModernDamagedDocx(bool cutInsideData) {
    // Content types: defaults by extension for png, rels and xml, and overrides for the main
    // parts, including header1.xml and footnotes.xml.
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
    // With this order styles is rId1, header rId2, footnotes rId3 and the image rId4; the header
    // reference in kDocumentTail and the picture's r:embed depend on it, so inserting an item
    // shifts them.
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
    // Only its name and bytes matter here: the signature followed by 200 filler bytes.
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string(200, '\x07');

    // Parts are added in the order they will sit in the package; document.xml must stay last for
    // the cut below.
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
    // Stored, not compressed, so the image bytes appear as they are in the package data.
    zip.Add("word/media/image1.png", png, ZipMethod::Stored);
    // When cutting inside the data the part is made whole first; otherwise the already cut text is
    // stored intact.
    zip.Add("word/document.xml", cutInsideData ? DocumentXml() + kDocumentTail : DocumentXml());
    zip.SetCentralDirectory(false);
    ZipLayout layout;
    std::string bytes = zip.Build(&layout);
    if (cutInsideData) {
        const ZipLayout::Entry& doc = layout.entries.back();
        // Keeps the bytes up to halfway through the document's data: for a data offset of 5000 and
        // a size of 3000, the package ends at byte 6500.
        bytes = Truncated(bytes, static_cast<std::size_t>(doc.data + doc.dataSize / 2));
    }
    return bytes;
}

std::vector<std::string> ModernDocxPartNames() {
    // theme1.xml and settings.xml are not written by ModernDamagedDocx; comments.xml, though
    // referenced there, is not listed.
    return {"[Content_Types].xml", "_rels/.rels",         "word/document.xml",     "word/styles.xml",
            "word/header1.xml",    "word/footnotes.xml",  "word/media/image1.png", "word/theme/theme1.xml",
            "word/settings.xml",   "docProps/core.xml"};
}

}  // namespace testsupport
