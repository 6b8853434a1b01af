#pragma once
// Base of every page and of the About box: a top-level Qt dialog that is
// also a message target (workers reach it by handle through the bridge).
// A posted WM_QUIT ends the application's loop, and with it every modal run.
#include <QDialog>
#include <QEventLoop>
#include <functional>

#include "platform/core/Messages.h"

namespace platform::ui {

class KitDialog : public QDialog, public core::MessageTarget {
    Q_OBJECT
public:
    explicit KitDialog(QWidget* parent = nullptr);
    ~KitDialog() override;

    // Shows the dialog and runs an event loop until EndModalRun or a quit;
    // returns the code given to EndModalRun (0 after a quit).
    int RunModalLoop();
    void EndModalRun(int code);

    core::LRESULT WindowProc(core::UINT msg, core::WPARAM wParam, core::LPARAM lParam) final;

protected:
    // Messages other than WM_QUIT; 0 when not handled.
    virtual core::LRESULT OnWindowMessage(core::UINT msg, core::WPARAM wParam, core::LPARAM lParam);

private:
    QEventLoop* m_modalLoop = nullptr;
    int m_modalResult = 0;
};

// Runs fn on the UI thread with window (a dialog's handle) still open, and
// waits for its result: the path a worker takes to its page's controls. 0
// without running fn once the window is gone or the application is
// shutting down. Any thread.
core::LRESULT CallOnWindow(core::HWND window, const std::function<core::LRESULT()>& fn);

}  // namespace platform::ui
