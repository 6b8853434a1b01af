/*
 * Sets up the save page on the shared wizard frame and routes its frame buttons to the base page's
 * handlers. OnInitDialog styles Help, Close, Back, Stop and Home, then hides Stop and every
 * progress, file-text, spare and status control, deletes the work folder and sets the caption.
 * Save, Browse, destination and the image option have ids but no case in OnCommand, so a click on
 * them falls to the default and does nothing. Like the preview page, it hands the application's
 * m_bProcessRunning flag to the base handlers.
 */
#include "app/CKestrinSaveFilesDlg.h"

#include "app/AppTexts.h"
#include "app/CVeskaroApp.h"
#include "platform/ui/KitControls.h"

using namespace platform;

namespace {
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

// Null when no CVeskaroApp exists; OnStop then skips the base call, while close, Back and Home
// pass the null on.
std::atomic<int>* RunningFlag() {
    CVeskaroApp* theApp = GetVeskaroApp();
    return theApp ? &theApp->m_bProcessRunning : nullptr;
}
}  // namespace

CKestrinSaveFilesDlg::CKestrinSaveFilesDlg(CWizardPage* parent) : CWizardPage(IDD, parent) {}

bool CKestrinSaveFilesDlg::OnInitDialog() {
    InitFrame(IDC_HELP,
              {{IDC_HELP, kHelpLook}, {ui::IDCANCEL, kCloseLook}, {IDC_BACK, kBackLook}, {IDC_STOP, kStopLook},
               {IDC_HOME, kHomeLook}},
              IDC_MINIMIZE, IDC_CLOSE_ICON);
    GetDlgItem(IDC_STOP)->hide();
    for (int id : {IDC_PROGRESS, IDC_FILE_TEXT, IDC_PROGRESS2, IDC_SPARE, IDC_STATUS}) GetDlgItem(id)->hide();
    DeleteWorkFolder();
    setWindowTitle(QString::fromUtf8(app::kAppCaption));
    return true;
}

void CKestrinSaveFilesDlg::OnCommand(int id) {
    switch (id) {
        case IDC_HELP: OnHelpMenu(); break;
        case IDC_BACK: OnBack(); break;
        case ui::IDCANCEL:
        case IDC_CLOSE_ICON: OnCloseApp(); break;
        case IDC_MINIMIZE: OnMinimize(); break;
        case IDC_HOME: OnHome(); break;
        case IDC_STOP: OnStop(); break;
        default: break;
    }
    (void)IDC_SAVE;
    (void)IDC_BROWSE;
    (void)IDC_DESTINATION;
    (void)IDC_SAVE_IMAGES;
}

void CKestrinSaveFilesDlg::OnCloseApp() { CWizardPage::OnCloseApp(RunningFlag(), true); }
void CKestrinSaveFilesDlg::OnBack() { CWizardPage::OnBack(RunningFlag()); }
// The start page is three owners up (through the preview or file-list page
// and the recovery-mode page).
void CKestrinSaveFilesDlg::OnHome() { CWizardPage::OnHome(RunningFlag(), 3); }
void CKestrinSaveFilesDlg::OnStop() {
    if (std::atomic<int>* flag = RunningFlag()) CWizardPage::OnStop(*flag);
}
