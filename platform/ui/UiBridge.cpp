#include "platform/ui/UiBridge.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

namespace platform::ui {
namespace {
std::atomic<bool> g_shuttingDown{false};
}

UiBridge& UiBridge::Instance() {
    // Created on the UI thread and destroyed with the application: a queued
    // call that never runs is deleted with it, which releases its waiter.
    static UiBridge* const bridge = [] {
        auto* created = new UiBridge;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, created,
                         [] { g_shuttingDown = true; });
        return created;
    }();
    return *bridge;
}

UiBridge::UiBridge() { moveToThread(QCoreApplication::instance()->thread()); }

bool IsUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool UiBridge::IsOwnerThread() const { return IsUiThread(); }

core::LRESULT UiBridge::CallBlocking(const std::function<core::LRESULT()>& fn) {
    if (IsOwnerThread()) return fn();
    if (g_shuttingDown) return 0;
    core::LRESULT result = 0;
    // BlockingQueuedConnection: the worker waits until the UI thread ran fn,
    // or until the queued call is discarded (result stays 0).
    QMetaObject::invokeMethod(
        this, [&result, &fn] { result = fn(); }, Qt::BlockingQueuedConnection);
    return result;
}

bool UiBridge::Post(std::function<void()> fn) {
    if (g_shuttingDown) return false;
    return QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void UiBridge::RunOnUiThread(const std::function<void()>& fn) {
    CallBlocking([&fn]() -> core::LRESULT {
        fn();
        return 0;
    });
}

}  // namespace platform::ui
