#pragma once
// Renders an engine's run list as one HTML page: one paragraph element per
// document paragraph, holding its runs as styled inline elements, and plain
// tables whose cells hold their paragraphs the same way.
#include <string>

class CDocxParser;

// Writes the page for engine.m_arrRuns to path (created or replaced, never
// through a symbolic link), reporting progress to engine.m_hNotifyWnd and
// stopping early when the running flag is cleared. Returns 1 when the page
// was written (a stopped page too), 0 when it could not be.
int WriteHtmlPreview(const CDocxParser& engine, std::string path);
