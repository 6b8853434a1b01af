/*
 * Implements the frame shared by every wizard page. InitFrame records which ids mean Help,
 * minimize and the close icon so OnCommand can route them. SetHandlerRules fixes, once per page,
 * which busy flag Close, Back, Home and Stop consult and which bar the progress messages move.
 * Back, Home and Close refuse while that flag reads 1. Otherwise they wait for this page's worker
 * and those of the pages it opened before touching the work folder.
 */
#include "app/pages/CWizardPage.h"

#include <QMenu>

#include "app/texts/AppTexts.h"
#include "app/application/CVeskaroApp.h"
#include "platform/ui/KitControls.h"
#include "platform/ui/MessageBox.h"

using namespace platform;

// The first two numbers are the image resources at rest and while pointed at; for the last two
// looks they are icon resources.
const ButtonLook kHelpLook{150, 152, "Help for Vantrel Docx Recovery"};
const ButtonLook kCloseLook{147, 148, "Close the application"};
const ButtonLook kNextLook{159, 160, "Click next button to continue the application"};
const ButtonLook kBackLook{140, 141, "Click back button to get on the previous page"};
const ButtonLook kHomeLook{153, 154, "Click home button to get on the home page of the software"};
const ButtonLook kStopLook{170, 171, "Stop the running process."};
const ButtonLook kMinimizeLook{157, 158, "Minimize the application"};
const ButtonLook kCloseIconLook{145, 146, "Close the application"};

// Opening any page, including a fresh one after Back, therefore leaves the application reading not
// busy.
CWizardPage::CWizardPage(int templateId, CWizardPage* parent) : TemplateDialog(templateId, parent) {
    if (CVeskaroApp* theApp = GetVeskaroApp()) theApp->m_bProcessRunning = 0;
}

// Commands stay blocked for the whole wait, nested waits included; the wait cursor's scope ends
// before the recursion, so it shows only while this page's own worker is awaited.
void CWizardPage::WaitForWorkers() {
    ++m_nCommandBlock;
    {
        std::unique_ptr<ui::WaitCursor> cursor;
        if (m_worker.IsAlive()) {
            cursor = std::make_unique<ui::WaitCursor>();
            m_worker.WaitForEnd();
        }
    }
    // Each page waits for the pages it opened, and those for theirs, so the whole chain below this
    // page has ended on return.
    for (CWizardPage* next : NextPages()) next->WaitForWorkers();
    --m_nCommandBlock;
}

void CWizardPage::InitFrame(int helpButtonId, std::initializer_list<std::pair<int, ButtonLook>> buttons,
                            int minimizeId, int closeIconId) {
    InitHelpMenu(helpButtonId);
    for (const auto& [id, look] : buttons) SetButtonLook(id, look);
    // Stored so that OnCommand can compare incoming ids against them; a 0 never matches because id
    // 0 returns early there.
    m_minimizeId = minimizeId;
    m_closeIconId = closeIconId;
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

// Example: low 0 and high 50 give the range 0..50 and move the bar back to 0.
core::LRESULT CWizardPage::OnProgressRange(core::WPARAM low, core::LPARAM high) {
    if (ui::ProgressCtrl* bar = Progress(m_rules.progressBarId)) {
        bar->SetRange32(static_cast<int>(low), static_cast<int>(high));
        bar->SetPos(0);  // clamped into the new range
    }
    return 1;
}

core::LRESULT CWizardPage::OnProgressPos(core::WPARAM position, core::LPARAM) {
    // A zero position leaves the bar where it was, so only a new range rewinds it.
    if (position != 0)
        if (ui::ProgressCtrl* bar = Progress(m_rules.progressBarId)) bar->SetPos(static_cast<int>(position));
    return 1;
}

core::LRESULT CWizardPage::OnWindowMessage(core::UINT msg, core::WPARAM wParam, core::LPARAM lParam) {
    // Only a page whose rules name a bar takes the two progress messages; for the others they
    // reach the base dialog.
    if (m_rules.progressBarId != 0) {
        if (msg == core::WM_PROGRESS_RANGE) return OnProgressRange(wParam, lParam);
        if (msg == core::WM_PROGRESS_POS) return OnProgressPos(wParam, lParam);
    }
    return TemplateDialog::OnWindowMessage(msg, wParam, lParam);
}

void CWizardPage::OnCommand(int id) {
    if (id == 0) return;  // no control has it; ids of controls a page lacks are 0
    // Help is tested first, then minimize, then Cancel and the close icon; an id matching none of
    // them is ignored.
    if (id == m_nHelpButtonId)
        OnHelpMenu();
    else if (id == m_minimizeId)
        OnMinimize();
    else if (id == ui::IDCANCEL || id == m_closeIconId)
        OnCloseApp();
}

// With WhileOwnFlag and no ownFlag set, the result is null, which every caller treats as never
// busy.
std::atomic<int>* CWizardPage::BusyFlag() const {
    switch (m_rules.busy) {
        case Busy::Never: return nullptr;
        case Busy::WhileOwnFlag: return m_rules.ownFlag;
        case Busy::WhileRunning: break;
    }
    // Looked up at each use: the application object may come and go.
    CVeskaroApp* theApp = GetVeskaroApp();
    return theApp ? &theApp->m_bProcessRunning : nullptr;
}

bool CWizardPage::RefuseWhileBusy() {
    const std::atomic<int>* flag = BusyFlag();
    // Only the value 1 counts as busy; 0 or any other value lets the action through without a
    // notice.
    if (!flag || flag->load() != 1) return false;
    ui::KitMessageBox(GetSafeHwnd(), app::kBusyText, app::kAppCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
    return true;
}

void CWizardPage::OnMinimize() { ShowWindow(ui::SW_MINIMIZE); }

void CWizardPage::OnHelpMenu() {
    ui::KitButton* help = Button(m_nHelpButtonId);
    // A missing help button or no menu choice gives 0, which matches neither item, so nothing
    // happens.
    int chosen = help ? help->GetMenuResult() : 0;
    if (chosen == ID_HELP_HELP) {
        ui::OpenAddress(app::kHelpAddress);  // the result is not used
    } else if (chosen == ID_HELP_ABOUT) {
        if (CVeskaroApp* theApp = GetVeskaroApp()) theApp->ShowAboutBox();
    }
}

void CWizardPage::OnCloseApp() {
    // The busy refusal comes before the question, and the wait after it; answering No leaves any
    // worker running.
    if (RefuseWhileBusy()) return;
    if (ui::KitMessageBox(GetSafeHwnd(), app::kCloseQuestion, app::kAppCaption,
                          ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    // A worker that a Stop asked to end may still use the work folder and
    // its page: the process ends only after it has.
    WaitForWorkers();
    // The start page sets closeDeletesWorkFolder to false; every other page deletes the folder
    // here.
    if (m_rules.closeDeletesWorkFolder) DeleteWorkFolder();
    // Posted rather than handled at once, so this handler returns before the loop quits.
    core::PostMessage(GetSafeHwnd(), core::WM_QUIT, 0, 0);
}

void CWizardPage::OnStop() {
    std::atomic<int>* flag = BusyFlag();
    // Stop only clears the flag; a worker that reads the 0 ends on its own time, so it may still
    // be running when this returns.
    if (!flag || flag->load() != 1) return;
    if (ui::KitMessageBox(GetSafeHwnd(), app::kStopQuestion, app::kAppCaption,
                          ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
        *flag = 0;
}

void CWizardPage::OnBack() {
    if (RefuseWhileBusy()) return;
    // The wait comes before the delete, so no worker of this page or a later one still uses the
    // work folder.
    WaitForWorkers();
    DeleteWorkFolder();
    // The page before is shown, then this window destroyed; the object itself stays and is deleted
    // by its owner's next OpenNextPage.
    if (TemplateDialog* before = GetParent()) before->ShowWindow(ui::SW_SHOW);
    DestroyWindow();
}

void CWizardPage::OnHome() {
    if (RefuseWhileBusy()) return;
    WaitForWorkers();
    DeleteWorkFolder();
    // EndDialog hides this page. The loop climbs homeLevels parents and stops early at a null
    // parent; the save page's 3 reaches the start page. With 0 this page shows itself again.
    EndDialog(1);
    TemplateDialog* home = this;
    for (int i = 0; i < m_rules.homeLevels && home; ++i) home = home->GetParent();
    if (home) home->ShowWindow(ui::SW_SHOW);
}
