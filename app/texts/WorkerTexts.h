#pragma once
// Status texts, log lines and notices that the recovery workers (preview
// and save) show, and the names they make in the work folder.
namespace app {

inline constexpr const char* kInvalidFileText = "Selected file is not valid.Please select another file to recover.";
inline constexpr const char* kRunningStatus = "Please wait while process is running....";
inline constexpr const char* kAnalyzingFileStatus = "Analyzing corrupt file....";
inline constexpr const char* kExtractingImagesStatus = "Please wait while images are extracting..";
inline constexpr const char* kImagesDoneStatus = "Image extraction done..";
inline constexpr const char* kScanningStatus = "Scanning....(1/6)";
inline constexpr const char* kAnalyzingStatus = "Analyzing....(2/6)";
inline constexpr const char* kPreparingStatus = "Preparing....(3/6)";
inline constexpr const char* kExtractingStatus = "Extracting....(4/6)";
inline constexpr const char* kWritingStatus = "Writing data ....(5/6)";
inline constexpr const char* kVerifyingStatus = "Verifying data ....(6/6)";
inline constexpr const char* kCompletedStatus = "Repairing process completed successfully.";
inline constexpr const char* kAbortedStatus = "Repairing process aborted.";
inline constexpr const char* kAbortedPageText =
    "Repairing process aborted, please again start recovery process to recover data.";
// A document whose token or run list would outgrow the engine's memory
// budget (or whose part is beyond its 32-bit offsets) is not recovered;
// these say why.
inline constexpr const char* kTooLargeText =
    "The document could not be recovered: it is too large for the memory available.";
inline constexpr const char* kTooLargeReason = "too large for the memory available";
// A package whose extraction would leave the work folder's disk with less
// free space than the extractor's margin is not recovered either.
inline constexpr const char* kTooLargeForDiskText =
    "The document could not be recovered: it is too large for the free disk space.";
inline constexpr const char* kTooLargeForDiskReason = "too large for the free disk space";

// The Advanced preview's log lines.
inline constexpr const char* kLogStarts = "Recovery process starts...";
inline constexpr const char* kLogRecoveringImages = "Recovering images from file...";
inline constexpr const char* kLogImageSuffix = " recovered...";
inline constexpr const char* kLogNoData = "No data to recover,please select standard mode to recover the data.";

// Names inside the work folder (and an output folder) that the workers make.
inline constexpr char kTemplateFolderName[] = "Sample docx";
inline constexpr char kRenderingFileName[] = "output.html";
inline constexpr char kTrialFolderName[] = "Rec_Docx";
inline constexpr char kTrialPackageName[] = "RepFile.docx";

}  // namespace app
