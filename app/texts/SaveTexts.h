#pragma once
// Texts of the save page and its workers (a namespace of their own, so
// that they never clash with the preview workers' names).
#include "app/texts/WorkerTexts.h"

namespace app::save {

inline constexpr const char* kInvalidDestinationText = "Please select valid destination folder path to save files.";
inline constexpr const char* kBrowseTitle = "Select path to save repaired file(s)";
inline constexpr const char* kSaveTooltip = "Click save button to save the repaired file.";

inline constexpr const char* kSavingImagesStatus = "Saving images....";
// The step texts that the preview workers show too.
using app::kScanningStatus;
using app::kAnalyzingStatus;
using app::kPreparingStatus;
using app::kExtractingStatus;
using app::kWritingStatus;
using app::kVerifyingStatus;
inline constexpr const char* kCreatingOutputStatus = "Creating output file..";
inline constexpr const char* kSaveAbortedText = app::kAbortedStatus;
using app::kTooLargeText;
using app::kTooLargeReason;
using app::kTooLargeForDiskText;
using app::kTooLargeForDiskReason;
inline constexpr const char* kSaveCompletedStatus = "Repairing process completed successfully...";
inline constexpr const char* kSingleSaveDoneText = "Recovery for selected file(s) has been completed successfully.";
inline constexpr const char* kMultipleSaveDoneText =
    "Recovery for selected Docx file(s) has been completed successfully.";
// The multiple-files notice's headline when no file at all was recovered.
inline constexpr const char* kMultipleSaveFailedText =
    "Repairing process aborted. None of the selected Docx file(s) could be recovered.";
// Added to the multiple-files notice, followed by one path a line, when
// some files could not be recovered; a long list ends with
// "... and " + the number of paths not listed + " more file(s)."
inline constexpr const char* kNotRecoveredHeading = "These file(s) could not be recovered:";
inline constexpr const char* kMorePathsPrefix = "... and ";
inline constexpr const char* kMorePathsSuffix = " more file(s).";

// "Please wait while " + path + " is processing...."
inline constexpr const char* kFileTextPrefix = "Please wait while ";
inline constexpr const char* kFileTextSuffix = " is processing....";

// Names in an output folder.
using app::kRenderingFileName;
inline constexpr char kImagesFolderName[] = "Images";
using app::kTemplateFolderName;

}  // namespace app::save
