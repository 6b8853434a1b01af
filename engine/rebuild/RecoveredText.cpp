/*
 * Answers whether the engine's extraction yields any text, either from its run records or, when no
 * runs exist, by walking the planned body pieces and asking the engine for each paragraph's texts.
 * TagsHoldText opens a text pass before that walk and afterwards hands the pieces' byte count back
 * through GiveBackBytes.
 */
#include "engine/rebuild/RecoveredText.h"

#include <string_view>
#include <utility>
#include <vector>

#include "engine/document/CDocxParser.h"
#include "engine/rebuild/BodyPieces.h"

namespace {

bool AnyText(const std::vector<ParagraphPiece>& texts) {
    for (const ParagraphPiece& piece : texts)
        if (!piece.text.empty()) return true;
    return false;
}

// Whether the paragraphs of a piece give text, taken as the rebuild takes
// them when it must replace the piece by its text.
bool PieceHoldsText(CDocxParser& engine, const BodyPiece& piece) {
    const std::vector<DocTag>& tags = engine.m_arrTags;
    const DocTag& start = tags[piece.start];
    std::vector<std::pair<std::int64_t, std::int64_t>> paragraphs;
    // A table piece holds many paragraphs, which the engine lists between the table's start and
    // end tag positions; any other piece is one paragraph from its start to the offset
    // ParagraphEndOffset gives.
    if (start.m_kind != DocTagKind::TableStart)
        paragraphs.emplace_back(start.m_nPos, ParagraphEndOffset(piece, tags, engine.DocumentBytes()));
    else
        paragraphs = engine.TableParagraphs(start.m_nPos, tags[piece.end].m_nPos);
    for (const auto& [from, to] : paragraphs)
        if (AnyText(engine.ParagraphTexts(from, to))) return true;
    return false;
}

}  // namespace

bool RunsHoldText(const CDocxParser& engine) {
    for (const RunRecord& run : engine.m_arrRuns)
        if (!run.m_bParaEnd && !run.m_strText.empty()) return true;
    return false;
}

bool TagsHoldText(CDocxParser& engine) {
    const std::vector<BodyPiece> pieces = PlanBodyPieces(engine);
    engine.BeginTextPass();
    bool found = false;
    for (const BodyPiece& piece : pieces)
        if ((found = PieceHoldsText(engine, piece))) break;
    // Reached whether the loop broke early or not, so the pieces' bytes go back either way.
    engine.GiveBackBytes(PiecesBytes(pieces));
    return found;
}
