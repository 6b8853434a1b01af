#include "app/pages/CKestrinSaveFilesDlg.h"

#include <QCheckBox>
#include <QLineEdit>

#include "app/texts/AppTexts.h"
#include "app/application/CVeskaroApp.h"
#include "app/pages/SaveDlgCalls.h"
#include "app/texts/SaveTexts.h"
#include "app/workers/SaveWorkers.h"
#include "platform/core/AsciiSpace.h"
#include "platform/core/Paths.h"
#include "platform/ui/KitControls.h"
#include "platform/ui/MessageBox.h"

using namespace platform;

namespace {

const ButtonLook kSaveLook{166, 167, app::save::kSaveTooltip};

}  // namespace

CKestrinSaveFilesDlg::CKestrinSaveFilesDlg(CWizardPage* parent) : CWizardPage(IDD, parent) {
    // Busy while a save runs; the start page is three owners up (through the
    // preview or file-list page and the recovery-mode page).
    SetHandlerRules({Busy::WhileRunning, nullptr, 3, true, IDC_PROGRESS});
}

CKestrinSaveFilesDlg::~CKestrinSaveFilesDlg() {
    // The owner waits before it deletes a page; this covers any other path
    // (the worker touches m_pEngine and the page's controls until it ends).
    if (Worker().IsAlive()) Worker().WaitForEnd();
}

bool CKestrinSaveFilesDlg::OnInitDialog() {
    InitFrame(IDC_HELP,
              {{IDC_HELP, kHelpLook}, {ui::IDCANCEL, kCloseLook}, {IDC_SAVE, kSaveLook}, {IDC_BACK, kBackLook},
               {IDC_STOP, kStopLook}, {IDC_HOME, kHomeLook}},
              IDC_MINIMIZE, IDC_CLOSE_ICON);
    GetDlgItem(IDC_STOP)->hide();
    for (int id : {IDC_PROGRESS, IDC_PROGRESS2}) {
        Progress(id)->hide();
        Progress(id)->SetPos(0);
    }
    for (int id : {IDC_FILE_TEXT, IDC_SPARE, IDC_STATUS}) GetDlgItem(id)->hide();
    CheckBox(IDC_SAVE_IMAGES)->setChecked(true);
    DeleteWorkFolder();
    setWindowTitle(QString::fromUtf8(app::kAppCaption));
    return true;
}

void CKestrinSaveFilesDlg::OnCommand(int id) {
    switch (id) {
        case IDC_BACK: OnBack(); break;
        case IDC_HOME: OnHome(); break;
        case IDC_SAVE: OnSave(); break;
        case IDC_STOP: OnStop(); break;
        case IDC_BROWSE: OnBrowseDestination(); break;
        default: CWizardPage::OnCommand(id); break;
    }
}

void CKestrinSaveFilesDlg::OnSave() {
    CVeskaroApp* theApp = GetVeskaroApp();
    if (!theApp) return;
    // One save at a time: also a worker that a Stop asked to end is still
    // finishing its file on this page.
    if (Worker().IsAlive()) {
        ui::KitMessageBox(GetSafeHwnd(), app::kBusyText, app::kAppCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    const std::string destination = Edit(IDC_DESTINATION)->text().toStdString();
    if (!core::IsDirectoryFollowing(destination)) {
        ui::KitMessageBox(GetSafeHwnd(), app::save::kInvalidDestinationText, app::kAppCaption,
                          ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    // Busy from here on, so that Back, Home, Close and Browse refuse before
    // the worker has switched the page to its saving state.
    theApp->m_bProcessRunning = 1;
    const bool single = theApp->m_nFileMode == FILE_MODE_SINGLE;
    const bool started = Worker().Start([this, single] {
        if (single)
            SaveSingleFileThread(this);
        else
            SaveMultipleFilesThread(this);
    });
    if (!started) theApp->m_bProcessRunning = 0;
}

void CKestrinSaveFilesDlg::OnBrowseDestination() {
    if (RefuseWhileBusy()) return;
    ui::FileDialogRequest request;
    request.owner = GetSafeHwnd();
    request.title = app::save::kBrowseTitle;
    request.folder = true;
    const std::vector<std::string> chosen = ui::KitFileDialog(request);
    if (chosen.empty()) return;
    const std::string path = core::TrimAsciiSpace(chosen.front());
    if (core::IsDirectoryFollowing(path)) Edit(IDC_DESTINATION)->setText(QString::fromStdString(path));
}

// The workers' bodies live with the other workers; they reach the page
// through its adapter.
int CKestrinSaveFilesDlg::SaveSingleFileThread(CKestrinSaveFilesDlg* page) {
    return RunSaveSingleFile(SaveDlgCalls(page));
}
int CKestrinSaveFilesDlg::SaveMultipleFilesThread(CKestrinSaveFilesDlg* page) {
    return RunSaveMultipleFiles(SaveDlgCalls(page));
}
