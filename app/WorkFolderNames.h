#pragma once
// Names inside the work folder and the embedded resources written there.
namespace app {

inline constexpr char kWorkFolderName[] = "sRecDocxTmp";
inline constexpr char kBusyPageFileName[] = "temp.mht";
inline constexpr char kTemplateFileName[] = "Sample.docx";
inline constexpr char kMessagePageFileName[] = "tmpWord.htm";

inline constexpr char kBusyPageResource[] = ":/busy/temp.mht";
inline constexpr char kTemplateResource[] = ":/template/Sample.docx";

}  // namespace app
