#pragma once
// The save page: the destination folder, "Save recovered images", Save and
// Stop, and the progress of the running save. Save starts one worker (one
// file or every file of the list) that makes an output folder per input
// below the destination and reports through the page.
#include <atomic>
#include <string>
#include <vector>

#include "app/pages/CWizardPage.h"
#include "app/workers/DeleteEngine.h"
#include "platform/core/Messages.h"

class CKestrinSaveFilesDlg : public CWizardPage {
    Q_OBJECT
public:
    enum { IDD = 129 };
    // Control ids.
    enum : int {
        IDC_SAVE = 1000,
        IDC_BROWSE = 1001,
        IDC_DESTINATION = 1003,
        IDC_HELP = 1004,
        IDC_MINIMIZE = 1005,
        IDC_CLOSE_ICON = 1007,
        IDC_BACK = 1010,
        IDC_SAVE_IMAGES = 1011,
        IDC_PROGRESS2 = 1012,
        IDC_FILE_TEXT = 1013,
        IDC_SPARE = 1014,
        IDC_PROGRESS = 1027,
        IDC_HOME = 1031,
        IDC_STATUS = 1032,
        IDC_STOP = 1033,
    };

    explicit CKestrinSaveFilesDlg(CWizardPage* parent);
    // Waits for a worker that is still running (it uses the page).
    ~CKestrinSaveFilesDlg() override;

    void OnSave();
    void OnBrowseDestination();

    // The save workers. Each runs on its own thread, changes the page only
    // through synchronous calls on the UI thread and clears the running
    // flag before its closing notice. The single-file save returns 1 after
    // a successful save, else 0; the multiple-files save returns 1.
    static int SaveSingleFileThread(CKestrinSaveFilesDlg* page);
    static int SaveMultipleFilesThread(CKestrinSaveFilesDlg* page);

    // The engine of the per-file save that runs (made and deleted by it;
    // null otherwise). Used by the worker's thread only.
    OwnedEngine m_pEngine;

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
};
