// The preview page's two workers: every change to the page is made through
// its adapter, PreviewPageCalls, on the UI thread by a synchronous call, so
// it is complete when the call returns.
#include "app/workers/PreviewWorkers.h"

#include <QByteArray>
#include <string>

#include "app/application/CVeskaroApp.h"
#include "app/workers/PreviewPageCalls.h"
#include "app/workers/RecoverySteps.h"
#include "app/workers/UnzipInputAndTemplate.h"
#include "app/texts/WorkerTexts.h"
#include "engine/document/CDocxParser.h"
#include "engine/rebuild/PartNames.h"
#include "platform/core/Paths.h"
#include "platform/ui/Thumbnail.h"

using namespace platform;

namespace {

using Page = PreviewPageCalls;

// The selected file, read on the UI thread.
std::string SelectedFile(const Page& page) {
    std::string path;
    page.Run([&] {
        if (CVeskaroApp* theApp = GetVeskaroApp()) path = theApp->m_strSelectedFile;
    });
    return path;
}

// The thumbnail step: the picture is decoded and framed here on the worker,
// then added to the page's list on the UI thread. Returns its label.
std::string AddThumbnail(const Page& page, const std::string& imagePath) {
    // A picture that would take more than the engine's memory budget once
    // decoded is not decoded.
    return page.AddThumbnail(ui::PackThumbnail(ui::MakeThumbnail(imagePath, nullptr, CDocxParser::kMaxMemoryBudget)));
}

// The steps every preview starts with. False after the notice when the
// selected file does not exist (nothing else is touched then).
bool StartPreview(CVeskaroApp& theApp, const Page& page, const std::string& selectedFile) {
    if (!core::PathExists(selectedFile)) {
        page.Notice(app::kInvalidFileText);
        theApp.m_bProcessRunning = 0;  // the page set it before starting this worker
        return false;
    }
    page.ShowStatus(true);
    page.ShowBusyButtons();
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
int StandardAbort(CVeskaroApp& theApp, const Page& page, const char* pageText = app::kAbortedPageText) {
    page.Engine().reset();
    page.SetStatus(app::kAbortedStatus);
    const std::string messagePage = theApp.WriteMessagePage(pageText);
    if (!messagePage.empty() && core::PathExists(messagePage)) page.OpenInPane(messagePage);
    page.ShowIdleButtons();
    page.ShowProgress(false);
    page.SetStatus(app::kAbortedStatus);
    return EndWorker(theApp, true, 0);
}

// Advanced preview's failure path.
int AdvancedAbort(CVeskaroApp& theApp, const Page& page) {
    page.Engine().reset();
    page.ShowIdleButtons();
    page.ShowProgress(false);
    page.SetStatus(app::kAbortedStatus);
    return EndWorker(theApp, true, 0);
}

int StandardPreview(CVeskaroApp& theApp, const Page& page) {
    const std::string selectedFile = SelectedFile(page);
    if (!StartPreview(theApp, page, selectedFile)) return 0;
    page.SetStatus(app::kRunningStatus);

    // Without a private work folder nothing can be extracted.
    const std::string workFolder = theApp.GetTempWorkFolder();
    if (workFolder.empty()) return StandardAbort(theApp, page);

    std::string busyPage;
    if (theApp.WriteBusyPage(busyPage) == 1 && core::PathExists(busyPage)) page.OpenInPane(busyPage);
    const InputFolders folders = MakeInputFolders(theApp, workFolder, selectedFile);

    page.ShowProgress(true);
    page.SetStatus(app::kAnalyzingFileStatus);
    bool tooLargeForDisk = false;
    PartDecoding documentPart = PartDecoding::Shifted;
    if (UnzipInputAndTemplate(selectedFile, folders.templatePackage, folders.package, folders.templ, page.Hwnd(),
                              &tooLargeForDisk, &documentPart) == 0) {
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
                AddThumbnail(page, theApp.m_arrImageFiles[static_cast<std::size_t>(i)]);
                page.SetProgressPos(i);
            }
        }
        page.SetStatus(app::kImagesDoneStatus);
        page.SetProgressPos(100);
    }

    CDocxParser& engine = NewEngine(page.Engine(), page.Hwnd());
    page.SetStatus(app::kScanningStatus);
    if (engine.OpenDocumentXml(DocumentPartPath(folders.package)) != 1)
        return StandardAbort(theApp, page);
    engine.SetPartDecoding(documentPart);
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
    page.Engine().reset();

    page.ShowIdleButtons();
    page.SetProgressPos(0);
    page.ShowProgress(false);
    return EndWorker(theApp, true, 1);
}

int AdvancedPreview(CVeskaroApp& theApp, const Page& page) {
    const std::string selectedFile = SelectedFile(page);
    if (!StartPreview(theApp, page, selectedFile)) return 0;
    // The status line keeps the template's text.
    page.AppendLog(app::kLogStarts);

    const std::string workFolder = theApp.GetTempWorkFolder();
    if (workFolder.empty()) return AdvancedAbort(theApp, page);
    const InputFolders folders = MakeInputFolders(theApp, workFolder, selectedFile);

    page.ShowProgress(true);
    page.SetStatus(app::kAnalyzingFileStatus);
    // This mode goes on with whatever the extraction salvaged, unless the
    // package is too large for the disk.
    bool tooLargeForDisk = false;
    PartDecoding documentPart = PartDecoding::Shifted;
    UnzipInputAndTemplate(selectedFile, folders.templatePackage, folders.package, folders.templ, page.Hwnd(),
                          &tooLargeForDisk, &documentPart);
    if (tooLargeForDisk) {
        page.AppendLog(app::kTooLargeForDiskText);
        return AdvancedAbort(theApp, page);
    }
    page.AppendLog(app::kLogRecoveringImages);

    if (!core::IsDirectory(folders.package)) {
        page.ShowStatus(false);
        page.ShowIdleButtons();
        page.AppendLog(app::kLogNoData);
        return EndWorker(theApp, true, 0);
    }

    theApp.m_arrImageFiles.clear();
    page.SetStatus(app::kExtractingImagesStatus);
    if (theApp.CollectImageFiles(folders.package) == 1) {
        const int n = static_cast<int>(theApp.m_arrImageFiles.size());
        if (n >= 1) {
            page.ShowProgress(true);
            page.SetProgressPos(0);
            page.SetProgressRange(0, n);
            // A Stop ends the loop before the next picture.
            for (int i = 0; i < n && theApp.m_bProcessRunning.load() != 0; ++i) {
                const std::string label = AddThumbnail(page, theApp.m_arrImageFiles[static_cast<std::size_t>(i)]);
                page.AppendLog(label + app::kLogImageSuffix);
                page.SetProgressPos(i);
            }
            page.SetProgressPos(n);
            page.SetStatus(app::kImagesDoneStatus);
            page.ShowProgress(false);
        }
    }

    CDocxParser& engine = NewEngine(page.Engine(), page.Hwnd());
    page.SetStatus(app::kScanningStatus);
    if (engine.OpenDocumentXml(DocumentPartPath(folders.package)) != 1) return AdvancedAbort(theApp, page);
    engine.SetPartDecoding(documentPart);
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
    page.Engine().reset();
    if (packed == 0) return AdvancedAbort(theApp, page);

    page.SetStatus(app::kCompletedStatus);
    page.AppendLog(app::kCompletedStatus);
    page.ShowIdleButtons();
    return EndWorker(theApp, true, 1);
}

// Runs a worker's body; nothing thrown inside (such as a failed allocation)
// leaves the thread: the page then ends as after a failure.
template <class Body>
int RunWorker(const Page& page, Body body, int (*onFault)(CVeskaroApp&, const Page&)) {
    CVeskaroApp* theApp = GetVeskaroApp();
    if (!theApp) return 0;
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

int RunStandardPreview(const PreviewPageCalls& page) {
    return RunWorker(page, StandardPreview, [](CVeskaroApp& theApp, const Page& calls) {
        return StandardAbort(theApp, calls);
    });
}

int RunAdvancedPreview(const PreviewPageCalls& page) {
    return RunWorker(page, AdvancedPreview, AdvancedAbort);
}
