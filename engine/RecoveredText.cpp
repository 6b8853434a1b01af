/*
 * Decides whether extraction recovered any text. RunsHoldText checks the run records. TagsHoldText
 * reads the paragraphs and tables of the token list directly, through the engine's text readers.
 */
#include "engine/RecoveredText.h"

#include <string_view>
#include <vector>

#include "engine/CDocxParser.h"
#include "engine/XmlBytes.h"

namespace {

bool AnyText(const std::vector<std::string_view>& texts) {
    for (std::string_view text : texts)
        if (!text.empty()) return true;
    return false;
}

}  // namespace

bool RunsHoldText(const CDocxParser& engine) {
    for (const RunRecord& run : engine.m_arrRuns)
        if (!run.m_bParaEnd && !run.m_strText.empty()) return true;
    return false;
}

bool TagsHoldText(CDocxParser& engine) {
    const std::vector<DocTag>& tags = engine.m_arrTags;
    const std::string_view data = engine.DocumentBytes();
    // The pairs the run extraction parses: a paragraph start followed by its
    // end (a self-closing paragraph has none), a table start by its end.
    for (std::size_t t = 0; t + 1 < tags.size(); ++t) {
        // Only a start immediately followed by the matching end kind counts, so a paragraph that
        // holds a text box's paragraphs is read only through its innermost start and end pair.
        const DocTag tag = tags[t];
        const DocTag next = tags[t + 1];
        if (tag.m_kind == DocTagKind::ParaStart && next.m_kind == DocTagKind::ParaEnd &&
            !docxml::IsSelfClosingTagAt(data, tag.m_nPos)) {
            if (AnyText(engine.ParagraphTexts(tag.m_nPos, next.m_nPos))) return true;
        } else if (tag.m_kind == DocTagKind::TableStart && next.m_kind == DocTagKind::TableEnd) {
            // A table's text is found paragraph by paragraph; the first paragraph with any text
            // ends the search.
            for (const auto& [start, end] : engine.TableParagraphs(tag.m_nPos, next.m_nPos))
                if (AnyText(engine.ParagraphTexts(start, end))) return true;
        }
    }
    return false;
}
