#include "app/pages/PreviewDlgCalls.h"

#include "app/pages/CKestrinFilePreviewDlg.h"
#include "platform/ui/KitControls.h"

using Page = CKestrinFilePreviewDlg;

PreviewDlgCalls::PreviewDlgCalls(Page* page) : PreviewPageCalls(page), m_page(page) {}

void PreviewDlgCalls::SetStatus(const char* text) const { SetText(Page::IDC_STATUS, text); }
void PreviewDlgCalls::ShowStatus(bool shown) const { Show(Page::IDC_STATUS, shown); }
void PreviewDlgCalls::ShowProgress(bool shown) const { Show(Page::IDC_PROGRESS, shown); }
void PreviewDlgCalls::SetProgressPos(int position) const { PageCalls::SetProgressPos(Page::IDC_PROGRESS, position); }
void PreviewDlgCalls::SetProgressRange(int low, int high) const {
    PageCalls::SetProgressRange(Page::IDC_PROGRESS, low, high);
}

void PreviewDlgCalls::ShowBusyButtons() const {
    Show(Page::IDC_NEXT, false);
    Show(Page::IDC_STOP, true);
}

void PreviewDlgCalls::ShowIdleButtons() const {
    Show(Page::IDC_STOP, false);
    Show(Page::IDC_NEXT, true);
    // No more log lines are coming: the last one shows at once.
    Run([this] { m_page->List(Page::IDC_LOG)->CatchUp(); });
}

void PreviewDlgCalls::AppendLog(const std::string& line) const { AppendLine(Page::IDC_LOG, line); }

std::string PreviewDlgCalls::AddThumbnail(const QByteArray& packed) const {
    std::string label;
    Run([&] { label = m_page->AddThumbnail(packed); });
    return label;
}

// The pane takes a request from any thread and waits until it has loaded
// the page.
void PreviewDlgCalls::OpenInPane(const std::string& path) const { m_page->m_browser.OpenUrl(path); }

// Used by the worker's thread alone.
OwnedEngine& PreviewDlgCalls::Engine() const { return m_page->m_pEngine; }
