/*
 * Carries out the file-list worker's requests on CKestrinAddMultipleFilesDlg. Calls that touch
 * controls wrap their work in Run. The busy flag, the found-files list and the folder walk are
 * used directly from the worker's thread. m_foundLock guards the found list on both sides.
 * ShowBusyControls and ShowIdleControls mirror each other: one swaps Next for Stop and shows the
 * wait text and current path, the other reverses that and refreshes the count labels.
 */
#include "app/pages/FileListDlgCalls.h"

#include <QLabel>
#include <mutex>

#include "app/pages/CKestrinAddMultipleFilesDlg.h"
#include "platform/ui/KitControls.h"

using namespace platform;
using Page = CKestrinAddMultipleFilesDlg;

namespace {
constexpr const char* kWaitText = "Please wait while process is running.....";
}  // namespace

// The concrete page is kept beside the base's copy so its own members and control ids can be
// reached.
FileListDlgCalls::FileListDlgCalls(Page* page) : FileListPageCalls(page), m_page(page) {}

// The flag is the atomic the page's Stop clears: read and written here on
// the worker's thread.
void FileListDlgCalls::SetListBusy(int busy) const { m_page->m_bListBusy = busy; }
int FileListDlgCalls::ListBusy() const { return m_page->m_bListBusy.load(); }

// With withProgress false the bar's visibility is left as it was.
void FileListDlgCalls::ShowBusyControls(bool withProgress) const {
    Run([this, withProgress] {
        Page& page = *m_page;
        page.GetDlgItem(Page::IDC_STOP)->show();
        page.GetDlgItem(Page::IDC_NEXT)->hide();
        page.Static(Page::IDC_WAIT)->setText(QString::fromUtf8(kWaitText));
        page.GetDlgItem(Page::IDC_WAIT)->show();
        page.GetDlgItem(Page::IDC_CURRENT_PATH)->show();
        page.GetDlgItem(Page::IDC_COUNT_CAPTION)->hide();
        page.GetDlgItem(Page::IDC_COUNT)->hide();
        if (withProgress) page.GetDlgItem(Page::IDC_PROGRESS)->show();
    });
}

void FileListDlgCalls::ShowEmptyProgress() const {
    Run([this] {
        m_page->GetDlgItem(Page::IDC_PROGRESS)->show();
        m_page->Progress(Page::IDC_PROGRESS)->SetPos(0);
    });
}

// Ranges start at 0 here; only the upper end comes from the worker.
void FileListDlgCalls::SetProgressRange(int high) const { PageCalls::SetProgressRange(Page::IDC_PROGRESS, 0, high); }
void FileListDlgCalls::SetProgressPos(int position) const { PageCalls::SetProgressPos(Page::IDC_PROGRESS, position); }

// Without lastPosition the bar keeps its position; it is hidden either way.
void FileListDlgCalls::ShowIdleControls(std::optional<int> lastPosition) const {
    Run([this, lastPosition] {
        Page& page = *m_page;
        page.RedrawNow();
        page.GetDlgItem(Page::IDC_STOP)->hide();
        if (lastPosition) page.Progress(Page::IDC_PROGRESS)->SetPos(*lastPosition);
        page.GetDlgItem(Page::IDC_PROGRESS)->hide();
        page.GetDlgItem(Page::IDC_WAIT)->hide();
        page.GetDlgItem(Page::IDC_CURRENT_PATH)->hide();
        page.GetDlgItem(Page::IDC_NEXT)->show();
        page.UpdateCountLabels();
    });
}

void FileListDlgCalls::RedrawNow() const {
    Run([this] { m_page->RedrawNow(); });
}

// The page's own test makes its one call to the UI thread.
int FileListDlgCalls::IsNotInList(const std::string& path) const { return m_page->IsNotInList(path); }

void FileListDlgCalls::AddRow(const std::string& path, int position) const {
    Run([this, &path, position] {
        Page& page = *m_page;
        ui::ListCtrl* list = page.List(Page::IDC_LIST);
        // Each row is appended at the end and scrolled into view; the bar moves to the worker's
        // position and the current-path label names the file.
        int index = list->InsertItem(list->GetItemCount(), path, 0);
        list->EnsureVisible(index);
        page.Progress(Page::IDC_PROGRESS)->SetPos(position);
        page.Static(Page::IDC_CURRENT_PATH)->setText(QString::fromStdString(path));
        page.ThrottleRedraw();
    });
}

void FileListDlgCalls::ClearFoundFiles() const {
    // The same lock that FoundFiles takes, so a copy never sees a half-cleared list.
    std::lock_guard<std::mutex> guard(m_page->m_foundLock);
    m_page->m_arrFoundFiles.clear();
}

// The walk runs on the worker's thread, as the page's own (overridable)
// member.
int FileListDlgCalls::SearchFolder(const std::string& folder, const std::string& extension) const {
    return m_page->SearchFolder(folder, extension);
}

// The copy is made under the lock, so the caller can use it freely after the lock is released.
std::vector<std::string> FileListDlgCalls::FoundFiles() const {
    std::lock_guard<std::mutex> guard(m_page->m_foundLock);
    return m_page->m_arrFoundFiles;
}
