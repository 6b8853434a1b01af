#pragma once
// The application object: start-up, exit, and the state that pages, workers
// and the engine share.
#include <atomic>
#include <string>
#include <vector>

#include "platform/ui/WinApp.h"

namespace platform::ui {
class ListCtrl;
}

constexpr int FILE_MODE_SINGLE = 1;
constexpr int FILE_MODE_MULTIPLE = 2;
constexpr int RECOVERY_STANDARD = 1;
constexpr int RECOVERY_ADVANCED = 2;

class CVeskaroApp : public platform::ui::CWinApp {
public:
    CVeskaroApp();
    ~CVeskaroApp() override;

    int InitInstance() override;
    int ExitInstance() override;
    // Runs the About box modally (UI thread).
    void ShowAboutBox();

    // 1 while a preview or save worker runs; 0 asks it to stop.
    std::atomic<int> m_bProcessRunning{0};
    platform::ui::ListCtrl* m_pFileListCtrl = nullptr;
    int m_nFileMode = 0;
    int m_nRecoveryMode = 0;
    std::string m_strSelectedFile;
    std::vector<std::string> m_arrImageFiles;
    std::string m_strImageFolder;

    // ---- BEGIN temporary work-folder stand-ins (feature/pages) ----
    // Replaced by the work-folder helpers when they land: delete this block
    // and app/TemporaryWorkFolderStub.cpp then.
    std::string GetTempWorkFolder();
    void DeleteTempFolder();
    // ---- END temporary work-folder stand-ins ----
};

// The one application object of the process (through the current-application
// accessor; null when none exists).
CVeskaroApp* GetVeskaroApp();
