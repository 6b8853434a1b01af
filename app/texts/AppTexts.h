#pragma once
// Texts and names the application shows or uses in several places.

namespace app {

inline constexpr const char* kAppCaption = "Vantrel Zuri Ririda v20.0";
// Kept for parity with the settings location of the original platform;
// nothing is ever read from or written under it.
inline constexpr const char* kRegistryKeyName = "VantrelVodiVodIdovv20.0";
inline constexpr const char* kAlreadyRunningText = "Another instance of application is already running";
inline constexpr const char* kNoInstanceLockText =
    "The application cannot start: it could not make sure that no other instance of it is running.";
inline constexpr const char* kCloseQuestion = "Do you want to close the application?";
inline constexpr const char* kBusyText = "Please wait while process is running.";
inline constexpr const char* kStopQuestion = "Do you want to stop the running process?";
inline constexpr const char* kInvalidPathText = "Please select valid file path to continue the recovery process.";

// The online help page that the Help menu's "Help" opens, and the About
// box's maker lines (our own neutral example addresses).
inline constexpr const char* kHelpAddress = "https://www.example.com/docx-recovery/help/";
inline constexpr const char* kRightsLine = "\u00a9 example.com. All rights reserved.";

}  // namespace app
