#pragma once
// Whether the document engine found any text to recover: a file that gives
// no text and no picture is not recovered.
class CDocxParser;

// True when a run of the extraction holds text (separator records aside).
bool RunsHoldText(const CDocxParser& engine);

// True when a paragraph or table of the pruned token list holds text, as the
// run extraction would take it; for Advanced mode, which makes no runs.
// Call before the rebuild, which empties the token list.
bool TagsHoldText(CDocxParser& engine);
