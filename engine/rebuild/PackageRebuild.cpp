#include "engine/rebuild/PackageRebuild.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/document/CDocxParser.h"
#include "engine/document/XmlCheck.h"
#include "engine/rebuild/BodyPieces.h"
#include "engine/document/MemoryAllowance.h"
#include "engine/document/TextElements.h"
#include "engine/rebuild/PartNames.h"
#include "engine/rebuild/PartTree.h"
#include "engine/rebuild/PlainParagraph.h"
#include "engine/rebuild/ReferencePruning.h"
#include "engine/rebuild/RelatedParts.h"
#include "engine/rebuild/StopSignal.h"
#include "platform/core/ByteFile.h"
#include "platform/core/FolderWalk.h"
#include "platform/core/Paths.h"

namespace core = platform::core;

namespace {

constexpr std::string_view kBodyStart = "<w:body>";
constexpr std::string_view kBodyEnd = "</w:body></w:document>";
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

// What the body writer needs besides the tokens: the engine (for the text
// of a piece that must be replaced), the prefixes that the template's root
// declares, what the repaired package holds for references to name, and a
// checker for the pieces that the writer makes itself.
struct BodyContext {
    BodyContext(CDocxParser& e, const StopSignal& s) : engine(e), stop(s) {}
    CDocxParser& engine;
    const StopSignal& stop;  // after a Stop no more pieces are written
    std::vector<xmlcheck::NamespaceBinding> rootBindings;
    PackageTargets targets;
    xmlcheck::XmlChecker checker{xmlcheck::XmlChecker::Mode::Fragment};

    // Whether bytes that the writer made are well-formed where they go.
    bool Check(std::string_view bytes) {
        checker.Reset();
        return checker.Feed(bytes) && checker.Finish();
    }
};

// Writes one judged piece: copied up to its own end tag, followed by
// " </w:p>" or "</w:tbl>"; or, when it must be pruned, the same less the
// references to what the package lacks; or replaced by its text: a
// paragraph by one plain paragraph, a table by one for each paragraph that
// the table walk finds in it. Every byte written has passed the check in
// the form written: a copied piece when it was judged, what the writer
// makes here before it is written. False when something made here fails
// (it is then left out).
bool WritePiece(ChunkedWriter& out, BodyContext& context, const BodyPiece& piece) {
    const std::vector<DocTag>& tags = context.engine.m_arrTags;
    const std::string_view part = context.engine.DocumentBytes();
    const DocTag& start = tags[piece.start];
    const std::string_view whole = PieceBytes(piece, tags, part);
    if (whole.empty()) return true;
    const std::size_t ownEndLength = OwnEndTagLength(piece, tags);

    if (piece.verdict != BodyPiece::Replace) {
        // Where the stream lost its step, a well-formed piece is debris too.
        if (context.engine.TextStepLost()) return true;
        if (context.engine.PartDecodedAs() == PartDecoding::Shifted &&
            HoldsTextElement(part, whole.data() - part.data(), whole.data() - part.data() + whole.size()))
            context.engine.NoteWholeTexts();
    }
    std::string made;
    switch (piece.verdict) {
        case BodyPiece::Copy:
            out.Write(whole.substr(0, whole.size() - ownEndLength));
            out.Write(WrittenEndTag(piece, tags));
            return true;
        case BodyPiece::Prune: {
            if (piece.lone) {
                // Pruned in the form in which it was checked: closed.
                made = PruneReferences(std::string(whole) + std::string(WrittenEndTag(piece, tags)), context.targets,
                                       context.rootBindings);
                break;
            }
            made = PruneReferences(whole, context.targets, context.rootBindings);
            const std::string_view ownEnd = whole.substr(whole.size() - ownEndLength);
            if (made.size() >= ownEnd.size() && made.compare(made.size() - ownEnd.size(), ownEnd.size(), ownEnd) == 0) {
                made.resize(made.size() - ownEnd.size());
                made += WrittenEndTag(piece, tags);
            }
            break;
        }
        case BodyPiece::Replace: {
            // The plain paragraphs are made twice, a piece at a time: once
            // for the check, once for the file, so that a text of any length
            // is never held whole.
            std::vector<std::pair<std::int64_t, std::int64_t>> paragraphs;
            if (start.m_kind != DocTagKind::TableStart)
                paragraphs.emplace_back(start.m_nPos, ParagraphEndOffset(piece, tags, part));
            else
                paragraphs = context.engine.TableParagraphs(start.m_nPos, tags[piece.end].m_nPos);
            const auto makeParagraphs = [&](const std::function<void(std::string_view)>& sink) {
                for (const auto& [s, e] : paragraphs) WritePlainParagraph(context.engine.ParagraphTexts(s, e), sink);
            };
            context.checker.Reset();
            bool wellFormed = true;
            makeParagraphs([&](std::string_view bytes) { wellFormed = wellFormed && context.checker.Feed(bytes); });
            if (!wellFormed || !context.checker.Finish()) return false;
            makeParagraphs([&](std::string_view bytes) { out.Write(bytes); });
            return true;
        }
    }
    if (!context.Check(made)) return false;
    out.Write(made);
    return true;
}

// Writes the new document part next to the old one and renames it over it;
// false (the old one kept) when it cannot be written or is not well-formed.
// The document is checked whole as it is written: its frame (the template's
// header and the body's tags) as one document, and each body piece in the
// exact bytes written; element content that is well-formed piece by piece
// is well-formed as a whole, so this is the check of the whole document,
// without reading it back.
bool WriteDocumentPart(const std::string& path, std::string_view header, BodyContext& context) {
    const std::string bodyStart = std::string(header) + std::string(kBodyStart);
    std::vector<xmlcheck::NamespaceBinding> bodyBindings;
    if (!xmlcheck::IsWellFormedDocument(bodyStart + std::string(kBodyEnd)) ||
        !xmlcheck::RootBindings(bodyStart, bodyBindings))
        return false;
    context.checker.SetOuterBindings(bodyBindings);

    const std::string temporary = core::JoinPath(core::ParentOf(path), ".document.xml.new");
    core::ByteFile file;
    if (!file.Open(temporary, core::ByteFile::Mode::CreateTruncate)) return false;
    ChunkedWriter out(file);
    out.Write(bodyStart);
    bool ok = true;
    const std::vector<DocTag>& tags = context.engine.m_arrTags;
    std::vector<BodyPiece> pieces = PlanBodyPieces(context.engine);
    // A document whose pieces outgrow the memory budget is not rebuilt.
    if (context.engine.MemoryBudgetExceeded()) ok = false;
    context.engine.RewindPartRelease();
    context.engine.BeginTextPass();
    // The checks of the pieces may hold what the budget has left.
    MemoryAllowance allowance(context.engine.BytesLeft());
    if (ok)
        JudgeAndWriteBodyPieces(pieces, tags, context.engine.DocumentBytes(), bodyBindings, context.targets, allowance,
                                !context.engine.PartKnownWhole(), [&](const BodyPiece& piece) {
                                    if (context.stop.Stopped()) return false;
                                    ok = WritePiece(out, context, piece) && ok;
                                    // The part below a written piece is not read again.
                                    context.engine.ReleasePartBelow(tags[piece.start].m_nPos);
                                    return true;
                                });
    context.engine.GiveBackBytes(PiecesBytes(pieces));
    out.Write(kBodyEnd);
    ok = out.Finish() && ok;
    ok = file.Close() && ok;
    ok = ok && core::RenamePath(temporary, path);
    if (!ok) core::RemoveFile(temporary);
    return ok;
}

// Every entry but the folders of the tree at folder (relative names), in
// walk order; links and special files are listed, not followed.
std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> files;
    core::WalkFolderTree(folder, [&files](const core::WalkEntry& entry) {
        if (entry.type != core::EntryType::Directory) files.push_back(entry.relative);
        return core::WalkStep::Continue;
    });
    return files;
}

// Makes every file of a damaged folder part (source) whole before the folder
// moves: a file that is not whole is replaced by the template's copy of it
// (in templ, the template's folder of that part, when it has one), or
// removed when the template has none.
void KeepOnlyWholeFiles(PartTree& damaged, const PartPath& source, PartTree& templateTree, const PartPath* templ) {
    for (const std::string& name : ListFiles(source.path)) {
        const PartPath file = damaged.Resolve(source, name);
        if (IsWholePart(file.path)) continue;
        const PartPath copy = templ ? templateTree.Resolve(*templ, name) : PartPath();
        if (!copy.exists || copy.type != core::EntryType::File || MovePart(templateTree, copy, damaged, file) != 1)
            damaged.RemoveFile(file);
    }
}

// Moves the damaged package's part over the template's when it is whole
// (a folder: with its files made whole). Names are matched without regard
// to letter case; the part takes the template's name when it has one.
void MoveWholePart(PartTree& damaged, PartTree& templateTree, const std::string& part) {
    const PartPath source = damaged.Find(part);
    if (!source.exists) return;
    const PartPath target = templateTree.Resolve(part);
    if (source.type == core::EntryType::Directory) {
        KeepOnlyWholeFiles(damaged, source, templateTree, target.exists ? &target : nullptr);
    } else if (!IsWholePart(source.path)) {
        return;
    }
    templateTree.MakeParentFolders(target);
    MovePart(damaged, source, templateTree, target);
}

}  // namespace

int RebuildDocxFolder(CDocxParser& engine, const std::string& damagedFolder, const std::string& templateFolder) {
    const StopSignal stop;
    PartTree damaged(damagedFolder);
    PartTree templateTree(templateFolder);
    const PartPath templateDocument = templateTree.Resolve(kDocumentPart);
    std::string templateText;
    if (!templateDocument.exists || !core::ReadWholeFile(templateDocument.path, templateText)) return 0;
    const std::size_t bodyAt = templateText.find(kBodyStart);
    if (bodyAt == std::string::npos) return 0;
    templateText.resize(bodyAt);  // the header: declaration and document start tag
    BodyContext context(engine, stop);
    if (!xmlcheck::RootBindings(templateText, context.rootBindings)) return 0;

    // The parts first, so that the body's references can be held against
    // what the repaired package has.
    for (const char* part : kMovedParts) MoveWholePart(damaged, templateTree, part);
    std::vector<RelatedPart> related;
    MoveRelatedParts(damaged, templateTree, &related, &stop);
    DropMissingOverrides(templateTree);
    AddRequiredOverrides(templateTree, related);

    if (damaged.Find(kDocumentPart).exists) {
        std::string rels;
        const PartPath relsPath = templateTree.Find(kDocumentRelationships);
        if (relsPath.exists) core::ReadWholeFile(relsPath.path, rels);
        context.targets = TargetsFromRelationships(rels, [&](const std::string& target) {
            const std::string part = ResolvePartTarget("word", target);
            return !part.empty() && templateTree.Find(part).exists;
        });
        if (!WriteDocumentPart(templateDocument.path, templateText, context)) return 0;
    }
    std::vector<DocTag>().swap(engine.m_arrTags);
    return 1;
}
