#include "app/application/CVeskaroApp.h"

#include "app/texts/AppTexts.h"
#include "app/application/CSingleInstanceGuard.h"
#include "app/pages/CKestrinAboutDlg.h"
#include "app/pages/CVeskaroDlg.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/RunningFlag.h"
#include "platform/ui/MessageBox.h"

using namespace platform;

CVeskaroApp::CVeskaroApp() { core::BindRunningFlag(&m_bProcessRunning); }

CVeskaroApp::~CVeskaroApp() {
    if (GetVeskaroApp() == this) core::BindRunningFlag(nullptr);
}

CVeskaroApp* GetVeskaroApp() { return dynamic_cast<CVeskaroApp*>(ui::AfxGetApp()); }

int CVeskaroApp::InitInstance() {
    // Common-control classes and control hosting need no set-up with Qt.
    ui::ApplyStyleSheet(QStringLiteral(":/style/dark.qss"));
    // The settings key name is only a name here: nothing is stored, not
    // even the file dialog's history that Qt would keep for the user.
    (void)app::kRegistryKeyName;
    ui::KeepNoQtUserSettings();

    CSingleInstanceGuard* guard = CSingleInstanceGuard::Current();
    if (guard && guard->m_dwCreateError == core::ERROR_ALREADY_EXISTS) {
        ui::KitMessageBox(0, app::kAlreadyRunningText, app::kAppCaption,
                          ui::MB_OK | ui::MB_ICONINFORMATION);
    } else if (!guard || guard->m_dwCreateError != 0 || !guard->m_hMutex) {
        // Unguarded, a second instance would share the work folder and
        // delete it under the first one's feet: refuse to start instead.
        ui::KitMessageBox(0, app::kNoInstanceLockText, app::kAppCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
        m_nStartFailure = 1;
    } else {
        CVeskaroDlg startPage;
        startPage.DoModal();
    }
    return 0;
}

int CVeskaroApp::ExitInstance() {
    // The style sheet and widgets are released with the QApplication;
    // nothing is stored and the work folder is left in place.
    const int status = CWinApp::ExitInstance();
    return m_nStartFailure != 0 ? m_nStartFailure : status;
}

void CVeskaroApp::ShowAboutBox() {
    CKestrinAboutDlg about;
    about.DoModal();
}
