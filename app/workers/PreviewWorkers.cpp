// The preview page's two workers: every change to the page is made on the
// UI thread by a synchronous call, so it is complete when the call returns.
#include "app/workers/PreviewWorkers.h"

#include <QByteArray>
#include <string>

#include "app/pages/CKestrinFilePreviewDlg.h"
#include "app/application/CVeskaroApp.h"
#include "app/workers/DeleteEngine.h"
#include "app/workers/PageCalls.h"
#include "app/workers/RecoverySteps.h"
#include "app/workers/UnzipInputAndTemplate.h"
#include "app/texts/WorkerTexts.h"
#include "engine/document/CDocxParser.h"
#include "engine/rebuild/PartNames.h"
#include "platform/core/Paths.h"
#include "platform/ui/Thumbnail.h"

using namespace platform;
using Page = CKestrinFilePreviewDlg;

namespace {

// The preview page as its workers reach it: its controls through the one
// worker-to-page adapter, its engine and pane directly (neither is a widget
// that the worker would touch).
class PreviewPage : public PageCalls {
public:
    explicit PreviewPage(Page* page) : PageCalls(page), m_page(page) {}

    void SetStatus(const char* text) const { SetText(Page::IDC_STATUS, text); }
    void SetProgressPos(int position) const { PageCalls::SetProgressPos(Page::IDC_PROGRESS, position); }
    void SetProgressRange(int low, int high) const { PageCalls::SetProgressRange(Page::IDC_PROGRESS, low, high); }
    void AppendLog(const std::string& line) const { AppendLine(Page::IDC_LOG, line); }
    // The thumbnail step: the picture is decoded and framed here on the
    // worker, then added to the list on the UI thread. Returns its label.
    std::string AddThumbnail(const std::string& imagePath) const {
        // A picture that would take more than the engine's memory budget
        // once decoded is not decoded.
        const QByteArray packed =
            ui::PackThumbnail(ui::MakeThumbnail(imagePath, nullptr, CDocxParser::kMaxMemoryBudget));
        std::string label;
        Run([&] { label = m_page->AddThumbnail(packed); });
        return label;
    }
    // Stop hidden and Next shown: the worker is ending.
    void ShowIdleButtons() const {
        Show(Page::IDC_STOP, false);
        Show(Page::IDC_NEXT, true);
    }
    // Shows a local page in the pane; the pane has loaded it when this returns.
    void OpenInPane(const std::string& path) const { m_page->m_browser.OpenUrl(path); }
    std::string SelectedFile() const {
        std::string path;
        Run([&] {
            if (CVeskaroApp* theApp = GetVeskaroApp()) path = theApp->m_strSelectedFile;
        });
        return path;
    }

    void DeleteEngine() {
        if (m_page->m_pEngine) {
            ::DeleteEngine(m_page->m_pEngine);
            m_page->m_pEngine = nullptr;
        }
    }
    // A leftover engine is deleted; a new one is stored in the page and
    // reports its progress to it.
    CDocxParser& NewEngine() {
        DeleteEngine();
        m_page->m_pEngine = new CDocxParser;
        m_page->m_pEngine->m_hNotifyWnd = Hwnd();
        return *m_page->m_pEngine;
    }
    // The step texts go to the status line.
    StepStatus Status() const {
        return [this](const char* text) { SetStatus(text); };
    }

private:
    Page* m_page;
};

// The steps every preview starts with. False after the notice when the
// selected file does not exist (nothing else is touched then).
bool StartPreview(CVeskaroApp& theApp, PreviewPage& page, const std::string& selectedFile) {
    if (!core::PathExists(selectedFile)) {
        page.Notice(app::kInvalidFileText);
        theApp.m_bProcessRunning = 0;  // the page set it before starting this worker
        return false;
    }
    page.Show(Page::IDC_STATUS, true);
    page.Show(Page::IDC_NEXT, false);
    page.Show(Page::IDC_STOP, true);
    return true;
}

// The last steps of every path after the file test: the work folder is
// deleted (unless the pane still shows a page from it) and the flag cleared.
int EndWorker(CVeskaroApp& theApp, bool deleteWorkFolder, int result) {
    if (deleteWorkFolder) theApp.DeleteTempFolder();
    theApp.m_bProcessRunning = 0;
    return result;
}

// Standard preview's abort path: the message page in the pane (which holds
// it in memory), Stop hidden, Next shown, the bar hidden, the work folder
// deleted as at the normal end.
int StandardAbort(CVeskaroApp& theApp, PreviewPage& page, const char* pageText = app::kAbortedPageText) {
    page.DeleteEngine();
    page.SetStatus(app::kAbortedStatus);
    const std::string messagePage = theApp.WriteMessagePage(pageText);
    if (!messagePage.empty() && core::PathExists(messagePage)) page.OpenInPane(messagePage);
    page.ShowIdleButtons();
    page.Show(Page::IDC_PROGRESS, false);
    page.SetStatus(app::kAbortedStatus);
    return EndWorker(theApp, true, 0);
}

// Advanced preview's failure path.
int AdvancedAbort(CVeskaroApp& theApp, PreviewPage& page) {
    page.DeleteEngine();
    page.ShowIdleButtons();
    page.Show(Page::IDC_PROGRESS, false);
    page.SetStatus(app::kAbortedStatus);
    return EndWorker(theApp, true, 0);
}

int StandardPreview(CVeskaroApp& theApp, PreviewPage& page) {
    const std::string selectedFile = page.SelectedFile();
    if (!StartPreview(theApp, page, selectedFile)) return 0;
    page.SetStatus(app::kRunningStatus);

    // Without a private work folder nothing can be extracted.
    const std::string workFolder = theApp.GetTempWorkFolder();
    if (workFolder.empty()) return StandardAbort(theApp, page);

    std::string busyPage;
    if (theApp.WriteBusyPage(busyPage) == 1 && core::PathExists(busyPage)) page.OpenInPane(busyPage);
    const InputFolders folders = MakeInputFolders(theApp, workFolder, selectedFile);

    page.Show(Page::IDC_PROGRESS, true);
    page.SetStatus(app::kAnalyzingFileStatus);
    bool tooLargeForDisk = false;
    if (UnzipInputAndTemplate(selectedFile, folders.templatePackage, folders.package, folders.templ, page.Hwnd(),
                              &tooLargeForDisk) == 0) {
        if (tooLargeForDisk) return StandardAbort(theApp, page, app::kTooLargeForDiskText);
        return StandardAbort(theApp, page);  // the pane holds the message page in memory
    }
    if (!core::IsDirectory(folders.package)) return StandardAbort(theApp, page);

    theApp.m_arrImageFiles.clear();
    page.SetStatus(app::kExtractingImagesStatus);
    if (theApp.CollectImageFiles(folders.package) == 1) {
        const int n = static_cast<int>(theApp.m_arrImageFiles.size());
        if (n >= 1) {
            page.SetProgressPos(0);
            page.SetProgressRange(0, 100);
            // A Stop ends the loop before the next picture.
            for (int i = 0; i < n && theApp.m_bProcessRunning.load() != 0; ++i) {
                page.AddThumbnail(theApp.m_arrImageFiles[static_cast<std::size_t>(i)]);
                page.SetProgressPos(i);
            }
        }
        page.SetStatus(app::kImagesDoneStatus);
        page.SetProgressPos(100);
    }

    CDocxParser& engine = page.NewEngine();
    page.SetStatus(app::kScanningStatus);
    if (engine.OpenDocumentXml(DocumentPartPath(folders.package)) != 1)
        return StandardAbort(theApp, page);
    // The preview shows "Analyzing" before the scan, and nothing after it.
    page.SetStatus(app::kAnalyzingStatus);
    const StepResult found =
        ExtractText(engine, !theApp.m_arrImageFiles.empty(), page.Status(), /*afterScan=*/nullptr);
    if (found.tooLarge) return StandardAbort(theApp, page, app::kTooLargeText);
    // Neither text nor picture: nothing was recovered.
    if (!found.found) return StandardAbort(theApp, page);
    page.SetStatus(app::kWritingStatus);
    const std::string rendering = folders.package + app::kRenderingFileName;
    page.SetStatus(app::kVerifyingStatus);
    if (WriteRendering(engine, rendering) != 1) return StandardAbort(theApp, page);
    page.OpenInPane(rendering);

    page.SetStatus(app::kCompletedStatus);
    engine.ReleaseBuffers();
    if (engine.IsOpen()) engine.Close();
    page.DeleteEngine();

    page.ShowIdleButtons();
    page.SetProgressPos(0);
    page.Show(Page::IDC_PROGRESS, false);
    return EndWorker(theApp, true, 1);
}

int AdvancedPreview(CVeskaroApp& theApp, PreviewPage& page) {
    const std::string selectedFile = page.SelectedFile();
    if (!StartPreview(theApp, page, selectedFile)) return 0;
    // The status line keeps the template's text.
    page.AppendLog(app::kLogStarts);

    const std::string workFolder = theApp.GetTempWorkFolder();
    if (workFolder.empty()) return AdvancedAbort(theApp, page);
    const InputFolders folders = MakeInputFolders(theApp, workFolder, selectedFile);

    page.Show(Page::IDC_PROGRESS, true);
    page.SetStatus(app::kAnalyzingFileStatus);
    // This mode goes on with whatever the extraction salvaged, unless the
    // package is too large for the disk.
    bool tooLargeForDisk = false;
    UnzipInputAndTemplate(selectedFile, folders.templatePackage, folders.package, folders.templ, page.Hwnd(),
                          &tooLargeForDisk);
    if (tooLargeForDisk) {
        page.AppendLog(app::kTooLargeForDiskText);
        return AdvancedAbort(theApp, page);
    }
    page.AppendLog(app::kLogRecoveringImages);

    if (!core::IsDirectory(folders.package)) {
        page.Show(Page::IDC_STATUS, false);
        page.ShowIdleButtons();
        page.AppendLog(app::kLogNoData);
        return EndWorker(theApp, true, 0);
    }

    theApp.m_arrImageFiles.clear();
    page.SetStatus(app::kExtractingImagesStatus);
    if (theApp.CollectImageFiles(folders.package) == 1) {
        const int n = static_cast<int>(theApp.m_arrImageFiles.size());
        if (n >= 1) {
            page.Show(Page::IDC_PROGRESS, true);
            page.SetProgressPos(0);
            page.SetProgressRange(0, n);
            // A Stop ends the loop before the next picture.
            for (int i = 0; i < n && theApp.m_bProcessRunning.load() != 0; ++i) {
                const std::string label = page.AddThumbnail(theApp.m_arrImageFiles[static_cast<std::size_t>(i)]);
                page.AppendLog(label + app::kLogImageSuffix);
                page.SetProgressPos(i);
            }
            page.SetProgressPos(n);
            page.SetStatus(app::kImagesDoneStatus);
            page.Show(Page::IDC_PROGRESS, false);
        }
    }

    CDocxParser& engine = page.NewEngine();
    page.SetStatus(app::kScanningStatus);
    if (engine.OpenDocumentXml(DocumentPartPath(folders.package)) != 1) return AdvancedAbort(theApp, page);
    page.SetStatus(app::kAnalyzingStatus);
    // A trial: the rebuild runs under "Extracting" and its own result is not
    // acted on, only the packing's.
    int rebuilt = 0;
    const StepResult found = RebuildDocument(engine, !theApp.m_arrImageFiles.empty(), folders, page.Status(),
                                             /*afterScan=*/nullptr, app::kExtractingStatus, &rebuilt);
    if (engine.IsOpen()) engine.Close();
    if (found.tooLarge) {
        page.AppendLog(app::kTooLargeText);
        return AdvancedAbort(theApp, page);
    }
    // Neither text nor picture: nothing was recovered.
    if (!found.found) return AdvancedAbort(theApp, page);

    const std::string trialFolder = core::WithTrailingSlash(workFolder + app::kTrialFolderName);
    core::MakeDirectory(trialFolder);
    const std::string trialPackage = trialFolder + app::kTrialPackageName;
    page.SetStatus(app::kWritingStatus);
    page.SetStatus(app::kVerifyingStatus);
    const int packed = WritePackage(trialPackage, folders.templ);
    page.DeleteEngine();
    if (packed == 0) return AdvancedAbort(theApp, page);

    page.SetStatus(app::kCompletedStatus);
    page.AppendLog(app::kCompletedStatus);
    page.ShowIdleButtons();
    return EndWorker(theApp, true, 1);
}

// Runs a worker's body; nothing thrown inside (such as a failed allocation)
// leaves the thread: the page then ends as after a failure.
template <class Body>
int RunWorker(Page* dlg, Body body, int (*onFault)(CVeskaroApp&, PreviewPage&)) {
    CVeskaroApp* theApp = GetVeskaroApp();
    if (!theApp || !dlg) return 0;
    PreviewPage page(dlg);
    try {
        return body(*theApp, page);
    } catch (...) {
    }
    try {
        return onFault(*theApp, page);
    } catch (...) {
        theApp->m_bProcessRunning = 0;
        return 0;
    }
}

}  // namespace

int RunStandardPreview(CKestrinFilePreviewDlg* page) {
    return RunWorker(page, StandardPreview, [](CVeskaroApp& theApp, PreviewPage& calls) {
        return StandardAbort(theApp, calls);
    });
}

int RunAdvancedPreview(CKestrinFilePreviewDlg* page) {
    return RunWorker(page, AdvancedPreview, AdvancedAbort);
}
