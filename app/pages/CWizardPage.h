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

    // Shared handlers; each serves every page as the page described itself
    // once with SetHandlerRules.
    void OnMinimize();
    void OnHelpMenu();
    // Close: the busy refusal; then the question; on Yes the work folder is
    // deleted (unless the page keeps it) and the application's loop is asked
    // to quit.
    void OnCloseApp();
    // Stop: the question only while the busy flag reads 1; Yes clears it.
    virtual void OnStop();
    // Back: the busy refusal; then the work folder is deleted, the page
    // before shown and this page's window destroyed.
    void OnBack();
    // Home: the busy refusal; then the work folder is deleted, this page
    // hidden and the start page (homeLevels owners up) shown.
    void OnHome();
    // Engine progress on the page's progress bar: a new range starts at
    // position 0; a position of 0 is ignored; positions are clamped into the
    // range. Both answer 1.
    platform::core::LRESULT OnProgressRange(platform::core::WPARAM low, platform::core::LPARAM high);
    platform::core::LRESULT OnProgressPos(platform::core::WPARAM position, platform::core::LPARAM unused);

protected:
    // Which flag reads 1 while the page is busy: then Close, Back and Home
    // refuse and Stop asks.
    enum class Busy {
        Never,         // the page starts no worker
        WhileRunning,  // the application's running flag
        WhileOwnFlag,  // a flag of the page's own (HandlerRules::ownFlag)
    };
    // What the shared handlers need to know of a page. A page sets it once,
    // in its constructor; the defaults fit a page that starts no worker.
    struct HandlerRules {
        Busy busy = Busy::Never;
        std::atomic<int>* ownFlag = nullptr;
        // How many owners up the start page is (pages with Home).
        int homeLevels = 0;
        // Close deletes the work folder (every page but the start page).
        bool closeDeletesWorkFolder = true;
        // The bar that engine progress messages move (0: none; the page's
        // window messages then pass on unhandled).
        int progressBarId = 0;
    };
    void SetHandlerRules(const HandlerRules& rules) { m_rules = rules; }
    // The page's busy flag as it stands now (null: never busy).
    std::atomic<int>* BusyFlag() const;
    // True (after the notice) when the busy flag reads 1.
    bool RefuseWhileBusy();

    // Routes the shared controls' commands (Help, minimize, Close and the
    // close icon as InitFrame named them) to the shared handlers; a page
    // handles its own commands and passes the rest here.
    void OnCommand(int id) override;
    // Engine progress reaches the progress bar of the rules.
    platform::core::LRESULT OnWindowMessage(platform::core::UINT msg, platform::core::WPARAM wParam,
                                            platform::core::LPARAM lParam) override;

    // The shared set-up steps in their order: the Help menu on its button,
    // each kit button's images and tooltip, then the two icon buttons.
    void InitFrame(int helpButtonId, std::initializer_list<std::pair<int, ButtonLook>> buttons, int minimizeId,
                   int closeIconId);
    void InitHelpMenu(int helpButtonId);
    void SetButtonLook(int id, const ButtonLook& look);
    void SetIconButtonLook(int id, const ButtonLook& look);
    void DeleteWorkFolder();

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
    HandlerRules m_rules;
    int m_minimizeId = 0;
    int m_closeIconId = 0;
};
