#pragma once
// The application object: start-up, exit, and the state that pages, workers
// and the engine share.
#include <atomic>
#include <string>
#include <vector>

#include <QPointer>

#include "platform/ui/KitControls.h"
#include "platform/ui/WinApp.h"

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
    // The file-list page's list of paths (UI thread only); the guard turns
    // null when the list is destroyed.
    QPointer<platform::ui::ListCtrl> m_pFileListCtrl;
    int m_nFileMode = 0;
    int m_nRecoveryMode = 0;
    std::string m_strSelectedFile;
    std::vector<std::string> m_arrImageFiles;
    std::string m_strImageFolder;

    // ---- Work folder, embedded resources and file helpers ----------------
    // Folder paths end with "/". The work folder "sRecDocxTmp" lives in a
    // private per-user folder: <$XDG_CACHE_HOME or $HOME/.cache>/docx-recovery
    // (made 0700), else <TMPDIR or /tmp>/docx-recovery-<uid> (made 0700) when
    // no cache folder is usable. The cache folder must be this user's and
    // writable by no one else; any level below it that is a link, belongs to
    // someone else or is group/world-writable is refused.

    // The work folder path with a trailing "/", created 0700 when missing;
    // empty when no private folder can be had (callers then do nothing).
    std::string GetTempWorkFolder();
    // Deletes every file and sub-folder below folder (with or without a
    // trailing "/"), keeping the folder; never follows a link. What cannot be
    // deleted stays.
    void DeleteFolderContents(const std::string& folder);
    // Deletes the work folder with everything in it (never through a link).
    void DeleteTempFolder();
    // Write the busy page to "temp.mht" / the template package to
    // "Sample.docx" in the work folder: 1 and the path, or 0 and an empty
    // path (missing resource, file not created, any failed write or close;
    // a partly written file is removed).
    int WriteBusyPage(std::string& outPath);
    int WriteTemplateDocx(std::string& outPath);
    // Text after the last "/"; empty when there is none.
    std::string FileNameOfPath(const std::string& path);
    // Writes text (UTF-8) as UTF-16LE code units without byte-order mark to
    // "tmpWord.htm" in the work folder; its path, or empty on failure.
    std::string WriteMessagePage(const std::string& text);
    // Walk every folder below folder depth first in sorted order (links are
    // not followed) and act on each file with an image extension: append its
    // full path to m_arrImageFiles / copy it flat into m_strImageFolder
    // (a later file of the same name replaces an earlier one). 1 when the
    // walk completed (a missing folder included), 0 when an error broke it
    // or, for the copy, when a picture could not be copied.
    int CollectImageFiles(const std::string& folder);
    int CopyImageFiles(const std::string& sourceFolder);
    // ---- end of work folder, embedded resources and file helpers ----------

private:
    // Non-zero when the program refused to start; the process's exit status.
    int m_nStartFailure = 0;
};

// The one application object of the process (through the current-application
// accessor; null when none exists).
CVeskaroApp* GetVeskaroApp();
