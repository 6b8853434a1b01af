#pragma once
// What stands between two texts of a paragraph and keeps them apart when
// the texts are shown one after the other: a tab ("<w:tab/>") or a line
// break ("<w:br/>", "<w:cr/>").
#include <cstdint>
#include <string_view>

enum class TextGap : std::uint8_t { None, Tab, Break };

// The gap whose element starts at pos (its "<"), or None. A tab counts only
// as a run's content, which carries no attributes: a tab stop of the
// paragraph properties ("<w:tab w:val=... w:pos=.../>") is no gap. A break
// counts whatever its type (line, column or page).
TextGap TextGapAt(std::string_view data, std::int64_t pos);

// One piece of a paragraph's text as the extraction takes it: a text
// element's text, or a gap that stands between two such texts.
struct ParagraphPiece {
    std::string_view text;        // empty for a gap
    TextGap gap = TextGap::None;  // None for a text
};
