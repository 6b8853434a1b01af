/*
 * Splits the document part's tag list into body pieces, each a table or paragraph from its start
 * tag to its matching end tag, then judges every piece on its own and passes it to a writer.
 * MatchEnds pairs start tags with end tags using two nesting stacks. PlanBodyPieces turns each
 * matched or unclosed start that lies outside an earlier matched piece into a piece. PieceBytes,
 * WrittenEndTag and OwnEndTagLength give the bytes a piece spans and how its end is checked.
 * JudgeAndWriteBodyPieces checks pieces in batches on up to four threads and hands them to the
 * writer in order, while vectors are counted against the parser's budget.
 */
#include "engine/rebuild/BodyPieces.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

#include "engine/document/CDocxParser.h"
#include "engine/document/CountedLists.h"
#include "engine/document/LoneParagraphs.h"
#include "engine/document/TextElements.h"
#include "engine/document/XmlBytes.h"

namespace {

// Sentinels in MatchEnds' result: kNoEnd marks a tag that starts no piece, and kLoneEnd marks a
// paragraph start that the part never closes.
constexpr std::uint32_t kNoEnd = ~std::uint32_t(0);
constexpr std::uint32_t kLoneEnd = kNoEnd - 1;

// For each start token, the index of its own end token, kLoneEnd for a
// paragraph start without one, or kNoEnd: tables pair with tables and
// paragraphs with paragraphs, each counting its nesting (a table inside a
// table, a text box's paragraphs inside a paragraph). A self-closing
// paragraph has no end. Empty when the budget ran out.
std::vector<std::uint32_t> MatchEnds(const std::vector<DocTag>& tags, std::string_view part, CDocxParser& engine) {
    std::vector<std::uint32_t> match;
    // The match array is counted against the budget before it is filled; on refusal the empty
    // vector tells PlanBodyPieces that the budget ran out.
    if (!engine.TakeBytes(tags.size() * sizeof(std::uint32_t))) return match;
    match.assign(tags.size(), kNoEnd);
    std::vector<std::uint32_t> openTables;
    std::vector<std::uint32_t> openParagraphs;
    bool room = true;
    engine.RewindPartRelease();
    for (std::size_t i = 0; i < tags.size() && room; ++i) {
        const std::uint32_t index = static_cast<std::uint32_t>(i);
        engine.ReleasePartBelow(tags[i].m_nPos);
        switch (tags[i].m_kind) {
            case DocTagKind::TableStart: room = PushCounted(openTables, index, engine); break;
            case DocTagKind::ParaStart:
                // A self-closing paragraph pushes nothing, so it keeps kNoEnd and PlanBodyPieces
                // makes no piece of it.
                if (!docxml::IsSelfClosingTagAt(part, DocTagBegin(tags[i]))) room = PushCounted(openParagraphs, index, engine);
                break;
            case DocTagKind::TableEnd:
                // An end tag with nothing of its kind open is ignored.
                if (!openTables.empty()) {
                    match[openTables.back()] = index;
                    openTables.pop_back();
                }
                break;
            case DocTagKind::ParaEnd:
                if (!openParagraphs.empty()) {
                    match[openParagraphs.back()] = index;
                    openParagraphs.pop_back();
                }
                break;
            default: break;
        }
    }
    // Paragraphs still open at the end become lone, while tables still open keep kNoEnd and yield
    // no piece.
    for (const std::uint32_t i : openParagraphs) match[i] = kLoneEnd;
    ReleaseCounted(openTables, engine);
    ReleaseCounted(openParagraphs, engine);
    if (!room) ReleaseCounted(match, engine);
    return match;
}

}  // namespace

std::vector<BodyPiece> PlanBodyPieces(CDocxParser& engine) {
    const std::vector<DocTag>& tags = engine.m_arrTags;
    std::vector<std::uint32_t> end = MatchEnds(tags, engine.DocumentBytes(), engine);
    std::vector<BodyPiece> pieces;
    // A size mismatch means MatchEnds ran out of budget, and then no piece is planned.
    if (end.size() != tags.size()) return pieces;
    std::size_t i = 0;
    bool room = true;
    while (i < tags.size() && room) {
        const std::uint32_t index = static_cast<std::uint32_t>(i);
        // A lone piece covers only its start tag, and the walk does not skip ahead, so the tables
        // and paragraphs after it are visited and become pieces of their own.
        if (end[i] == kLoneEnd) {
            room = PushCounted(pieces, BodyPiece{index, index, BodyPiece::Copy, true}, engine);
        } else if (end[i] != kNoEnd) {
            room = PushCounted(pieces, BodyPiece{index, end[i], BodyPiece::Copy, false}, engine);
            // Jumping to the matched end keeps nested tags inside this piece. Example: TableStart
            // 0, ParaStart 1, ParaEnd 2, TableEnd 3 gives end[0] = 3, one piece {0, 3}, and the
            // next tag visited is 4.
            i = end[i];
        }
        ++i;
    }
    ReleaseCounted(end, engine);
    if (!room) ReleaseCounted(pieces, engine);
    return pieces;
}

std::string_view PieceBytes(const BodyPiece& piece, const std::vector<DocTag>& tags, std::string_view part) {
    const DocTag& start = tags[piece.start];
    const std::int64_t from = DocTagBegin(start);
    const std::int64_t to = piece.lone ? LoneParagraphEnd(tags, piece.start, part)
                                       : DocTagBegin(tags[piece.end]) + static_cast<std::int64_t>(OwnEndTagLength(piece, tags));
    // Offsets outside the part yield an empty view, which judgeBatch turns into Replace.
    if (from < 0 || to < from || to > static_cast<std::int64_t>(part.size())) return {};
    return part.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

std::string_view WrittenEndTag(const BodyPiece& piece, const std::vector<DocTag>& tags) {
    // This end tag is fed to the checker in place of the piece's own; for a lone paragraph it
    // closes what the part leaves open.
    return tags[piece.start].m_kind == DocTagKind::TableStart ? kTableEndTag : std::string_view(" </w:p>");
}

std::size_t OwnEndTagLength(const BodyPiece& piece, const std::vector<DocTag>& tags) {
    // A lone paragraph's bytes hold no end tag, so nothing is cut from them before WrittenEndTag
    // is fed.
    if (piece.lone) return 0;
    return (tags[piece.start].m_kind == DocTagKind::TableStart ? kTableEndTag : kParaEndTag).size();
}

std::int64_t ParagraphEndOffset(const BodyPiece& piece, const std::vector<DocTag>& tags, std::string_view part) {
    if (piece.lone) return LoneParagraphEnd(tags, piece.start, part) - kParaEndSkew;
    return tags[piece.end].m_nPos;
}

void JudgeAndWriteBodyPieces(std::vector<BodyPiece>& pieces, const std::vector<DocTag>& tags, std::string_view part,
                             const std::vector<xmlcheck::NamespaceBinding>& rootBindings,
                             const PackageTargets& targets, MemoryAllowance& allowance, bool checkTexts,
                             const std::function<bool(const BodyPiece&)>& write) {
    // The pieces go in batches; helpers take the next batch not yet taken,
    // and the writer, while it waits for a batch, takes one too.
    constexpr std::size_t kBatch = 2048;
    // Rounds up: 5000 pieces give 3 batches, the last holding 904 pieces.
    const std::size_t batches = (pieces.size() + kBatch - 1) / kBatch;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ended{false};  // the writer wants no more pieces
    // One flag per batch, stored with release once every verdict in the batch is set, so the
    // writer's acquire load sees those verdicts.
    std::unique_ptr<std::atomic<bool>[]> judged(new std::atomic<bool>[batches]);
    for (std::size_t b = 0; b < batches; ++b) judged[b] = false;

    const auto judgeBatch = [&](std::size_t batch) {
        // One checker serves a whole batch and is reset for each piece, which keeps the outer
        // bindings and the settings.
        xmlcheck::XmlChecker checker(xmlcheck::XmlChecker::Mode::Fragment);
        checker.SetOuterBindings(rootBindings);
        checker.CollectReferences(true);
        checker.SetMemoryAllowance(&allowance);
        // What the run check refuses, the piece check does too.
        checker.SetRunsHoldElementsOnly(checkTexts);
        const std::size_t last = std::min(pieces.size(), (batch + 1) * kBatch);
        for (std::size_t i = batch * kBatch; i < last; ++i) {
            BodyPiece& piece = pieces[i];
            const std::string_view bytes = PieceBytes(piece, tags, part);
            checker.Reset();
            // A piece that is well-formed may still hold a text that is
            // debris (markup inside it): it goes by its plain text too.
            if (bytes.empty() || !checker.Feed(bytes.substr(0, bytes.size() - OwnEndTagLength(piece, tags))) ||
                !checker.Feed(WrittenEndTag(piece, tags)) || !checker.Finish() ||
                (checkTexts &&
                 !TextsArePlain(part, bytes.data() - part.data(), bytes.data() - part.data() + bytes.size())))
                piece.verdict = BodyPiece::Replace;
            else
                piece.verdict = NeedsPruning(checker.References(), targets) ? BodyPiece::Prune : BodyPiece::Copy;
        }
        // Each batch is judged by exactly one thread, so writing the verdicts needs no lock.
        judged[batch].store(true, std::memory_order_release);
    };
    const auto takeBatch = [&]() {
        // Once the writer has stopped, no new batch is handed out, though batches already taken
        // still run to their end.
        if (ended.load()) return batches;
        std::size_t batch = next.load();
        // On failure compare_exchange_weak reloads batch with the current value, so each batch
        // index goes to only one taker.
        while (batch < batches && !next.compare_exchange_weak(batch, batch + 1)) {
        }
        return batch < batches ? batch : batches;
    };

    // Helpers only when there is enough to share; a helper that cannot be
    // started leaves its share to the others.
    std::vector<std::thread> helpers;
    // Example: a hardware_concurrency of 8 clamps to 4, giving 3 helpers; a value of 0 (unknown)
    // clamps to 1, giving none.
    const std::size_t helperCount = batches > 1 ? std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4) - 1 : 0;
    for (std::size_t h = 0; h < helperCount; ++h) {
        try {
            helpers.emplace_back([&] {
                for (std::size_t b = takeBatch(); b < batches; b = takeBatch()) judgeBatch(b);
            });
        } catch (const std::system_error&) {
            break;
        }
    }
    // The writer walks the batches in order so pieces are written in order. While waiting, it
    // judges any batch still untaken, which also finishes the work when no helper could start.
    for (std::size_t batch = 0; batch < batches && !ended.load(); ++batch) {
        while (!judged[batch].load(std::memory_order_acquire)) {
            const std::size_t own = takeBatch();
            if (own < batches)
                judgeBatch(own);
            else
                std::this_thread::yield();
        }
        const std::size_t last = std::min(pieces.size(), (batch + 1) * kBatch);
        // A write that returns false sets ended, so the rest of the pieces are left unwritten.
        for (std::size_t i = batch * kBatch; i < last && !ended.load(); ++i)
            if (!write(pieces[i])) ended.store(true);
    }
    // The helpers capture locals by reference, so they must be joined before the function returns.
    for (std::thread& t : helpers) t.join();
}
