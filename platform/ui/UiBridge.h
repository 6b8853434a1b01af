#pragma once
// The one long-lived bridge that runs calls on the UI thread for workers.
// A blocking call returns 0 when the bridge is gone or the application is
// shutting down, so a worker never hangs on a dead UI.
#include <QObject>
#include <functional>

#include "platform/core/Messages.h"

namespace platform::ui {

class UiBridge : public QObject, public core::ThreadDispatcher {
    Q_OBJECT
public:
    // The bridge of the running QApplication (created on first use on the UI
    // thread; call once from the UI thread before workers start).
    static UiBridge& Instance();

    bool IsOwnerThread() const override;
    core::LRESULT CallBlocking(const std::function<core::LRESULT()>& fn) override;
    bool Post(std::function<void()> fn) override;

    // Runs fn on the UI thread and waits (any return type via a capture).
    void RunOnUiThread(const std::function<void()>& fn);

private:
    UiBridge();
};

// True on the thread that runs the widgets.
bool IsUiThread();

}  // namespace platform::ui
