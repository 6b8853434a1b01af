#include "platform/ui/WorkerTracker.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/ui/UiBridge.h"

namespace platform::ui {

struct WorkerTracker::State {
    std::atomic<bool> alive{false};
    std::vector<QEventLoop*> waiters;  // UI thread only
};

WorkerTracker::WorkerTracker() : m_state(std::make_shared<State>()) {}

WorkerTracker::~WorkerTracker() {
    WaitForEnd();
    if (m_thread.joinable()) m_thread.join();
}

bool WorkerTracker::Start(std::function<void()> fn) {
    if (m_state->alive) return false;
    if (m_thread.joinable()) m_thread.join();  // ended: joining does not block
    UiBridge::Instance();  // exists on the UI thread before the worker posts to it
    m_state->alive = true;
    m_thread = std::thread([state = m_state, fn = std::move(fn)] {
        fn();
        state->alive = false;
        // Wake the waiters on the UI thread; the state outlives the tracker
        // for as long as this call is queued.
        UiBridge::Instance().Post([state] {
            for (QEventLoop* loop : state->waiters) loop->exit(0);
        });
    });
    return true;
}

bool WorkerTracker::IsAlive() const { return m_state->alive; }

void WorkerTracker::WaitForEnd() {
    if (!m_state->alive) return;
    QEventLoop loop;
    m_state->waiters.push_back(&loop);
    // A safety net for a wake-up that cannot be queued (application
    // shutting down): look again now and then.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop] { loop.exit(0); });
    poll.start(100);
    // The wake-up is queued to this thread, so it cannot be lost between the
    // test above and exec() below.
    while (m_state->alive) loop.exec();
    auto& waiters = m_state->waiters;
    waiters.erase(std::remove(waiters.begin(), waiters.end(), &loop), waiters.end());
}

}  // namespace platform::ui
