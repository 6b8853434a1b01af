// The preview page's two workers. Each runs on its own thread with the page
// as its parameter; every change to the page is made on the UI thread by a
// synchronous call, so it is complete when the call returns.
#include <QLabel>
#include <QWidget>
#include <functional>
#include <string>

#include "app/texts/AppTexts.h"
#include "app/pages/CKestrinFilePreviewDlg.h"
#include "app/application/CVeskaroApp.h"
#include "app/workers/DeleteEngine.h"
#include "app/workfolder/PackageFolder.h"
#include "app/workers/UnzipInputAndTemplate.h"
#include "app/texts/WorkerTexts.h"
#include "engine/CDocxParser.h"
#include "engine/FolderPacking.h"
#include "engine/HtmlPreviewWriter.h"
#include "engine/PackageRebuild.h"
#include "engine/PartNames.h"
#include "engine/RecoveredText.h"
#include "platform/core/Paths.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Thumbnail.h"
#include "platform/ui/UiBridge.h"

using namespace platform;
using Page = CKestrinFilePreviewDlg;

namespace {

// The worker's side of its page: each call runs on the UI thread and
// returns once the change is made. Workers touch no widget themselves.
class PageCalls {
public:
    explicit PageCalls(Page* page) : m_page(page), m_hWnd(page->GetSafeHwnd()) {}

    core::HWND Hwnd() const { return m_hWnd; }

    void Show(int id, bool shown) {
        OnUi([&] {
            if (QWidget* control = m_page->GetDlgItem(id)) control->setVisible(shown);
        });
    }
    void SetStatus(const char* text) {
        OnUi([&] {
            if (QLabel* status = m_page->Static(Page::IDC_STATUS)) status->setText(QString::fromUtf8(text));
        });
    }
    void SetProgressPos(int position) {
        OnUi([&] {
            if (ui::ProgressCtrl* bar = m_page->Progress(Page::IDC_PROGRESS)) bar->SetPos(position);
        });
    }
    void SetProgressRange(int low, int high) {
        OnUi([&] {
            if (ui::ProgressCtrl* bar = m_page->Progress(Page::IDC_PROGRESS)) bar->SetRange32(low, high);
        });
    }
    // The thumbnail step: the picture is decoded and framed here on the
    // worker, then added to the list on the UI thread. Returns its label.
    std::string AddThumbnail(const std::string& imagePath) {
        // A picture that would take more than the engine's memory budget
        // once decoded is not decoded.
        const QByteArray packed =
            ui::PackThumbnail(ui::MakeThumbnail(imagePath, nullptr, CDocxParser::kMaxMemoryBudget));
        std::string label;
        OnUi([&] { label = m_page->AddThumbnail(packed); });
        return label;
    }
    void AppendLog(const std::string& line) {
        OnUi([&] {
            // Each line is scrolled into sight as it comes, so the last one shows.
            if (ui::ListCtrl* log = m_page->List(Page::IDC_LOG))
                log->EnsureVisible(log->InsertItem(log->GetItemCount(), line));
        });
    }
    // Stop hidden and Next shown: the worker is ending.
    void ShowIdleButtons() {
        Show(Page::IDC_STOP, false);
        Show(Page::IDC_NEXT, true);
    }
    // Shows a local page in the pane; the pane has loaded it when this returns.
    void OpenInPane(const std::string& path) { m_page->m_browser.OpenUrl(path); }
    void Notice(const char* text) {
        ui::KitMessageBox(m_hWnd, text, app::kAppCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
    }
    std::string SelectedFile() {
        std::string path;
        OnUi([&] {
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
        m_page->m_pEngine->m_hNotifyWnd = m_hWnd;
        return *m_page->m_pEngine;
    }

private:
    static void OnUi(const std::function<void()>& fn) { ui::UiBridge::Instance().RunOnUiThread(fn); }

    Page* m_page;
    core::HWND m_hWnd;
};

// The folders of one preview inside the work folder.
struct PreviewFolders {
    std::string package;   // named like the input file
    std::string templ;     // the template package extracted
};

PreviewFolders MakePreviewFolders(CVeskaroApp& theApp, const std::string& workFolder,
                                  const std::string& selectedFile) {
    PreviewFolders folders;
    folders.package = app::MakePackageFolder(workFolder, theApp.FileNameOfPath(selectedFile));
    folders.templ = core::WithTrailingSlash(workFolder + app::kTemplateFolderName);
    core::MakeDirectory(folders.templ);
    return folders;
}

// The steps every preview starts with. False after the notice when the
// selected file does not exist (nothing else is touched then).
bool StartPreview(CVeskaroApp& theApp, PageCalls& page, const std::string& selectedFile) {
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
int StandardAbort(CVeskaroApp& theApp, PageCalls& page, const char* pageText = app::kAbortedPageText) {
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
int AdvancedAbort(CVeskaroApp& theApp, PageCalls& page) {
    page.DeleteEngine();
    page.ShowIdleButtons();
    page.Show(Page::IDC_PROGRESS, false);
    page.SetStatus(app::kAbortedStatus);
    return EndWorker(theApp, true, 0);
}

int StandardPreview(CVeskaroApp& theApp, PageCalls& page) {
    const std::string selectedFile = page.SelectedFile();
    if (!StartPreview(theApp, page, selectedFile)) return 0;
    page.SetStatus(app::kRunningStatus);

    // Without a private work folder nothing can be extracted.
    const std::string workFolder = theApp.GetTempWorkFolder();
    if (workFolder.empty()) return StandardAbort(theApp, page);

    std::string busyPage;
    if (theApp.WriteBusyPage(busyPage) == 1 && core::PathExists(busyPage)) page.OpenInPane(busyPage);
    std::string templatePackage;
    theApp.WriteTemplateDocx(templatePackage);  // a failure shows as a failed extraction
    const PreviewFolders folders = MakePreviewFolders(theApp, workFolder, selectedFile);

    page.Show(Page::IDC_PROGRESS, true);
    page.SetStatus(app::kAnalyzingFileStatus);
    bool tooLargeForDisk = false;
    if (UnzipInputAndTemplate(selectedFile, templatePackage, folders.package, folders.templ, page.Hwnd(),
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
    page.SetStatus(app::kAnalyzingStatus);
    if (engine.ScanTags() == 1) {
        page.SetStatus(app::kPreparingStatus);
        engine.PruneTableTags();
        page.SetStatus(app::kExtractingStatus);
        engine.ExtractRuns();
    }
    if (engine.MemoryBudgetExceeded()) return StandardAbort(theApp, page, app::kTooLargeText);
    // Neither text nor picture: nothing was recovered.
    if (!RunsHoldText(engine) && theApp.m_arrImageFiles.empty()) return StandardAbort(theApp, page);
    page.SetStatus(app::kWritingStatus);
    const std::string rendering = folders.package + app::kRenderingFileName;
    page.SetStatus(app::kVerifyingStatus);
    if (WriteHtmlPreview(engine, rendering) != 1) return StandardAbort(theApp, page);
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

int AdvancedPreview(CVeskaroApp& theApp, PageCalls& page) {
    const std::string selectedFile = page.SelectedFile();
    if (!StartPreview(theApp, page, selectedFile)) return 0;
    // The status line keeps the template's text.
    page.AppendLog(app::kLogStarts);

    const std::string workFolder = theApp.GetTempWorkFolder();
    if (workFolder.empty()) return AdvancedAbort(theApp, page);
    std::string templatePackage;
    theApp.WriteTemplateDocx(templatePackage);
    const PreviewFolders folders = MakePreviewFolders(theApp, workFolder, selectedFile);

    page.Show(Page::IDC_PROGRESS, true);
    page.SetStatus(app::kAnalyzingFileStatus);
    // This mode goes on with whatever the extraction salvaged, unless the
    // package is too large for the disk.
    bool tooLargeForDisk = false;
    UnzipInputAndTemplate(selectedFile, templatePackage, folders.package, folders.templ, page.Hwnd(),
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
    engine.ScanTags();
    page.SetStatus(app::kPreparingStatus);
    engine.PruneTableTags();
    if (engine.MemoryBudgetExceeded()) {
        page.AppendLog(app::kTooLargeText);
        return AdvancedAbort(theApp, page);
    }
    // Neither text nor picture: nothing was recovered.
    if (theApp.m_arrImageFiles.empty() && !TagsHoldText(engine)) {
        if (engine.MemoryBudgetExceeded()) page.AppendLog(app::kTooLargeText);
        return AdvancedAbort(theApp, page);
    }
    page.SetStatus(app::kExtractingStatus);
    RebuildDocxFolder(engine, folders.package, folders.templ);
    if (engine.IsOpen()) engine.Close();
    if (engine.MemoryBudgetExceeded()) {
        page.AppendLog(app::kTooLargeText);
        return AdvancedAbort(theApp, page);
    }

    const std::string trialFolder = core::WithTrailingSlash(workFolder + app::kTrialFolderName);
    core::MakeDirectory(trialFolder);
    const std::string trialPackage = trialFolder + app::kTrialPackageName;
    page.SetStatus(app::kWritingStatus);
    page.SetStatus(app::kVerifyingStatus);
    const int packed = PackFolder(trialPackage, folders.templ);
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
int RunWorker(Page* dlg, Body body, int (*onFault)(CVeskaroApp&, PageCalls&)) {
    CVeskaroApp* theApp = GetVeskaroApp();
    if (!theApp || !dlg) return 0;
    PageCalls page(dlg);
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

int CKestrinFilePreviewDlg::StandardPreviewThread(CKestrinFilePreviewDlg* page) {
    return RunWorker(page, StandardPreview, [](CVeskaroApp& theApp, PageCalls& calls) {
        return StandardAbort(theApp, calls);
    });
}

int CKestrinFilePreviewDlg::AdvancedPreviewThread(CKestrinFilePreviewDlg* page) {
    return RunWorker(page, AdvancedPreview, AdvancedAbort);
}
