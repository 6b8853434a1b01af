#pragma once
// Renders an engine's run list as one HTML page: one styled paragraph per
// run, plain tables for table runs.
#include <string>

class CDocxParser;

// Writes the page for engine.m_arrRuns to path (created or replaced, never
// through a symbolic link), reporting progress to engine.m_hNotifyWnd and
// stopping early when the running flag is cleared. Returns 1 when the page
// was written (a stopped page too), 0 when it could not be.
int WriteHtmlPreview(const CDocxParser& engine, std::string path);
