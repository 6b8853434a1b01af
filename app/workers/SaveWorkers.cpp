// The save workers: one file or every file of the list, each input saved
// into a new output folder below the destination.
#include "app/workers/SaveWorkers.h"

#include "app/texts/AppTexts.h"
#include "app/pages/CKestrinSaveFilesDlg.h"
#include "app/application/CVeskaroApp.h"
#include "app/workfolder/ImageFiles.h"
#include "app/workers/OutputFolderName.h"
#include "app/workfolder/PackageFolder.h"
#include "app/workers/SaveNotice.h"
#include "app/texts/SaveTexts.h"
#include "app/workers/UnzipInputAndTemplate.h"
#include "engine/CDocxParser.h"
#include "engine/FolderPacking.h"
#include "engine/HtmlPreviewWriter.h"
#include "engine/PackageRebuild.h"
#include "engine/PartNames.h"
#include "engine/RecoveredText.h"
#include "platform/core/Paths.h"
#include "platform/ui/MessageBox.h"

using namespace platform;
namespace texts = app::save;

namespace {

// Set by a per-file save whose package was too large for the free disk
// space; read by the worker that called it.
thread_local bool t_tooLargeForDisk = false;

// The work-folder paths of one per-file save.
struct PreparedFile {
    std::string name;            // the input's file name
    std::string packageFolder;   // the damaged package extracted, ending in "/"
    std::string templateFolder;  // the template package extracted, ending in "/"
    bool hasPictures = false;    // the package holds an image file
};

// The preparation that both per-file saves share: extraction of the input
// and the template package, the image copy when the box is ticked, and the
// engine with the document part open (in page->m_pEngine). 1 when the
// engine is open; 0 when the file cannot be recovered (the work folder is
// refused, an extraction failed, the package folder is missing after the
// extraction, the image folder cannot be made, a picture cannot be copied or
// the document part cannot be opened), with no engine left.
int PrepareFileSave(CKestrinSaveFilesDlg* page, const std::string& inputPath, const std::string& outputFolder,
                    PreparedFile& file) {
    CVeskaroApp* theApp = GetVeskaroApp();
    if (!theApp) return 0;
    const std::string workFolder = theApp->GetTempWorkFolder();
    if (workFolder.empty()) return 0;
    file.name = theApp->FileNameOfPath(inputPath);
    file.packageFolder = app::MakePackageFolder(workFolder, file.name);
    file.templateFolder = workFolder + texts::kTemplateFolderName + "/";
    core::MakeDirectory(file.templateFolder);
    std::string templatePath;
    theApp->WriteTemplateDocx(templatePath);
    // A failed extraction (a write that failed, such as on a full disk)
    // leaves parts cut short: no recovery.
    if (UnzipInputAndTemplate(inputPath, templatePath, file.packageFolder, file.templateFolder,
                              page->GetSafeHwnd(), &t_tooLargeForDisk) != 1)
        return 0;
    if (!core::IsDirectory(file.packageFolder)) return 0;
    file.hasPictures = app::HoldsImageFiles(file.packageFolder);

    if (page->IsSaveImagesTicked()) {
        page->SetStatusText(texts::kSavingImagesStatus);
        const std::string imageFolder = outputFolder + texts::kImagesFolderName;
        if (!core::MakeDirectory(imageFolder)) return 0;
        theApp->m_strImageFolder = imageFolder;
        if (theApp->CopyImageFiles(core::WithoutTrailingSlash(file.packageFolder)) != 1) return 0;
    }

    page->m_pEngine.reset();
    page->m_pEngine = std::make_unique<CDocxParser>();
    page->m_pEngine->m_hNotifyWnd = page->GetSafeHwnd();
    if (page->m_pEngine->OpenDocumentXml(DocumentPartPath(file.packageFolder)) != 1) {
        page->m_pEngine.reset();
        return 0;
    }
    return 1;
}

// Set by a per-file save that failed because the document outgrew the
// engine's memory budget; read by the worker that called it.
thread_local bool t_tooLarge = false;

// Marks the save as failed for want of memory when the engine says so.
bool TooLarge(const CDocxParser& engine) {
    if (engine.MemoryBudgetExceeded()) t_tooLarge = true;
    return t_tooLarge;
}

// Why the last per-file save was not recovered, when it was too large.
const char* TooLargeText() { return t_tooLargeForDisk ? texts::kTooLargeForDiskText : texts::kTooLargeText; }
const char* TooLargeReason() { return t_tooLargeForDisk ? texts::kTooLargeForDiskReason : texts::kTooLargeReason; }

int SaveByMode(CKestrinSaveFilesDlg* page, int recoveryMode, const std::string& inputPath,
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

void Notice(CKestrinSaveFilesDlg* page, const std::string& text) {
    ui::KitMessageBox(page->GetSafeHwnd(), text, app::kAppCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
}

}  // namespace

int SaveStandard(CKestrinSaveFilesDlg* page, std::string inputPath, std::string outputFolder) {
    PreparedFile file;
    if (PrepareFileSave(page, inputPath, outputFolder, file) != 1) {
        page->SetStatusText(texts::kSaveAbortedText);
        return 0;
    }
    CDocxParser& engine = *page->m_pEngine;
    page->SetStatusText(texts::kScanningStatus);
    const int scanned = engine.ScanTags();
    page->SetStatusText(texts::kAnalyzingStatus);
    if (scanned == 1) {
        page->SetStatusText(texts::kPreparingStatus);
        engine.PruneTableTags();
        page->SetStatusText(texts::kExtractingStatus);
        engine.ExtractRuns();
    }
    page->SetStatusText(texts::kWritingStatus);
    page->SetStatusText(texts::kVerifyingStatus);
    page->SetStatusText(texts::kCreatingOutputStatus);
    // A page that could not be written whole is not left behind. A file
    // that gave neither text nor picture is not recovered: no empty page.
    const bool tooLarge = TooLarge(engine);
    const bool anything = RunsHoldText(engine) || file.hasPictures;
    const int written =
        tooLarge || !anything ? 0 : WriteHtmlPreview(engine, outputFolder + texts::kRenderingFileName);
    if (!tooLarge && anything && written != 1) core::RemoveFile(outputFolder + texts::kRenderingFileName);
    if (!anything) page->SetStatusText(texts::kSaveAbortedText);
    engine.ReleaseBuffers();
    if (engine.IsOpen()) engine.Close();
    if (CVeskaroApp* theApp = GetVeskaroApp()) theApp->DeleteTempFolder();
    page->m_pEngine.reset();
    return written == 1 ? 1 : 0;
}

int SaveAdvanced(CKestrinSaveFilesDlg* page, std::string inputPath, std::string outputFolder) {
    PreparedFile file;
    if (PrepareFileSave(page, inputPath, outputFolder, file) != 1) return 0;
    CDocxParser& engine = *page->m_pEngine;
    page->SetStatusText(texts::kScanningStatus);
    engine.ScanTags();
    page->SetStatusText(texts::kAnalyzingStatus);
    page->SetStatusText(texts::kPreparingStatus);
    engine.PruneTableTags();
    // A file that gave neither text nor picture is not recovered: no
    // package with an empty body.
    const bool recoverable = !TooLarge(engine) && (file.hasPictures || TagsHoldText(engine));
    int rebuilt = recoverable ? RebuildDocxFolder(engine, file.packageFolder, file.templateFolder) : 0;
    if (TooLarge(engine)) rebuilt = 0;  // the rebuild's own arrays outgrew the budget
    page->SetStatusText(texts::kExtractingStatus);
    if (engine.IsOpen()) engine.Close();
    page->SetStatusText(texts::kWritingStatus);
    // An empty name would make the package's path the output folder itself;
    // a failed rebuild (too large, or a document that could not be written
    // whole) leaves nothing worth packing.
    const bool packable = !file.name.empty() && rebuilt == 1;
    const int packed = packable ? PackFolder(outputFolder + file.name, file.templateFolder) : 0;
    // Nor is a package that could not be written whole.
    if (packable && packed != 1) core::RemoveFile(outputFolder + file.name);
    page->SetStatusText(texts::kVerifyingStatus);
    page->SetStatusText(texts::kCreatingOutputStatus);
    if (CVeskaroApp* theApp = GetVeskaroApp()) theApp->DeleteTempFolder();
    page->m_pEngine.reset();
    // A package without the recovered document (its rebuild failed) is no
    // recovery either.
    return rebuilt == 1 && packed == 1 ? 1 : 0;
}

int CKestrinSaveFilesDlg::SaveSingleFileThread(CKestrinSaveFilesDlg* page) {
    int result = 0;
    t_tooLarge = false;
    t_tooLargeForDisk = false;
    std::string outputFolder;
    try {
        const SaveInputs inputs = page->ReadSaveInputs(false);
        outputFolder = MakeOutputFolder(inputs.destination, inputs.selectedFile, app::StampForm::SingleFile);
        if (!outputFolder.empty()) {
            const std::string fileText = FileText(inputs.selectedFile);
            page->EnterSavingState(&fileText);
            result = SaveByMode(page, inputs.recoveryMode, inputs.selectedFile, outputFolder);
        }
    } catch (...) {
        page->m_pEngine.reset();
        result = 0;
    }
    if (result == 0) {
        DiscardOutputFolder(outputFolder);
        const char* text = t_tooLarge || t_tooLargeForDisk ? TooLargeText() : texts::kSaveAbortedText;
        page->LeaveSavingState(text, /*resetProgress=*/true);
        ClearRunningFlag();
        Notice(page, text);
        return 0;
    }
    page->LeaveSavingState(texts::kSaveCompletedStatus, /*resetProgress=*/false);
    ClearRunningFlag();
    Notice(page, texts::kSingleSaveDoneText);
    return 1;
}

int CKestrinSaveFilesDlg::SaveMultipleFilesThread(CKestrinSaveFilesDlg* page) {
    int recovered = 0;
    std::vector<std::string> notRecovered;
    // A copy, not a pointer: the inputs are gone by the time the catch block reads it.
    std::string current;
    std::string outputFolder;
    try {
        const SaveInputs inputs = page->ReadSaveInputs(true);
        page->EnterSavingState(nullptr);
        CVeskaroApp* theApp = GetVeskaroApp();
        for (const std::string& inputPath : inputs.listPaths) {
            if (!theApp || theApp->m_bProcessRunning.load() == 0) break;
            current = inputPath;
            page->SetFileText(FileText(inputPath));
            outputFolder = MakeOutputFolder(inputs.destination, inputPath, app::StampForm::MultipleFiles);
            const int result =
                outputFolder.empty() ? 0 : SaveByMode(page, inputs.recoveryMode, inputPath, outputFolder);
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
        page->m_pEngine.reset();
        DiscardOutputFolder(outputFolder);
        if (!current.empty()) notRecovered.push_back(current);
    }
    page->LeaveSavingState(texts::MultipleFilesStatus(recovered), /*resetProgress=*/recovered == 0);
    ClearRunningFlag();
    Notice(page, texts::MultipleFilesNotice(recovered, notRecovered));
    return 1;
}
