// The workers that fill the file-list page: AddFilesThread (an open-file
// dialog with several files) and SearchFolderThread (every .docx file below a
// chosen folder). Both run the same add step for each path and reach the
// page only through its adapter, FileListPageCalls.
#include "app/workers/FileListWorkers.h"

#include <optional>

#include "app/workers/FileListPageCalls.h"
#include "platform/core/AsciiSpace.h"
#include "platform/core/Paths.h"
#include "platform/ui/DialogSeam.h"

using namespace platform;

namespace {

constexpr const char* kFileFilter = "Docx File(s) (*.Docx)|*.Docx||";
constexpr const char* kDefaultExtension = "Docx";
constexpr const char* kSearchExtension = "Docx";
constexpr const char* kFolderPickerTitle = "Select folder to search file(s)";
constexpr const char* kNotValidText = "Selected Docx file is not valid.";
constexpr const char* kAlreadyInListText = "already exist in the list.";
constexpr const char* kDoNotShowAgain = "Do not show again";

}  // namespace

// The steps both workers run on the page, each through the page's adapter,
// in the order the worker needs them.
class FileListWorker {
public:
    enum class Kind { AddFiles, SearchFolder };

    FileListWorker(const FileListPageCalls& page, Kind kind) : m_page(page), m_kind(kind) {}

    // The busy start: the flag first, then the controls; the progress bar
    // is shown here by the add-files worker only.
    void BusyStart() {
        m_page.SetListBusy(1);
        m_page.ShowBusyControls(m_kind == Kind::AddFiles);
    }

    // The busy end: the flag first, then the controls, the bar's last
    // position (when given) between hiding Stop and hiding the bar, and last
    // the count labels.
    void BusyEnd(std::optional<int> lastPosition) {
        m_page.SetListBusy(0);
        m_page.ShowIdleControls(lastPosition);
    }

    // The add step for path, the position-th of the paths being added.
    // False when the run is to end (Stop answered Yes).
    bool AddStep(const std::string& path, int position) {
        if (m_page.IsNotInList(path) == 1) {
            if (m_page.ListBusy() == 0) return false;
            const core::EntryType type = core::TypeOfFollowing(path);
            if (type == core::EntryType::Missing) {
                std::string text = m_kind == Kind::SearchFolder ? path + kNotValidText : kNotValidText;
                m_page.RedrawNow();
                m_page.Notice(text);
                return true;
            }
            // Only files are listed: a folder, FIFO, socket or device is
            // passed over (reading a FIFO would wait for a writer for ever).
            if (type != core::EntryType::File) return true;
            m_page.AddRow(path, position);
            return true;
        }
        if (!m_suppressDuplicates) {
            m_page.RedrawNow();
            if (m_page.UnownedNoticeWithCheckBox(path + kAlreadyInListText, kDoNotShowAgain))
                m_suppressDuplicates = true;
        }
        return true;
    }

private:
    const FileListPageCalls& m_page;
    Kind m_kind;
    bool m_suppressDuplicates = false;  // "Do not show again" ticked in this run
};

int RunAddFiles(const FileListPageCalls& page) {
    FileListWorker worker(page, FileListWorker::Kind::AddFiles);
    ui::FileDialogRequest request;
    request.filter = kFileFilter;
    request.defaultExtension = kDefaultExtension;
    request.multiple = true;
    std::vector<std::string> selection = page.AskForPaths(request);
    if (!selection.empty()) {
        worker.BusyStart();
        int count = static_cast<int>(selection.size());
        page.SetProgressRange(count);
        page.SetProgressPos(0);
        // The path being handled; emptied once it has been added.
        static std::string currentPath;
        for (int position = 1; position <= count; ++position) {
            currentPath = selection[static_cast<std::size_t>(position - 1)];
            if (!worker.AddStep(currentPath, position)) break;
            currentPath.clear();
        }
        page.SetProgressPos(count);
    }
    worker.BusyEnd(std::nullopt);
    return 1;
}

int RunSearchFolder(const FileListPageCalls& page) {
    FileListWorker worker(page, FileListWorker::Kind::SearchFolder);
    ui::FileDialogRequest request;
    request.title = kFolderPickerTitle;
    request.folder = true;
    std::vector<std::string> chosen = page.AskForPaths(request);
    if (chosen.empty()) return 1;
    std::string folder = core::TrimAsciiSpace(chosen.front());
    if (folder.empty() || !core::IsDirectoryFollowing(folder)) return 1;

    worker.BusyStart();
    page.ClearFoundFiles();
    page.ShowEmptyProgress();
    int found = page.SearchFolder(folder, kSearchExtension);
    // The add loop works on its own copy: Remove All may empty the page's
    // array once a Stop has made the page idle.
    const std::vector<std::string> paths = page.FoundFiles();
    int count = static_cast<int>(paths.size());
    page.SetProgressRange(count);
    for (int i = 0; i < count; ++i)
        if (!worker.AddStep(paths[static_cast<std::size_t>(i)], i + 1)) break;
    worker.BusyEnd(found);
    return 1;
}
