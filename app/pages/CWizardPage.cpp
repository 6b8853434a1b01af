#include "app/pages/CWizardPage.h"

#include <QMenu>

#include "app/texts/AppTexts.h"
#include "app/application/CVeskaroApp.h"
#include "platform/ui/KitControls.h"
#include "platform/ui/MessageBox.h"

using namespace platform;

const ButtonLook kHelpLook{150, 152, "Help for Vantrel Docx Recovery"};
const ButtonLook kCloseLook{147, 148, "Close the application"};
const ButtonLook kNextLook{159, 160, "Click next button to continue the application"};
const ButtonLook kBackLook{140, 141, "Click back button to get on the previous page"};
const ButtonLook kHomeLook{153, 154, "Click home button to get on the home page of the software"};
const ButtonLook kStopLook{170, 171, "Stop the running process."};
const ButtonLook kMinimizeLook{157, 158, "Minimize the application"};
const ButtonLook kCloseIconLook{145, 146, "Close the application"};

CWizardPage::CWizardPage(int templateId, CWizardPage* parent) : TemplateDialog(templateId, parent) {
    if (CVeskaroApp* theApp = GetVeskaroApp()) theApp->m_bProcessRunning = 0;
}

void CWizardPage::WaitForWorkers() {
    ++m_nCommandBlock;
    {
        std::unique_ptr<ui::WaitCursor> cursor;
        if (m_worker.IsAlive()) {
            cursor = std::make_unique<ui::WaitCursor>();
            m_worker.WaitForEnd();
        }
    }
    for (CWizardPage* next : NextPages()) next->WaitForWorkers();
    --m_nCommandBlock;
}

void CWizardPage::InitFrame(int helpButtonId, std::initializer_list<std::pair<int, ButtonLook>> buttons,
                            int minimizeId, int closeIconId) {
    InitHelpMenu(helpButtonId);
    for (const auto& [id, look] : buttons) SetButtonLook(id, look);
    SetIconButtonLook(minimizeId, kMinimizeLook);
    SetIconButtonLook(closeIconId, kCloseIconLook);
}

void CWizardPage::InitHelpMenu(int helpButtonId) {
    m_nHelpButtonId = helpButtonId;
    m_menuHelp.LoadMenu(IDR_HELP_MENU);
    if (ui::KitButton* help = Button(helpButtonId)) help->SetMenu(m_menuHelp.GetSubMenu(0));
}

void CWizardPage::SetButtonLook(int id, const ButtonLook& look) {
    if (ui::KitButton* button = Button(id)) {
        button->SetImage(look.normal, look.hot, 0);
        button->SetTooltip(look.tooltip);
    }
}

void CWizardPage::SetIconButtonLook(int id, const ButtonLook& look) {
    if (ui::KitButton* button = Button(id)) {
        button->SetIcons(look.normal, look.hot);
        button->SetTooltip(look.tooltip);
    }
}

void CWizardPage::DeleteWorkFolder() {
    if (CVeskaroApp* theApp = GetVeskaroApp()) theApp->DeleteTempFolder();
}

core::LRESULT CWizardPage::ShowProgressRange(int barId, core::WPARAM low, core::LPARAM high) {
    if (ui::ProgressCtrl* bar = Progress(barId)) {
        bar->SetRange32(static_cast<int>(low), static_cast<int>(high));
        bar->SetPos(0);  // clamped into the new range
    }
    return 1;
}

core::LRESULT CWizardPage::ShowProgressPos(int barId, core::WPARAM position) {
    if (position != 0)
        if (ui::ProgressCtrl* bar = Progress(barId)) bar->SetPos(static_cast<int>(position));
    return 1;
}

bool CWizardPage::RefuseWhileBusy(const std::atomic<int>* flag) {
    if (!flag || flag->load() != 1) return false;
    ui::KitMessageBox(GetSafeHwnd(), app::kBusyText, app::kAppCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
    return true;
}

void CWizardPage::OnMinimize() { ShowWindow(ui::SW_MINIMIZE); }

void CWizardPage::OnHelpMenu() {
    ui::KitButton* help = Button(m_nHelpButtonId);
    int chosen = help ? help->GetMenuResult() : 0;
    if (chosen == ID_HELP_HELP) {
        ui::OpenAddress(app::kHelpAddress);  // the result is not used
    } else if (chosen == ID_HELP_ABOUT) {
        if (CVeskaroApp* theApp = GetVeskaroApp()) theApp->ShowAboutBox();
    }
}

void CWizardPage::OnCloseApp(const std::atomic<int>* busyFlag, bool deleteWorkFolder) {
    if (RefuseWhileBusy(busyFlag)) return;
    if (ui::KitMessageBox(GetSafeHwnd(), app::kCloseQuestion, app::kAppCaption,
                          ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    // A worker that a Stop asked to end may still use the work folder and
    // its page: the process ends only after it has.
    WaitForWorkers();
    if (deleteWorkFolder) DeleteWorkFolder();
    core::PostMessage(GetSafeHwnd(), core::WM_QUIT, 0, 0);
}

void CWizardPage::OnStop(std::atomic<int>& flag) {
    if (flag.load() != 1) return;
    if (ui::KitMessageBox(GetSafeHwnd(), app::kStopQuestion, app::kAppCaption,
                          ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
        flag = 0;
}

void CWizardPage::OnBack(const std::atomic<int>* busyFlag) {
    if (RefuseWhileBusy(busyFlag)) return;
    WaitForWorkers();
    DeleteWorkFolder();
    if (TemplateDialog* before = GetParent()) before->ShowWindow(ui::SW_SHOW);
    DestroyWindow();
}

void CWizardPage::OnHome(const std::atomic<int>* busyFlag, int levels) {
    if (RefuseWhileBusy(busyFlag)) return;
    WaitForWorkers();
    DeleteWorkFolder();
    EndDialog(1);
    TemplateDialog* home = this;
    for (int i = 0; i < levels && home; ++i) home = home->GetParent();
    if (home) home->ShowWindow(ui::SW_SHOW);
}
