/*
 * Provides the recovery steps that the save workers and the previews share. MakeInputFolders
 * builds the folder paths for one input, NewEngine puts a fresh engine into the page's slot, and
 * ExtractText or RebuildDocument then runs the engine's steps and reports them in a StepResult.
 * The caller must open the engine's document part in between. The memory budget is read again
 * after each costly stage, because any of them can exceed it. The two writers delete their output
 * unless it was written whole.
 */
#include "app/workers/RecoverySteps.h"

#include "app/application/CVeskaroApp.h"
#include "app/texts/WorkerTexts.h"
#include "app/workfolder/PackageFolder.h"
#include "engine/document/CDocxParser.h"
#include "engine/document/HtmlPreviewWriter.h"
#include "engine/rebuild/FolderPacking.h"
#include "engine/rebuild/PackageRebuild.h"
#include "engine/rebuild/RecoveredText.h"
#include "platform/core/Paths.h"

using namespace platform;

InputFolders MakeInputFolders(CVeskaroApp& theApp, const std::string& workFolder, const std::string& inputPath) {
    InputFolders folders;
    folders.name = theApp.FileNameOfPath(inputPath);
    folders.package = app::MakePackageFolder(workFolder, folders.name);
    // The template folder is the work folder plus kTemplateFolderName, with a trailing slash added
    // so that part names can be appended directly.
    folders.templ = core::WithTrailingSlash(workFolder + app::kTemplateFolderName);
    core::MakeDirectory(folders.templ);
    theApp.WriteTemplateDocx(folders.templatePackage);  // a failure shows in the template's extraction
    return folders;
}

CDocxParser& NewEngine(OwnedEngine& slot, core::HWND notify) {
    // The first reset deletes any leftover engine before the new one is allocated, so the two
    // never use memory at the same time.
    slot.reset();
    slot.reset(new CDocxParser);
    slot->m_hNotifyWnd = notify;
    return *slot;
}

namespace {

// The tag scan; afterScan, when given, is shown once it has ended.
int ScanTags(CDocxParser& engine, const StepStatus& status, const char* afterScan) {
    const int scanned = engine.ScanTags();
    if (afterScan) status(afterScan);
    return scanned;
}

}  // namespace

StepResult ExtractText(CDocxParser& engine, bool hasPictures, const StepStatus& status, const char* afterScan) {
    // When the scan returns anything other than 1, pruning and extraction are skipped, but the
    // budget and text tests below still run on whatever the scan left.
    if (ScanTags(engine, status, afterScan) == 1) {
        status(app::kPreparingStatus);
        engine.PruneTableTags();
        status(app::kExtractingStatus);
        engine.ExtractRuns();
    }
    StepResult result;
    // The budget is read once, after the last step that ran.
    result.tooLarge = engine.MemoryBudgetExceeded();
    // A package with a picture counts as found without RunsHoldText being called.
    result.found = hasPictures || RunsHoldText(engine);
    return result;
}

StepResult RebuildDocument(CDocxParser& engine, bool hasPictures, const InputFolders& folders,
                           const StepStatus& status, const char* afterScan, const char* beforeRebuild,
                           int* rebuilt) {
    *rebuilt = 0;
    ScanTags(engine, status, afterScan);  // its result is not needed: the pruning works on what it found
    status(app::kPreparingStatus);
    engine.PruneTableTags();
    StepResult result;
    result.tooLarge = engine.MemoryBudgetExceeded();
    if (result.tooLarge) return result;
    // Measuring the text may itself find the tags too large for the budget.
    result.found = hasPictures || TagsHoldText(engine);
    result.tooLarge = engine.MemoryBudgetExceeded();
    // Either an exceeded budget or nothing found stops here, before the rebuild, so *rebuilt keeps
    // its 0.
    if (!result.Recovered()) return result;
    if (beforeRebuild) status(beforeRebuild);
    *rebuilt = RebuildDocxFolder(engine, folders.package, folders.templ);
    // found is not changed here, so a rebuild that exceeds the budget still reports what was
    // found.
    result.tooLarge = engine.MemoryBudgetExceeded();  // the rebuild's own arrays outgrew it
    return result;
}

int WriteRendering(const CDocxParser& engine, const std::string& path) {
    // Any result other than 1 counts as a failure, and the partial page is deleted.
    if (WriteHtmlPreview(engine, path) == 1) return 1;
    core::RemoveFile(path);
    return 0;
}

int WritePackage(const std::string& path, const std::string& templateFolder) {
    // The packing works the same way as the rendering: anything other than 1 deletes the partial
    // package.
    if (PackFolder(path, templateFolder) == 1) return 1;
    core::RemoveFile(path);
    return 0;
}
