#pragma once
// Texts and names the application shows or uses in several places.

namespace app {

inline constexpr const char* kAppCaption = "Vantrel Zuri Ririda v20.0";
// Kept for parity with the settings location of the original platform;
// nothing is ever read from or written under it.
inline constexpr const char* kRegistryKeyName = "VantrelVodiVodIdovv20.0";
inline constexpr const char* kAlreadyRunningText = "Another instance of application is already running";
inline constexpr const char* kCloseQuestion = "Do you want to close the application?";

}  // namespace app
