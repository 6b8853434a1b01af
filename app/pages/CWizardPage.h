#pragma once
// The frame that every wizard page shares: the Help menu button, the button
// images and tooltips, the minimize and close icon buttons, the Close
// question, the busy refusal, Stop, Back, Home and the opening of the next
// page. A page derives from it and routes its commands to these handlers.
#include <atomic>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/ui/KitServices.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WorkerTracker.h"

// Images and tooltip of a kit button (image resources at rest and while
// pointed at).
struct ButtonLook {
    int normal;
    int hot;
    const char* tooltip;
};

// The shared buttons' looks.
extern const ButtonLook kHelpLook, kCloseLook, kNextLook, kBackLook, kHomeLook, kStopLook;
// Icon buttons (icon resources at rest and while pointed at).
extern const ButtonLook kMinimizeLook, kCloseIconLook;

constexpr int ID_HELP_HELP = 32771;
constexpr int ID_HELP_ABOUT = 32773;
constexpr int IDR_HELP_MENU = 173;

class CWizardPage : public platform::ui::TemplateDialog {
    Q_OBJECT
public:
    // Clears the application's running flag, as every page's construction does.
    CWizardPage(int templateId, CWizardPage* parent);

    // The page's worker (at most one runs at a time).
    platform::ui::WorkerTracker& Worker() { return m_worker; }
    // Returns once neither this page's worker nor that of any page it
    // opened is alive; the event loop runs meanwhile and the page takes no
    // commands.
    void WaitForWorkers();

    // Shared handlers.
    void OnMinimize();
    void OnHelpMenu();
    // Close: the busy refusal when busyFlag is given and reads 1; then the
    // question; on Yes the work folder is deleted (deleteWorkFolder) and the
    // application's loop is asked to quit.
    void OnCloseApp(const std::atomic<int>* busyFlag, bool deleteWorkFolder);
    // Stop: the question only while flag reads 1; Yes clears it.
    void OnStop(std::atomic<int>& flag);
    // Back: the busy refusal when busyFlag reads 1; then the work folder is
    // deleted, the page before shown and this page's window destroyed.
    void OnBack(const std::atomic<int>* busyFlag);
    // Home: the busy refusal when busyFlag reads 1; then the work folder is
    // deleted, this page hidden and the page `levels` owners up shown.
    void OnHome(const std::atomic<int>* busyFlag, int levels);

protected:
    // True (after the notice) when flag reads 1.
    bool RefuseWhileBusy(const std::atomic<int>* flag);
    // The shared set-up steps in their order: the Help menu on its button,
    // each kit button's images and tooltip, then the two icon buttons.
    void InitFrame(int helpButtonId, std::initializer_list<std::pair<int, ButtonLook>> buttons, int minimizeId,
                   int closeIconId);
    void InitHelpMenu(int helpButtonId);
    void SetButtonLook(int id, const ButtonLook& look);
    void SetIconButtonLook(int id, const ButtonLook& look);
    void DeleteWorkFolder();
    // The engine's progress on the progress bar barId (pages that run the
    // engine): a new range starts at position 0; a position of 0 is ignored;
    // positions are clamped into the range. Both answer 1.
    platform::core::LRESULT ShowProgressRange(int barId, platform::core::WPARAM low, platform::core::LPARAM high);
    platform::core::LRESULT ShowProgressPos(int barId, platform::core::WPARAM position);

    // The pages this page opened with Next that still exist.
    virtual std::vector<CWizardPage*> NextPages() const { return {}; }

    // The common Next: the previous next-page object deleted (once its
    // workers have ended), a new one created from its template with this
    // page as parent, shown, and this page hidden. Failures are swallowed.
    template <class Page>
    void OpenNextPage(Page*& next) {
        try {
            WaitForWorkers();
            if (next) {
                delete next;
                next = nullptr;
            }
            next = new Page(this);
            next->Create();
            next->ShowWindow(platform::ui::SW_SHOW);
            ShowWindow(platform::ui::SW_HIDE);
        } catch (...) {
        }
    }

    platform::ui::KitMenu m_menuHelp;
    int m_nHelpButtonId = 0;

private:
    platform::ui::WorkerTracker m_worker;
};
