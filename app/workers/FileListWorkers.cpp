// The workers that fill the file-list page: AddFilesThread (an open-file
// dialog with several files) and SearchFolderThread (every .docx file below a
// chosen folder). Both run the same add step for each path and reach the
// page's controls only through synchronous calls to the UI thread.
#include "app/workers/FileListWorkers.h"

#include <QLabel>
#include <mutex>
#include <optional>

#include "app/texts/AppTexts.h"
#include "app/pages/CKestrinAddMultipleFilesDlg.h"
#include "app/workers/PageCalls.h"
#include "platform/core/AsciiSpace.h"
#include "platform/core/Paths.h"
#include "platform/ui/KitServices.h"
#include "platform/ui/MessageBox.h"

using namespace platform;

namespace {

constexpr const char* kFileFilter = "Docx File(s) (*.Docx)|*.Docx||";
constexpr const char* kDefaultExtension = "Docx";
constexpr const char* kSearchExtension = "Docx";
constexpr const char* kFolderPickerTitle = "Select folder to search file(s)";
constexpr const char* kWaitText = "Please wait while process is running.....";
constexpr const char* kNotValidText = "Selected Docx file is not valid.";
constexpr const char* kAlreadyInListText = "already exist in the list.";
constexpr const char* kDoNotShowAgain = "Do not show again";


}  // namespace

// The steps both workers run on the page: every control change is one
// call through the worker-to-page adapter, made in the order the worker
// needs it.
class FileListWorker {
public:
    using Page = CKestrinAddMultipleFilesDlg;
    enum class Kind { AddFiles, SearchFolder };

    FileListWorker(Page* page, Kind kind) : m_page(page), m_calls(page), m_kind(kind) {}

    // The busy start: the flag first, then the controls; the progress bar
    // is shown here by the add-files worker only.
    void BusyStart() {
        m_page->m_bListBusy = 1;
        OnPage([this](Page& page) {
            page.GetDlgItem(Page::IDC_STOP)->show();
            page.GetDlgItem(Page::IDC_NEXT)->hide();
            page.Static(Page::IDC_WAIT)->setText(QString::fromUtf8(kWaitText));
            page.GetDlgItem(Page::IDC_WAIT)->show();
            page.GetDlgItem(Page::IDC_CURRENT_PATH)->show();
            page.GetDlgItem(Page::IDC_COUNT_CAPTION)->hide();
            page.GetDlgItem(Page::IDC_COUNT)->hide();
            if (m_kind == Kind::AddFiles) page.GetDlgItem(Page::IDC_PROGRESS)->show();
        });
    }

    // The progress bar shown at position 0, its range left as it was.
    void ShowEmptyProgress() {
        OnPage([](Page& page) {
            page.GetDlgItem(Page::IDC_PROGRESS)->show();
            page.Progress(Page::IDC_PROGRESS)->SetPos(0);
        });
    }

    void SetProgressRange(int high) {
        OnPage([high](Page& page) { page.Progress(Page::IDC_PROGRESS)->SetRange32(0, high); });
    }
    void SetProgressPos(int position) {
        OnPage([position](Page& page) { page.Progress(Page::IDC_PROGRESS)->SetPos(position); });
    }

    // The busy end: the flag first, then the controls, the bar's last
    // position (when given) between hiding Stop and hiding the bar, and last
    // the count labels.
    void BusyEnd(std::optional<int> lastPosition) {
        m_page->m_bListBusy = 0;
        OnPage([lastPosition](Page& page) {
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

    // The add step for path, the position-th of the paths being added.
    // False when the run is to end (Stop answered Yes).
    bool AddStep(const std::string& path, int position) {
        if (m_page->IsNotInList(path) == 1) {
            if (m_page->m_bListBusy.load() == 0) return false;
            const core::EntryType type = core::TypeOfFollowing(path);
            if (type == core::EntryType::Missing) {
                std::string text = m_kind == Kind::SearchFolder ? path + kNotValidText : kNotValidText;
                ShowPageCurrent();
                m_calls.Notice(text);
                return true;
            }
            // Only files are listed: a folder, FIFO, socket or device is
            // passed over (reading a FIFO would wait for a writer for ever).
            if (type != core::EntryType::File) return true;
            OnPage([&path, position](Page& page) {
                ui::ListCtrl* list = page.List(Page::IDC_LIST);
                int index = list->InsertItem(list->GetItemCount(), path, 0);
                list->EnsureVisible(index);
                page.Progress(Page::IDC_PROGRESS)->SetPos(position);
                page.Static(Page::IDC_CURRENT_PATH)->setText(QString::fromStdString(path));
                page.ThrottleRedraw();
            });
            return true;
        }
        if (!m_suppressDuplicates) {
            int checked = 0;
            ShowPageCurrent();
            ui::KitMessageBoxEx(path + kAlreadyInListText, app::kAppCaption, ui::MB_OK | ui::MB_ICONINFORMATION,
                                true, kDoNotShowAgain, &checked);
            if (checked == 1) m_suppressDuplicates = true;
        }
        return true;
    }

    Page* page() const { return m_page; }
    std::vector<std::string> AskForPaths(const ui::FileDialogRequest& request) const {
        return m_calls.AskForPaths(request);
    }

private:
    // Before a notice: the rows, labels and bar as they stand are painted,
    // whatever redraw the throttle still holds back; the notice may stay
    // open for long.
    void ShowPageCurrent() {
        OnPage([](Page& page) { page.RedrawNow(); });
    }

    template <class Fn>
    void OnPage(Fn fn) {
        m_calls.Run([this, &fn] { fn(*m_page); });
    }

    Page* m_page;
    PageCalls m_calls;
    Kind m_kind;
    bool m_suppressDuplicates = false;  // "Do not show again" ticked in this run
};

int RunAddFiles(CKestrinAddMultipleFilesDlg* page) {
    FileListWorker worker(page, FileListWorker::Kind::AddFiles);
    ui::FileDialogRequest request;
    request.filter = kFileFilter;
    request.defaultExtension = kDefaultExtension;
    request.multiple = true;
    std::vector<std::string> selection = worker.AskForPaths(request);
    if (!selection.empty()) {
        worker.BusyStart();
        int count = static_cast<int>(selection.size());
        worker.SetProgressRange(count);
        worker.SetProgressPos(0);
        // The path being handled; emptied once it has been added.
        static std::string currentPath;
        for (int position = 1; position <= count; ++position) {
            currentPath = selection[static_cast<std::size_t>(position - 1)];
            if (!worker.AddStep(currentPath, position)) break;
            currentPath.clear();
        }
        worker.SetProgressPos(count);
    }
    worker.BusyEnd(std::nullopt);
    return 1;
}

int RunSearchFolder(CKestrinAddMultipleFilesDlg* page) {
    FileListWorker worker(page, FileListWorker::Kind::SearchFolder);
    ui::FileDialogRequest request;
    request.title = kFolderPickerTitle;
    request.folder = true;
    std::vector<std::string> chosen = worker.AskForPaths(request);
    if (chosen.empty()) return 1;
    std::string folder = core::TrimAsciiSpace(chosen.front());
    if (folder.empty() || !core::IsDirectoryFollowing(folder)) return 1;

    worker.BusyStart();
    {
        std::lock_guard<std::mutex> guard(page->m_foundLock);
        page->m_arrFoundFiles.clear();
    }
    worker.ShowEmptyProgress();
    int found = page->SearchFolder(folder, kSearchExtension);
    // The add loop works on its own copy: Remove All may empty the page's
    // array once a Stop has made the page idle.
    std::vector<std::string> paths;
    {
        std::lock_guard<std::mutex> guard(page->m_foundLock);
        paths = page->m_arrFoundFiles;
    }
    int count = static_cast<int>(paths.size());
    worker.SetProgressRange(count);
    for (int i = 0; i < count; ++i)
        if (!worker.AddStep(paths[static_cast<std::size_t>(i)], i + 1)) break;
    worker.BusyEnd(found);
    return 1;
}
