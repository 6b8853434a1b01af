#pragma once
// Whether the document engine found any text to recover: a file that gives
// no text and no picture is not recovered.
class CDocxParser;

// True when a run of the extraction holds text (separator records aside).
bool RunsHoldText(const CDocxParser& engine);

// True when a body piece that the rebuild would copy holds text (see
// PlanBodyPieces); for Advanced mode, which makes no runs. Call before the
// rebuild, which empties the token list. False, with the memory budget
// marked exceeded, when the pieces do not fit in it.
bool TagsHoldText(CDocxParser& engine);
