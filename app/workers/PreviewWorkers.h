#pragma once
// The preview page's two workers. Each runs on the page's worker thread,
// reaches the page through page and returns the thread's result.
class PreviewPageCalls;

int RunStandardPreview(const PreviewPageCalls& page);
int RunAdvancedPreview(const PreviewPageCalls& page);
