#pragma once
// Names inside the work folder and the embedded resources written there.
namespace app {

// The program's own folder in the user's cache folder, which holds the work folder.
inline constexpr char kProgramCacheFolderName[] = "docx-recovery";
inline constexpr char kWorkFolderName[] = "sRecDocxTmp";
inline constexpr char kBusyPageFileName[] = "temp.mht";
inline constexpr char kTemplateFileName[] = "Sample.docx";
inline constexpr char kMessagePageFileName[] = "tmpWord.htm";
// Holds the extracted damaged packages, each in a folder named like its
// input, apart from the names above.
inline constexpr char kPackagesFolderName[] = "Input";

inline constexpr char kBusyPageResource[] = ":/busy/temp.mht";
inline constexpr char kTemplateResource[] = ":/template/Sample.docx";

}  // namespace app
