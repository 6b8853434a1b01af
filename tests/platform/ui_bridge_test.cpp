// Workers reach UI-thread targets synchronously through the bridge.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/ui/KitDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiBridge.h"
#include "support/QtWait.h"

using namespace platform;

namespace {

class CountingPage : public ui::KitDialog {
public:
    std::atomic<bool> handledOnUiThread{true};

protected:
    core::LRESULT OnWindowMessage(core::UINT msg, core::WPARAM wParam, core::LPARAM) override {
        if (!ui::IsUiThread()) handledOnUiThread = false;
        return msg == core::WM_PROGRESS_POS ? static_cast<core::LRESULT>(wParam) * 2 : 0;
    }
};

// Runs fn on a worker thread and waits for it with a nested event loop.
template <typename Fn>
void RunWorker(Fn fn) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        fn();
        done = true;
    });
    EXPECT_TRUE(testsupport::WaitUntil([&] { return done.load(); }));
    worker.join();
}

}  // namespace

TEST(UiBridge, WorkerSendReturnsTheHandlersResult) {
    CountingPage page;
    core::LRESULT result = 0;
    RunWorker([&] { result = core::SendMessage(page.GetSafeHwnd(), core::WM_PROGRESS_POS, 21, 0); });
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(page.handledOnUiThread);
}

TEST(UiBridge, WorkerSendIsServedWhileAMessageBoxIsOpen) {
    CountingPage page;
    std::atomic<core::LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread worker;
    QTimer::singleShot(50, [&] {
        worker = std::thread([&] {
            result = core::SendMessage(page.GetSafeHwnd(), core::WM_PROGRESS_POS, 5, 0);
            done = true;
        });
    });
    // A real box: its nested loop must serve the worker's call, then it is
    // closed once the call has returned.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!done) return;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    closer.start(20);
    ui::KitMessageBox(page.GetSafeHwnd(), "open", "caption", ui::MB_OK | ui::MB_ICONINFORMATION);
    worker.join();
    EXPECT_EQ(result.load(), 10);
}

TEST(UiBridge, MessageToADestroyedTargetReturnsZero) {
    core::HWND stale;
    {
        CountingPage page;
        stale = page.GetSafeHwnd();
    }
    core::LRESULT result = -1;
    RunWorker([&] { result = core::SendMessage(stale, core::WM_PROGRESS_POS, 3, 0); });
    EXPECT_EQ(result, 0);

    // Destroyed while the call waits in the queue.
    auto* page = new CountingPage;
    core::HWND hWnd = page->GetSafeHwnd();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = core::SendMessage(hWnd, core::WM_PROGRESS_POS, 3, 0);
        done = true;
    });
    while (!done) {
        // The first event the UI thread handles deletes the page before the
        // queued call runs.
        QThread::msleep(30);
        delete page;
        page = nullptr;
        testsupport::WaitUntil([&] { return done.load(); }, 5000);
    }
    worker.join();
    EXPECT_EQ(result, 0);
}

// A worker's call on its page runs on the UI thread and gives back its
// result; once the window is gone it does not run at all.
TEST(UiBridge, CallOnWindowRunsOnTheUiThreadOnlyWhileTheWindowLives) {
    core::HWND stale;
    {
        CountingPage page;
        stale = page.GetSafeHwnd();
        bool onUiThread = false;
        core::LRESULT result = 0;
        RunWorker([&] {
            result = ui::CallOnWindow(page.GetSafeHwnd(), [&]() -> core::LRESULT {
                onUiThread = ui::IsUiThread();
                return 7;
            });
        });
        EXPECT_EQ(result, 7);
        EXPECT_TRUE(onUiThread);
    }
    bool ran = false;
    core::LRESULT result = -1;
    RunWorker([&] {
        result = ui::CallOnWindow(stale, [&]() -> core::LRESULT {
            ran = true;
            return 7;
        });
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
}
