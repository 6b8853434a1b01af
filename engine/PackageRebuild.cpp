#include "engine/PackageRebuild.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/CDocxParser.h"
#include "engine/PartNames.h"
#include "engine/PlainParagraph.h"
#include "engine/ReferencePruning.h"
#include "engine/RelatedParts.h"
#include "engine/XmlBytes.h"
#include "engine/XmlCheck.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"

namespace core = platform::core;

namespace {

constexpr std::string_view kBodyStart = "<w:body>";
constexpr std::string_view kBodyEnd = "</w:body></w:document>";
constexpr std::string_view kParagraphEnd = " </w:p>";
constexpr std::string_view kTableEnd = "</w:tbl>";
constexpr const char* kDocumentPart = "word/document.xml";
constexpr const char* kDocumentRelationships = "word/_rels/document.xml.rels";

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

// What the body writer needs besides the tokens: the engine (for the text
// of a piece that must be replaced), the prefixes that the template's root
// declares, and what the repaired package holds for references to name.
struct BodyContext {
    explicit BodyContext(CDocxParser& e) : engine(e) {}
    CDocxParser& engine;
    std::vector<xmlcheck::NamespaceBinding> rootBindings;
    PackageTargets targets;
    xmlcheck::XmlChecker checker{xmlcheck::XmlChecker::Mode::Fragment};
};

// Writes one body piece: the bytes from its start tag up to its end tag
// (begin, endTag: offsets of both tags) followed by endTagText, when the
// piece with its own end tag is well-formed in the template's document,
// less the references to what the package lacks. A piece that is not
// well-formed is replaced by its text: a paragraph by one plain paragraph,
// a table by one for each paragraph the table walk finds in it.
void WritePiece(ChunkedWriter& out, BodyContext& context, const DocTag& start, const DocTag& end,
                std::string_view endTagText) {
    const std::string_view part = context.engine.DocumentBytes();
    const bool table = start.m_kind == DocTagKind::TableStart;
    const std::int64_t from = DocTagBegin(start);
    const std::int64_t to = DocTagBegin(end);
    const std::int64_t ownEndLength = table ? 8 : 6;  // "</w:tbl>" or "</w:p>"
    if (from < 0 || to < from || to + ownEndLength > static_cast<std::int64_t>(part.size())) return;
    const std::string_view whole = part.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to + ownEndLength - from));

    context.checker.Reset();
    if (context.checker.Feed(whole) && context.checker.Finish()) {
        if (!NeedsPruning(context.checker.References(), context.targets)) {
            out.Write(whole.substr(0, whole.size() - static_cast<std::size_t>(ownEndLength)));
            out.Write(endTagText);
            return;
        }
        const std::string pruned = PruneReferences(whole, context.targets, context.rootBindings);
        const std::string_view ownEnd = whole.substr(whole.size() - static_cast<std::size_t>(ownEndLength));
        if (pruned.size() >= ownEnd.size() && std::string_view(pruned).substr(pruned.size() - ownEnd.size()) == ownEnd) {
            out.Write(std::string_view(pruned).substr(0, pruned.size() - ownEnd.size()));
            out.Write(endTagText);
        } else {
            out.Write(pruned);
        }
        return;
    }
    if (!table) {
        out.Write(PlainParagraph(context.engine.ParagraphTexts(start.m_nPos, end.m_nPos)));
        return;
    }
    for (const auto& [s, e] : context.engine.TableParagraphs(start.m_nPos, end.m_nPos))
        out.Write(PlainParagraph(context.engine.ParagraphTexts(s, e)));
}

// The body pieces, in token order: a ParaStart with its own ParaEnd gives the
// paragraph (text box paragraphs inside it) up to its end tag plus " </w:p>";
// a TableStart with its own TableEnd gives the table (nested tables inside it)
// up to its end tag plus "</w:tbl>"; the walk goes on after that end. A start
// without an end of its own gives nothing, and the tokens after it are taken
// as they come.
void WriteBody(ChunkedWriter& out, BodyContext& context) {
    const std::vector<DocTag>& tags = context.engine.m_arrTags;
    const std::vector<std::size_t> end = MatchEnds(tags, context.engine.DocumentBytes());
    std::size_t i = 0;
    while (i < tags.size()) {
        const DocTag& tag = tags[i];
        if (end[i] != std::string::npos) {
            const bool table = tag.m_kind == DocTagKind::TableStart;
            WritePiece(out, context, tag, tags[end[i]], table ? kTableEnd : kParagraphEnd);
            i = end[i];
        }
        ++i;
    }
}

// Writes the new document part next to the old one, checks it whole and
// renames it over the old one; false (the old one kept) when it cannot be
// written or is not well-formed.
bool WriteDocumentPart(const std::string& path, std::string_view header, BodyContext& context) {
    const std::string temporary = core::JoinPath(core::ParentOf(path), ".document.xml.new");
    core::ByteFile file;
    if (!file.Open(temporary, core::ByteFile::Mode::CreateTruncate)) return false;
    ChunkedWriter out(file);
    out.Write(header);
    out.Write(kBodyStart);
    WriteBody(out, context);
    out.Write(kBodyEnd);
    bool ok = out.Finish();
    ok = file.Close() && ok;
    ok = ok && xmlcheck::IsWellFormedDocumentFile(temporary);
    ok = ok && core::RenamePath(temporary, path);
    if (!ok) core::RemoveFile(temporary);
    return ok;
}

// Files of the folder tree at folder (relative names), in name order.
void ListFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>& out) {
    std::vector<core::DirEntry> entries;
    if (!core::ListDirectory(folder, entries)) return;
    for (const core::DirEntry& e : entries) {
        const std::string name = prefix.empty() ? e.name : prefix + "/" + e.name;
        if (e.type == core::EntryType::Directory)
            ListFiles(core::JoinPath(folder, e.name), name, out);
        else
            out.push_back(name);
    }
}

// Makes every file of a damaged folder part whole before the folder moves:
// a file that is not whole is replaced by the template's copy of it, or
// removed when the template has none.
void KeepOnlyWholeFiles(const std::string& damagedFolder, const std::string& templateFolder) {
    std::vector<std::string> files;
    ListFiles(damagedFolder, "", files);
    for (const std::string& name : files) {
        const std::string damaged = core::JoinPath(damagedFolder, name);
        if (IsWholePart(damaged)) continue;
        const std::string templ = FindPartPath(templateFolder, name);
        if (templ.empty() || !core::IsRegularFile(templ) || ReplacePath(templ, damaged) != 1) core::RemoveFile(damaged);
    }
}

// Moves the damaged package's part over the template's when it is whole
// (a folder: with its files made whole). Names are matched without regard
// to letter case; the part takes the template's name when it has one.
void MoveWholePart(const std::string& damagedFolder, const std::string& templateFolder, const std::string& part) {
    const std::string source = FindPartPath(damagedFolder, part);
    if (source.empty()) return;
    bool present = false;
    const std::string target = ResolvePartPath(templateFolder, part, present);
    if (core::IsDirectory(source)) {
        KeepOnlyWholeFiles(source, present ? target : std::string());
    } else if (!IsWholePart(source)) {
        return;
    }
    if (!core::IsDirectory(core::ParentOf(target))) core::MakeDirectories(core::ParentOf(target));
    ReplacePath(source, target);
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
    bool templateHasDocument = false;
    const std::string templateDocument = ResolvePartPath(templateFolder, kDocumentPart, templateHasDocument);
    std::string templateText;
    if (!templateHasDocument || !core::ReadWholeFile(templateDocument, templateText)) return 0;
    const std::size_t bodyAt = templateText.find(kBodyStart);
    if (bodyAt == std::string::npos) return 0;
    templateText.resize(bodyAt);  // the header: declaration and document start tag
    BodyContext context(engine);
    if (!xmlcheck::RootBindings(templateText, context.rootBindings)) return 0;

    // The parts first, so that the body's references can be held against
    // what the repaired package has.
    for (const char* part : kMovedParts) MoveWholePart(damagedFolder, templateFolder, part);
    MoveRelatedParts(damagedFolder, templateFolder);
    DropMissingOverrides(templateFolder);

    if (!FindPartPath(damagedFolder, kDocumentPart).empty()) {
        std::string rels;
        const std::string relsPath = FindPartPath(templateFolder, kDocumentRelationships);
        if (!relsPath.empty()) core::ReadWholeFile(relsPath, rels);
        context.targets = TargetsFromRelationships(rels, [&](const std::string& target) {
            const std::string part = ResolvePartTarget("word", target);
            return !part.empty() && !FindPartPath(templateFolder, part).empty();
        });
        context.checker.SetOuterBindings(context.rootBindings);
        context.checker.CollectReferences(true);
        if (!WriteDocumentPart(templateDocument, templateText, context)) return 0;
    }
    std::vector<DocTag>().swap(engine.m_arrTags);
    return 1;
}
