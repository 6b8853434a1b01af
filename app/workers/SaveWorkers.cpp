// The save workers: one file or every file of the list, each input saved
// into a new output folder below the destination.
#include "app/workers/SaveWorkers.h"

#include "app/application/CVeskaroApp.h"
#include "app/workfolder/ImageFiles.h"
#include "app/workers/OutputFolderName.h"
#include "app/workers/RecoverySteps.h"
#include "app/workers/SavePageCalls.h"
#include "app/workers/SaveNotice.h"
#include "app/texts/SaveTexts.h"
#include "app/workers/UnzipInputAndTemplate.h"
#include "engine/document/CDocxParser.h"
#include "engine/rebuild/PartNames.h"
#include "platform/core/Paths.h"

using namespace platform;
namespace texts = app::save;

namespace {

// Set by a per-file save that failed because the document outgrew the
// engine's memory budget, or because its package was too large for the
// free disk space; read by the worker that called it.
thread_local bool t_tooLarge = false;
thread_local bool t_tooLargeForDisk = false;

// The work-folder paths of one per-file save.
struct PreparedFile {
    InputFolders folders;      // the input's name, its extracted package and template
    bool hasPictures = false;  // the package holds an image file
};

// The preparation that both per-file saves share: extraction of the input
// and the template package, the image copy when the box is ticked, and the
// engine with the document part open (in the page's engine slot). 1 when the
// engine is open; 0 when the file cannot be recovered (the work folder is
// refused, an extraction failed, the package folder is missing after the
// extraction, the image folder cannot be made, a picture cannot be copied or
// the document part cannot be opened), with no engine left.
int PrepareFileSave(const SavePageCalls& calls, const std::string& inputPath,
                    const std::string& outputFolder, PreparedFile& file) {
    CVeskaroApp* theApp = GetVeskaroApp();
    if (!theApp) return 0;
    const std::string workFolder = theApp->GetTempWorkFolder();
    if (workFolder.empty()) return 0;
    file.folders = MakeInputFolders(*theApp, workFolder, inputPath);
    // A failed extraction (a write that failed, such as on a full disk)
    // leaves parts cut short: no recovery.
    PartDecoding documentPart = PartDecoding::Shifted;
    if (UnzipInputAndTemplate(inputPath, file.folders.templatePackage, file.folders.package, file.folders.templ,
                              calls.Hwnd(), &t_tooLargeForDisk, &documentPart) != 1)
        return 0;
    if (!core::IsDirectory(file.folders.package)) return 0;
    file.hasPictures = app::HoldsImageFiles(file.folders.package);

    if (calls.IsSaveImagesTicked()) {
        calls.SetStatusText(texts::kSavingImagesStatus);
        const std::string imageFolder = outputFolder + texts::kImagesFolderName;
        if (!core::MakeDirectory(imageFolder)) return 0;
        theApp->m_strImageFolder = imageFolder;
        if (theApp->CopyImageFiles(core::WithoutTrailingSlash(file.folders.package)) != 1) return 0;
    }

    CDocxParser& engine = NewEngine(calls.Engine(), calls.Hwnd());
    if (engine.OpenDocumentXml(DocumentPartPath(file.folders.package)) != 1) {
        calls.Engine().reset();
        return 0;
    }
    engine.SetPartDecoding(documentPart);
    return 1;
}

// Why the last per-file save was not recovered, when it was too large.
const char* TooLargeText() { return t_tooLargeForDisk ? texts::kTooLargeForDiskText : texts::kTooLargeText; }
const char* TooLargeReason() { return t_tooLargeForDisk ? texts::kTooLargeForDiskReason : texts::kTooLargeReason; }

int SaveByMode(const SavePageCalls& page, int recoveryMode, const std::string& inputPath,
               const std::string& outputFolder) {
    t_tooLarge = false;
    t_tooLargeForDisk = false;
    if (recoveryMode == RECOVERY_STANDARD) return SaveStandard(page, inputPath, outputFolder);
    if (recoveryMode == RECOVERY_ADVANCED) return SaveAdvanced(page, inputPath, outputFolder);
    return 0;
}

std::string FileText(const std::string& inputPath) {
    return texts::kFileTextPrefix + inputPath + texts::kFileTextSuffix;
}

// A new output folder for one input ("" when none could be made).
std::string MakeOutputFolder(const std::string& destination, const std::string& inputPath, app::StampForm form) {
    CVeskaroApp* theApp = GetVeskaroApp();
    const std::string name = theApp ? theApp->FileNameOfPath(inputPath) : std::string();
    return app::CreateOutputFolder(app::OutputFolderPath(destination, name, app::FormatStamp(app::StampTime(), form)));
}

// A file that was not recovered leaves no output folder (with the pictures
// it may have got) behind: the folder is new and this save's alone.
void DiscardOutputFolder(const std::string& outputFolder) {
    if (!outputFolder.empty()) core::RemoveTree(core::WithoutTrailingSlash(outputFolder));
}

void ClearRunningFlag() {
    if (CVeskaroApp* theApp = GetVeskaroApp()) theApp->m_bProcessRunning = 0;
}

}  // namespace

int SaveStandard(const SavePageCalls& calls, std::string inputPath, std::string outputFolder) {
    PreparedFile file;
    if (PrepareFileSave(calls, inputPath, outputFolder, file) != 1) {
        calls.SetStatusText(texts::kSaveAbortedText);
        return 0;
    }
    CDocxParser& engine = *calls.Engine();
    // The save shows "Scanning" before the scan and "Analyzing" after it.
    calls.SetStatusText(texts::kScanningStatus);
    const StepResult found = ExtractText(engine, file.hasPictures, calls.Status(), texts::kAnalyzingStatus);
    calls.SetStatusText(texts::kWritingStatus);
    calls.SetStatusText(texts::kVerifyingStatus);
    calls.SetStatusText(texts::kCreatingOutputStatus);
    // A page that could not be written whole is not left behind. A file
    // that gave neither text nor picture is not recovered: no empty page.
    if (found.tooLarge) t_tooLarge = true;
    const int written = found.Recovered() ? WriteRendering(engine, outputFolder + texts::kRenderingFileName) : 0;
    if (!found.found) calls.SetStatusText(texts::kSaveAbortedText);
    engine.ReleaseBuffers();
    if (engine.IsOpen()) engine.Close();
    if (CVeskaroApp* theApp = GetVeskaroApp()) theApp->DeleteTempFolder();
    calls.Engine().reset();
    return written;
}

int SaveAdvanced(const SavePageCalls& calls, std::string inputPath, std::string outputFolder) {
    PreparedFile file;
    if (PrepareFileSave(calls, inputPath, outputFolder, file) != 1) return 0;
    CDocxParser& engine = *calls.Engine();
    calls.SetStatusText(texts::kScanningStatus);
    // A file that gave neither text nor picture is not recovered: no
    // package with an empty body; nor is one whose rebuild failed (too
    // large, or a document that could not be written whole).
    int rebuilt = 0;
    const StepResult found = RebuildDocument(engine, file.hasPictures, file.folders, calls.Status(),
                                             texts::kAnalyzingStatus, /*beforeRebuild=*/nullptr, &rebuilt);
    if (found.tooLarge) {
        t_tooLarge = true;
        rebuilt = 0;
    }
    calls.SetStatusText(texts::kExtractingStatus);
    if (engine.IsOpen()) engine.Close();
    calls.SetStatusText(texts::kWritingStatus);
    // An empty name would make the package's path the output folder itself.
    const bool packable = !file.folders.name.empty() && rebuilt == 1;
    const int packed = packable ? WritePackage(outputFolder + file.folders.name, file.folders.templ) : 0;
    calls.SetStatusText(texts::kVerifyingStatus);
    calls.SetStatusText(texts::kCreatingOutputStatus);
    if (CVeskaroApp* theApp = GetVeskaroApp()) theApp->DeleteTempFolder();
    calls.Engine().reset();
    // Only a rebuilt document is packed: a package without the recovered
    // document (its rebuild failed) is no recovery either.
    return packed;
}

int RunSaveSingleFile(const SavePageCalls& calls) {
    int result = 0;
    t_tooLarge = false;
    t_tooLargeForDisk = false;
    std::string outputFolder;
    try {
        const SaveInputs inputs = calls.ReadSaveInputs(false);
        outputFolder = MakeOutputFolder(inputs.destination, inputs.selectedFile, app::StampForm::SingleFile);
        if (!outputFolder.empty()) {
            const std::string fileText = FileText(inputs.selectedFile);
            calls.EnterSavingState(&fileText);
            result = SaveByMode(calls, inputs.recoveryMode, inputs.selectedFile, outputFolder);
        }
    } catch (...) {
        calls.Engine().reset();
        result = 0;
    }
    if (result == 0) {
        DiscardOutputFolder(outputFolder);
        const char* text = t_tooLarge || t_tooLargeForDisk ? TooLargeText() : texts::kSaveAbortedText;
        calls.LeaveSavingState(text, /*resetProgress=*/true);
        ClearRunningFlag();
        calls.Notice(text);
        return 0;
    }
    calls.LeaveSavingState(texts::kSaveCompletedStatus, /*resetProgress=*/false);
    ClearRunningFlag();
    calls.Notice(texts::kSingleSaveDoneText);
    return 1;
}

int RunSaveMultipleFiles(const SavePageCalls& calls) {
    int recovered = 0;
    std::vector<std::string> notRecovered;
    // A copy, not a pointer: the inputs are gone by the time the catch block reads it.
    std::string current;
    std::string outputFolder;
    try {
        const SaveInputs inputs = calls.ReadSaveInputs(true);
        calls.EnterSavingState(nullptr);
        CVeskaroApp* theApp = GetVeskaroApp();
        for (const std::string& inputPath : inputs.listPaths) {
            if (!theApp || theApp->m_bProcessRunning.load() == 0) break;
            current = inputPath;
            calls.SetFileText(FileText(inputPath));
            outputFolder = MakeOutputFolder(inputs.destination, inputPath, app::StampForm::MultipleFiles);
            const int result =
                outputFolder.empty() ? 0 : SaveByMode(calls, inputs.recoveryMode, inputPath, outputFolder);
            if (result == 0) {
                DiscardOutputFolder(outputFolder);
                notRecovered.push_back(t_tooLarge || t_tooLargeForDisk ? inputPath + ": " + TooLargeReason()
                                                                       : inputPath);
            } else {
                ++recovered;
            }
            current.clear();
            outputFolder.clear();
        }
    } catch (...) {
        calls.Engine().reset();
        DiscardOutputFolder(outputFolder);
        if (!current.empty()) notRecovered.push_back(current);
    }
    calls.LeaveSavingState(texts::MultipleFilesStatus(recovered), /*resetProgress=*/recovered == 0);
    ClearRunningFlag();
    calls.Notice(texts::MultipleFilesNotice(recovered, notRecovered));
    return 1;
}
