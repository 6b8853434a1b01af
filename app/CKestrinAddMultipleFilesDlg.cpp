/*
 * Sets up the several-files list page on the shared wizard frame and routes its frame buttons to
 * the base page's handlers. OnInitDialog styles the buttons, hides the list and Stop controls,
 * shows Home, deletes the work folder and sets the caption. OnCommand then maps each clicked id to
 * one handler. Every close, Back, Home and Stop handler passes this page's own m_bListBusy flag to
 * the base page, not the application's m_bProcessRunning.
 */
#include "app/CKestrinAddMultipleFilesDlg.h"

#include "app/AppTexts.h"
#include "app/CVeskaroApp.h"
#include "platform/ui/KitControls.h"

using namespace platform;

namespace {
// Ids looked up through GetDlgItem and matched in OnCommand; each frame control has the same value
// on the preview and save pages.
enum : int {
    IDC_HELP = 1004,
    IDC_MINIMIZE = 1005,
    IDC_CLOSE_ICON = 1007,
    IDC_NEXT = 1008,
    IDC_BACK = 1010,
    IDC_PROGRESS = 1027,
    IDC_COUNT_CAPTION = 1028,
    IDC_COUNT = 1029,
    IDC_CURRENT_PATH = 1030,
    IDC_HOME = 1031,
    IDC_WAIT = 1032,
    IDC_STOP = 1033,
};
}  // namespace

CKestrinAddMultipleFilesDlg::CKestrinAddMultipleFilesDlg(CWizardPage* parent) : CWizardPage(IDD, parent) {}

bool CKestrinAddMultipleFilesDlg::OnInitDialog() {
    InitFrame(IDC_HELP,
              {{IDC_HELP, kHelpLook}, {ui::IDCANCEL, kCloseLook}, {IDC_NEXT, kNextLook}, {IDC_BACK, kBackLook},
               {IDC_HOME, kHomeLook}, {IDC_STOP, kStopLook}},
              IDC_MINIMIZE, IDC_CLOSE_ICON);
    for (int id : {IDC_COUNT_CAPTION, IDC_COUNT, IDC_CURRENT_PATH, IDC_WAIT, IDC_PROGRESS, IDC_STOP})
        GetDlgItem(id)->hide();
    GetDlgItem(IDC_HOME)->show();
    DeleteWorkFolder();
    setWindowTitle(QString::fromUtf8(app::kAppCaption));
    return true;
}

void CKestrinAddMultipleFilesDlg::OnCommand(int id) {
    switch (id) {
        case IDC_HELP: OnHelpMenu(); break;
        case IDC_HOME: OnHome(); break;
        case IDC_STOP: OnStop(); break;
        case IDC_BACK: OnBack(); break;
        // Cancel and the close icon share one path, so both ask the same close question against
        // the same flag.
        case ui::IDCANCEL:
        case IDC_CLOSE_ICON: OnCloseApp(); break;
        case IDC_MINIMIZE: OnMinimize(); break;
        default: break;
    }
}

void CKestrinAddMultipleFilesDlg::OnCloseApp() { CWizardPage::OnCloseApp(&m_bListBusy, true); }
void CKestrinAddMultipleFilesDlg::OnBack() { CWizardPage::OnBack(&m_bListBusy); }
// The start page is two owners up (through the recovery-mode page).
void CKestrinAddMultipleFilesDlg::OnHome() { CWizardPage::OnHome(&m_bListBusy, 2); }
// OnStop takes the flag by reference, while the other handlers take its address.
void CKestrinAddMultipleFilesDlg::OnStop() { CWizardPage::OnStop(m_bListBusy); }
