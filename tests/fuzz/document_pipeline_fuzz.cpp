// libFuzzer target for the document pipelines: every input is a raw
// word/document.xml of a damaged package, which goes through the tag scan,
// the pruning and the rebuild into the template package (Advanced), and
// through the run extraction and the page writer (Standard). The rebuilt
// document must parse with a strict namespace-aware reader (Qt's), no
// reference in it may name a relationship or a notes part that the repaired
// package lacks, and no content-type Override may name a part that it lacks.
// Built by tools/fuzz-document.sh, not by the default build.
//
// The input's length chooses whether the damaged package keeps its
// footnotes part (even lengths) or lost it.
#include <unistd.h>

#include <QByteArray>
#include <QXmlStreamReader>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/document/CDocxParser.h"
#include "engine/document/HtmlPreviewWriter.h"
#include "engine/rebuild/PackageRebuild.h"
#include "engine/rebuild/Relationships.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "platform/core/RunningFlag.h"

namespace {

namespace core = platform::core;

const char* const kTemplateParts[] = {"word/document.xml", "word/_rels/document.xml.rels", "[Content_Types].xml",
                                      "_rels/.rels", "word/styles.xml"};
const std::string kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const QString kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QString kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::string g_root;
std::string g_templateSource;
std::atomic<int> g_running{1};

void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
    std::abort();
}

void Write(const std::string& folder, const std::string& part, const std::string& content) {
    const std::string path = core::JoinPath(folder, part);
    core::MakeDirectories(core::ParentOf(path));
    if (!core::WriteWholeFile(path, content)) Fail("set-up", path);
}

std::string Rel(const std::string& id, const std::string& type, const std::string& target, bool external = false) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + kRelType + type + "\" Target=\"" + target + "\"" +
           (external ? " TargetMode=\"External\"" : "") + "/>";
}

// The damaged package around the document: a picture, an external link, a
// footnotes part (when kept), and a relationship to a header it lost.
void WriteDamagedPackage(const std::string& folder, const std::string& document, bool footnotes) {
    Write(folder, "word/document.xml", document);
    Write(folder, "word/_rels/document.xml.rels",
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
              Rel("rId1", "styles", "styles.xml") + Rel("rId4", "image", "media/image1.png") +
              Rel("rId5", "hyperlink", "https://example.org/", true) + Rel("rId6", "footnotes", "footnotes.xml") +
              Rel("rId7", "header", "header1.xml") + "</Relationships>");
    Write(folder, "word/media/image1.png", "\x89PNG");
    if (footnotes)
        Write(folder, "word/footnotes.xml",
              "<w:footnotes xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>");
}

void CheckRebuilt(const std::string& folder) {
    std::string document, rels;
    if (!core::ReadWholeFile(folder + "/word/document.xml", document)) Fail("no document");
    core::ReadWholeFile(folder + "/word/_rels/document.xml.rels", rels);
    std::set<QString> ids;
    bool footnotes = false;
    for (const RelationshipElement& r : ParseRelationships(rels)) {
        ids.insert(QString::fromStdString(r.id));
        if (r.type == kRelType + "footnotes") {
            footnotes = core::IsRegularFile(folder + "/word/" + r.target);
            if (!footnotes) Fail("footnotes relationship without its part");
        }
    }
    QXmlStreamReader reader(QByteArray(document.data(), static_cast<qsizetype>(document.size())));
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        if (reader.namespaceUri() == kWordNs) {
            const QStringView name = reader.name();
            if (name == u"footnoteReference" && !footnotes) Fail("footnote reference without footnotes");
            if (name == u"endnoteReference" || name == u"commentReference") Fail("reference without its part");
        }
        for (const QXmlStreamAttribute& a : reader.attributes()) {
            if (a.namespaceUri() != kRelNs) continue;
            if ((a.name() == u"id" || a.name() == u"embed" || a.name() == u"link") && !ids.count(a.value().toString()))
                Fail("dangling relationship", a.value().toString().toStdString());
        }
    }
    if (reader.hasError()) Fail("rebuilt document is not well-formed", reader.errorString().toStdString());

    std::string types;
    core::ReadWholeFile(folder + "/[Content_Types].xml", types);
    for (std::size_t at = types.find("PartName=\"/"); at != std::string::npos; at = types.find("PartName=\"/", at + 1)) {
        const std::size_t from = at + 11;
        const std::string part = types.substr(from, types.find('"', from) - from);
        if (!core::IsRegularFile(folder + "/" + part)) Fail("override names an absent part", part);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A memory-backed folder when there is one: the target writes many small files.
    std::string pattern = core::IsDirectory("/dev/shm") ? "/dev/shm/document-fuzz-XXXXXX" : "/tmp/document-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) return 1;
    g_root = pattern;
    g_templateSource = TEMPLATE_FOLDER;
    core::BindRunningFlag(&g_running);
    std::atexit([] { core::RemoveTree(g_root); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string damaged = g_root + "/damaged";
    const std::string templ = g_root + "/template";
    core::RemoveTree(damaged);
    core::RemoveTree(templ);
    for (const char* part : kTemplateParts) {
        std::string content;
        if (!core::ReadWholeFile(core::JoinPath(g_templateSource, part), content)) Fail("template", part);
        Write(templ, part, content);
    }
    WriteDamagedPackage(damaged, std::string(reinterpret_cast<const char*>(data), size), size % 2 == 0);

    CDocxParser engine;
    if (engine.OpenDocumentXml(damaged + "/word/document.xml") != 1) Fail("open");
    engine.ScanTags();
    engine.PruneTableTags();
    if (RebuildDocxFolder(engine, damaged + "/", templ + "/") != 1) Fail("rebuild reported failure");
    engine.Close();
    CheckRebuilt(templ);

    CDocxParser standard;
    if (standard.OpenDocumentXml(damaged + "/word/document.xml") != 1) Fail("open");
    standard.ScanTags();
    standard.PruneTableTags();
    standard.ExtractRuns();
    if (WriteHtmlPreview(standard, g_root + "/output.html") != 1) Fail("page not written");
    return 0;
}
