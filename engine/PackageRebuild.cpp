#include "engine/PackageRebuild.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/CDocxParser.h"
#include "engine/RelatedParts.h"
#include "engine/XmlBytes.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"

namespace core = platform::core;

namespace {

constexpr std::string_view kBodyStart = "<w:body>";
constexpr std::string_view kBodyEnd = "</w:body></w:document>";
constexpr std::string_view kParagraphEnd = " </w:p>";
constexpr std::string_view kTableEnd = "</w:tbl>";
constexpr const char* kDocumentPart = "word/document.xml";

// The damaged package's parts that replace the template's, in this order.
const char* const kMovedParts[] = {
    "[Content_Types].xml", "_rels",         "docProps",          "word/settings.xml",
    "word/styles.xml",     "word/_rels",    "word/media",        "word/fontTable.xml",
    "word/theme",          "word/numbering.xml", "word/webSettings.xml",
};

// Buffers small pieces and passes large ones through in bounded chunks, so a
// document of any size is copied without one allocation per piece.
class ChunkedWriter {
public:
    explicit ChunkedWriter(core::ByteFile& file) : m_file(file) { m_buffer.reserve(kChunk); }

    void Write(std::string_view data) {
        while (m_ok && !data.empty()) {
            if (m_buffer.empty() && data.size() >= kChunk) {
                m_ok = m_file.Write(data.data(), kChunk);
                data.remove_prefix(kChunk);
                continue;
            }
            const std::size_t take = std::min(data.size(), kChunk - m_buffer.size());
            m_buffer.append(data.data(), take);
            data.remove_prefix(take);
            if (m_buffer.size() == kChunk) Flush();
        }
    }

    bool Finish() {
        Flush();
        return m_ok;
    }

private:
    static constexpr std::size_t kChunk = 1 << 20;

    void Flush() {
        if (m_ok && !m_buffer.empty()) m_ok = m_file.Write(m_buffer);
        m_buffer.clear();
    }

    core::ByteFile& m_file;
    std::string m_buffer;
    bool m_ok = true;
};

// For each start token, the index of its own end token, or npos when it has
// none: tables pair with tables and paragraphs with paragraphs, each counting
// its nesting (a table inside a table, a text box's paragraphs inside a
// paragraph). A self-closing paragraph has no end.
std::vector<std::size_t> MatchEnds(const std::vector<DocTag>& tags, std::string_view part) {
    std::vector<std::size_t> match(tags.size(), std::string::npos);
    std::vector<std::size_t> openTables;
    std::vector<std::size_t> openParagraphs;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        switch (tags[i].m_kind) {
            case DocTagKind::TableStart: openTables.push_back(i); break;
            case DocTagKind::ParaStart:
                if (!docxml::IsSelfClosingTagAt(part, DocTagBegin(tags[i]))) openParagraphs.push_back(i);
                break;
            case DocTagKind::TableEnd:
                if (!openTables.empty()) {
                    match[openTables.back()] = i;
                    openTables.pop_back();
                }
                break;
            case DocTagKind::ParaEnd:
                if (!openParagraphs.empty()) {
                    match[openParagraphs.back()] = i;
                    openParagraphs.pop_back();
                }
                break;
            default: break;
        }
    }
    return match;
}

// Writes part[from, to) followed by endTag; nothing when the range does not
// lie inside the part.
void WritePiece(ChunkedWriter& out, std::string_view part, std::int64_t from, std::int64_t to,
                std::string_view endTag) {
    if (from < 0 || to < from || to > static_cast<std::int64_t>(part.size())) return;
    out.Write(part.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
    out.Write(endTag);
}

// The body pieces, in token order: a ParaStart with its own ParaEnd gives the
// paragraph (text box paragraphs inside it) up to its end tag plus " </w:p>";
// a TableStart with its own TableEnd gives the table (nested tables inside it)
// up to its end tag plus "</w:tbl>"; the walk goes on after that end. A start
// without an end of its own gives nothing, and the tokens after it are taken
// as they come.
void WriteBody(ChunkedWriter& out, std::string_view part, const std::vector<DocTag>& tags) {
    const std::vector<std::size_t> end = MatchEnds(tags, part);
    std::size_t i = 0;
    while (i < tags.size()) {
        const DocTag& tag = tags[i];
        if (end[i] != std::string::npos) {
            const bool table = tag.m_kind == DocTagKind::TableStart;
            WritePiece(out, part, DocTagBegin(tag), DocTagBegin(tags[end[i]]), table ? kTableEnd : kParagraphEnd);
            i = end[i];
        }
        ++i;
    }
}

// Writes the new document part next to the old one and renames it over it.
bool WriteDocumentPart(const std::string& path, std::string_view header, std::string_view part,
                       const std::vector<DocTag>& tags) {
    const std::string temporary = core::JoinPath(core::ParentOf(path), ".document.xml.new");
    core::ByteFile file;
    if (!file.Open(temporary, core::ByteFile::Mode::CreateTruncate)) return false;
    ChunkedWriter out(file);
    out.Write(header);
    out.Write(kBodyStart);
    WriteBody(out, part, tags);
    out.Write(kBodyEnd);
    bool ok = out.Finish();
    ok = file.Close() && ok;
    ok = ok && core::RenamePath(temporary, path);
    if (!ok) core::RemoveFile(temporary);
    return ok;
}

// A free name for the old target while its replacement moves in: in the
// source's folder, so that a leftover never lands in the rebuilt package.
std::string AsideName(const std::string& source, const std::string& target) {
    const std::string base = core::JoinPath(core::ParentOf(source), "." + core::FileNameOf(target) + ".old");
    std::string name = base;
    for (int n = 1; core::PathExists(name); ++n) name = base + std::to_string(n);
    return name;
}

}  // namespace

int DeleteFolderTree(const std::string& path) {
    if (!core::PathExists(core::WithoutTrailingSlash(path))) return 0;
    return core::RemoveTree(path) ? 1 : 0;
}

int ReplacePath(const std::string& source, const std::string& target) {
    if (!core::PathExists(source)) return 0;
    std::string aside;
    if (core::PathExists(target)) {
        aside = AsideName(source, target);
        if (!core::RenamePath(target, aside)) return 0;
    }
    if (!core::RenamePath(source, target)) {
        if (!aside.empty()) core::RenamePath(aside, target);
        return 0;
    }
    if (!aside.empty()) DeleteFolderTree(aside);
    return 1;
}

int RebuildDocxFolder(CDocxParser& engine, const std::string& damagedFolder, const std::string& templateFolder) {
    const std::string templateDocument = core::JoinPath(templateFolder, kDocumentPart);
    std::string templateText;
    if (!core::ReadWholeFile(templateDocument, templateText)) return 0;
    const std::size_t bodyAt = templateText.find(kBodyStart);
    if (bodyAt == std::string::npos) return 0;
    templateText.resize(bodyAt);  // the header: declaration and document start tag

    if (core::IsRegularFile(core::JoinPath(damagedFolder, kDocumentPart))) {
        if (!WriteDocumentPart(templateDocument, templateText, engine.DocumentBytes(), engine.m_arrTags)) return 0;
    }
    std::vector<DocTag>().swap(engine.m_arrTags);

    for (const char* part : kMovedParts) {
        ReplacePath(core::JoinPath(damagedFolder, part), core::JoinPath(templateFolder, part));
    }
    MoveRelatedParts(damagedFolder, templateFolder);
    return 1;
}
