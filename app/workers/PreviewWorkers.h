#pragma once
// The preview page's two workers. Each runs on the page's worker thread with
// the page as its parameter and returns the thread's result.
class CKestrinFilePreviewDlg;

int RunStandardPreview(CKestrinFilePreviewDlg* page);
int RunAdvancedPreview(CKestrinFilePreviewDlg* page);
