/*
 * Splits a part's token list into pieces that each run from a table or paragraph start to its own
 * end, then judges the pieces in parallel and writes them in order. PlanBodyPieces uses MatchEnds
 * to keep only the outermost matched spans, and PieceBytes slices a piece's bytes out of the part.
 * JudgeAndWriteBodyPieces checks each piece as a fragment and sets its verdict to Replace, Prune
 * or Copy. Batches of 2048 pieces are shared through an atomic counter between the calling thread
 * and up to three helpers, while write runs only on the calling thread, one batch at a time in
 * batch order.
 */
#include "engine/BodyPieces.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "engine/XmlBytes.h"

namespace {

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
                // A self-closing paragraph is never pushed, so no later end tag pairs with it and
                // its entry stays npos.
                if (!docxml::IsSelfClosingTagAt(part, DocTagBegin(tags[i]))) openParagraphs.push_back(i);
                break;
            case DocTagKind::TableEnd:
                // An end tag with no open start of its kind is skipped and pairs with nothing.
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

}  // namespace

std::vector<BodyPiece> PlanBodyPieces(const std::vector<DocTag>& tags, std::string_view part) {
    const std::vector<std::size_t> end = MatchEnds(tags, part);
    std::vector<BodyPiece> pieces;
    std::size_t i = 0;
    while (i < tags.size()) {
        if (end[i] != std::string::npos) {
            pieces.push_back({i, end[i], BodyPiece::Copy});
            // Jumping to the end skips every token inside, so nested tables and paragraphs never
            // become pieces. For TableStart, ParaStart, ParaEnd, TableEnd (0 to 3), the plan is
            // the single piece 0..3. Unmatched tokens are stepped over and belong to no piece.
            i = end[i];
        }
        ++i;
    }
    return pieces;
}

std::string_view PieceBytes(const BodyPiece& piece, const std::vector<DocTag>& tags, std::string_view part) {
    const DocTag& start = tags[piece.start];
    const std::int64_t from = DocTagBegin(start);
    const std::int64_t to = DocTagBegin(tags[piece.end]) + static_cast<std::int64_t>(OwnEndTagLength(piece, tags));
    // Offsets outside the part give an empty view, which the judge turns into Replace.
    if (from < 0 || to < from || to > static_cast<std::int64_t>(part.size())) return {};
    return part.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

std::string_view WrittenEndTag(const BodyPiece& piece, const std::vector<DocTag>& tags) {
    // The checker is fed this tag in place of the piece's own end tag.
    return tags[piece.start].m_kind == DocTagKind::TableStart ? "</w:tbl>" : " </w:p>";
}

std::size_t OwnEndTagLength(const BodyPiece& piece, const std::vector<DocTag>& tags) {
    // These are the lengths of "</w:tbl>" and "</w:p>"; PieceBytes adds them to the end token's
    // offset so the slice includes the end tag.
    return tags[piece.start].m_kind == DocTagKind::TableStart ? 8 : 6;
}

void JudgeAndWriteBodyPieces(std::vector<BodyPiece>& pieces, const std::vector<DocTag>& tags, std::string_view part,
                             const std::vector<xmlcheck::NamespaceBinding>& rootBindings,
                             const PackageTargets& targets, const std::function<void(const BodyPiece&)>& write) {
    // The pieces go in batches; helpers take the next batch not yet taken,
    // and the writer, while it waits for a batch, takes one too.
    constexpr std::size_t kBatch = 2048;
    // Rounds up: 5000 pieces make 3 batches, the last one holding pieces 4096 to 4999.
    const std::size_t batches = (pieces.size() + kBatch - 1) / kBatch;
    std::atomic<std::size_t> next{0};
    // One flag per batch; its release store and the writer's acquire load make the batch's
    // verdicts visible before they are written.
    std::unique_ptr<std::atomic<bool>[]> judged(new std::atomic<bool>[batches]);
    for (std::size_t b = 0; b < batches; ++b) judged[b] = false;

    const auto judgeBatch = [&](std::size_t batch) {
        xmlcheck::XmlChecker checker(xmlcheck::XmlChecker::Mode::Fragment);
        checker.SetOuterBindings(rootBindings);
        checker.CollectReferences(true);
        const std::size_t last = std::min(pieces.size(), (batch + 1) * kBatch);
        for (std::size_t i = batch * kBatch; i < last; ++i) {
            BodyPiece& piece = pieces[i];
            const std::string_view bytes = PieceBytes(piece, tags, part);
            checker.Reset();
            // Any failure here, or an empty slice, marks the piece Replace.
            if (bytes.empty() || !checker.Feed(bytes.substr(0, bytes.size() - OwnEndTagLength(piece, tags))) ||
                !checker.Feed(WrittenEndTag(piece, tags)) || !checker.Finish())
                piece.verdict = BodyPiece::Replace;
            else
                piece.verdict = NeedsPruning(checker.References(), targets) ? BodyPiece::Prune : BodyPiece::Copy;
        }
        judged[batch].store(true, std::memory_order_release);
    };
    const auto takeBatch = [&]() {
        std::size_t batch = next.load();
        // A failed exchange reloads batch, so each batch number is claimed by exactly one thread.
        // Once it reaches batches, no work is left.
        while (batch < batches && !next.compare_exchange_weak(batch, batch + 1)) {
        }
        return batch < batches ? batch : batches;
    };

    // Helpers only when there is enough to share; a helper that cannot be
    // started leaves its share to the others.
    std::vector<std::thread> helpers;
    // With 8 hardware threads the clamp gives 4, so 3 helpers. A report of 0 gives no helpers, and
    // so does a single batch.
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
    for (std::size_t batch = 0; batch < batches; ++batch) {
        // While it waits, the writer judges untaken batches itself, so every batch is judged even
        // when no helper starts.
        while (!judged[batch].load(std::memory_order_acquire)) {
            const std::size_t own = takeBatch();
            if (own < batches)
                judgeBatch(own);
            else
                std::this_thread::yield();
        }
        const std::size_t last = std::min(pieces.size(), (batch + 1) * kBatch);
        for (std::size_t i = batch * kBatch; i < last; ++i) write(pieces[i]);
    }
    // Helpers stop only once no batch is left, and every batch was already written above.
    for (std::thread& t : helpers) t.join();
}
