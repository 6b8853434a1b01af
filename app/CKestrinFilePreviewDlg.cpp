/*
 * Sets up the one-file preview page on the shared wizard frame and routes its frame buttons to the
 * base page's handlers. OnInitDialog styles the buttons, hides Stop, progress and status, shows
 * Home and deletes the work folder. The handlers pass the application's m_bProcessRunning flag,
 * reached through RunningFlag, which the save page uses too.
 */
#include "app/CKestrinFilePreviewDlg.h"

#include "app/AppTexts.h"
#include "app/CVeskaroApp.h"
#include "platform/ui/KitControls.h"

using namespace platform;

namespace {
enum : int {
    IDC_HELP = 1004,
    IDC_MINIMIZE = 1005,
    IDC_CLOSE_ICON = 1007,
    IDC_NEXT = 1008,
    IDC_BACK = 1010,
    IDC_PROGRESS = 1027,
    IDC_HOME = 1031,
    IDC_STATUS = 1032,
    IDC_STOP = 1033,
};

// Address of the application's running flag, or null when no CVeskaroApp exists; close, Back and
// Home pass that null on unchanged.
std::atomic<int>* RunningFlag() {
    CVeskaroApp* theApp = GetVeskaroApp();
    return theApp ? &theApp->m_bProcessRunning : nullptr;
}
}  // namespace

CKestrinFilePreviewDlg::CKestrinFilePreviewDlg(CWizardPage* parent) : CWizardPage(IDD, parent) {}

bool CKestrinFilePreviewDlg::OnInitDialog() {
    InitFrame(IDC_HELP,
              {{IDC_HELP, kHelpLook}, {ui::IDCANCEL, kCloseLook}, {IDC_NEXT, kNextLook}, {IDC_BACK, kBackLook},
               {IDC_STOP, kStopLook}, {IDC_HOME, kHomeLook}},
              IDC_MINIMIZE, IDC_CLOSE_ICON);
    GetDlgItem(IDC_STOP)->hide();
    setWindowTitle(QString::fromUtf8(app::kAppCaption));
    GetDlgItem(IDC_PROGRESS)->hide();
    GetDlgItem(IDC_STATUS)->hide();
    GetDlgItem(IDC_HOME)->show();
    DeleteWorkFolder();
    return true;
}

void CKestrinFilePreviewDlg::OnCommand(int id) {
    switch (id) {
        case IDC_MINIMIZE: OnMinimize(); break;
        case IDC_CLOSE_ICON:
        // Cancel and the close icon share one path.
        case ui::IDCANCEL: OnCloseApp(); break;
        case IDC_BACK: OnBack(); break;
        case IDC_HELP: OnHelpMenu(); break;
        case IDC_HOME: OnHome(); break;
        case IDC_STOP: OnStop(); break;
        default: break;
    }
}

void CKestrinFilePreviewDlg::OnCloseApp() { CWizardPage::OnCloseApp(RunningFlag(), true); }
void CKestrinFilePreviewDlg::OnBack() { CWizardPage::OnBack(RunningFlag()); }
// The start page is two owners up (through the recovery-mode page).
void CKestrinFilePreviewDlg::OnHome() { CWizardPage::OnHome(RunningFlag(), 2); }
// The base OnStop needs a reference, so with no application this does nothing rather than
// dereference null.
void CKestrinFilePreviewDlg::OnStop() {
    if (std::atomic<int>* flag = RunningFlag()) CWizardPage::OnStop(*flag);
}
