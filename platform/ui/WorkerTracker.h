#pragma once
// Tracks the one worker thread of a page: alive from Start until its
// function has returned. The UI thread waits for its end with a nested
// event loop, so the worker's synchronous calls to the UI are still served
// while it waits; the UI thread never blocks on the worker.
#include <functional>
#include <memory>
#include <thread>

namespace platform::ui {

class WorkerTracker {
public:
    WorkerTracker();
    // Waits for a worker that is still alive (which callers should have done
    // before), then joins it.
    ~WorkerTracker();
    WorkerTracker(const WorkerTracker&) = delete;
    WorkerTracker& operator=(const WorkerTracker&) = delete;

    // Starts fn on a new thread; false (and fn not run) while a worker is
    // still alive. fn must not throw.
    bool Start(std::function<void()> fn);
    bool IsAlive() const;
    // UI thread: returns once no worker is alive, running the event loop
    // meanwhile. Returns at once when none is alive.
    void WaitForEnd();

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace platform::ui
