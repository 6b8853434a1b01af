#pragma once
// The file-list page (several files): the list of damaged .docx files that
// the save recovers. Add files and Search files fill it on a worker thread
// (AddFilesThread, SearchFolderThread) while the page shows progress, the
// path added last and Stop; Remove files and Remove All empty it again; Next
// opens the save page, which reads the list through the application's
// m_pFileListCtrl.
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/pages/CWizardPage.h"
#include "platform/ui/KitControls.h"

class CKestrinSaveFilesDlg;

class CKestrinAddMultipleFilesDlg : public CWizardPage {
    Q_OBJECT
public:
    enum { IDD = 130 };
    // The page's own controls.
    enum : int {
        IDC_HELP = 1004,
        IDC_MINIMIZE = 1005,
        IDC_CLOSE_ICON = 1007,
        IDC_NEXT = 1008,
        IDC_REMOVE_ALL = 1009,
        IDC_BACK = 1010,
        IDC_LIST = 1021,
        IDC_SEARCH_FILES = 1022,
        IDC_REMOVE_FILES = 1023,
        IDC_ADD_FILES = 1025,
        IDC_PROGRESS = 1027,
        IDC_COUNT_CAPTION = 1028,
        IDC_COUNT = 1029,
        IDC_CURRENT_PATH = 1030,
        IDC_HOME = 1031,
        IDC_WAIT = 1032,
        IDC_STOP = 1033,
    };
    explicit CKestrinAddMultipleFilesDlg(CWizardPage* parent);
    // Waits for a worker that is still alive; does not delete the save page.
    ~CKestrinAddMultipleFilesDlg() override;

    void OnCloseButton();
    // The page as it stands is painted before the shared Stop's question.
    void OnStop() override;
    void OnNext();
    void OnAddFiles();
    void OnSearchFiles();
    void OnRemoveFiles();
    void OnRemoveAll();

    // The list-filling workers, each run on the page's worker thread with
    // the page as argument; both return 1.
    static int AddFilesThread(CKestrinAddMultipleFilesDlg* page);
    static int SearchFolderThread(CKestrinAddMultipleFilesDlg* page);
    // 1 when no item of the list equals path without regard to (ASCII)
    // letter case, else 0. Any thread: one call to the UI thread.
    int IsNotInList(std::string path);
    // Walks folder depth first (entries in name order; linked folders are
    // not entered), appending every file (a regular file or a link to one,
    // never a FIFO, socket or device) whose extension equals extension in
    // any letter case to m_arrFoundFiles; ends at the first entry met
    // after m_bListBusy has gone to 0. Returns m_nFoundCount.
    virtual int SearchFolder(std::string folder, std::string extension);

    // Brings the count caption and count label up to date (UI thread).
    void UpdateCountLabels();
    // While a worker fills the list, the list, the current-path label and
    // the progress bar are redrawn at most every kRedrawIntervalMs instead
    // of after every insertion: one redraw of the list costs about a
    // millisecond, which would dominate a list of thousands. RedrawNow ends a pending delay (UI thread); the workers
    // call it before each notice they show and at their end, so the throttle
    // only ever holds back repaints while rows are being added.
    void ThrottleRedraw();
    void RedrawNow();
    static constexpr int kRedrawIntervalMs = 50;

    // The save page that Next opened last (owned; null until then).
    CKestrinSaveFilesDlg* m_pSaveFilesDlg = nullptr;
    // 1 while a list-filling worker runs; 0 asks it to stop.
    std::atomic<int> m_bListBusy{0};
    // Paths found by the last folder search, in walk order (guarded by
    // m_foundLock: the page empties it while a stopped worker may still run).
    std::vector<std::string> m_arrFoundFiles;
    std::mutex m_foundLock;
    // Files appended by every search so far.
    std::atomic<int> m_nFoundCount{0};

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    std::vector<CWizardPage*> NextPages() const override;

private:
    // The busy refusal, also while a worker that a Stop asked to end is
    // still alive (it still fills the list and uses the page).
    bool RefuseWhileListWorkerAlive();
    void StartWorker(int (*thread)(CKestrinAddMultipleFilesDlg*));
    void SetRowControlsUpdating(bool on);

    platform::ui::ImageList m_imageList{16, 16};
    QTimer m_redrawTimer;
    QElapsedTimer m_sinceRedraw;
};
