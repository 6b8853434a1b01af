#pragma once
// Test receivers for the engine's progress messages and running flag.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Messages.h"

namespace testsupport {

// Records every message it receives, in order; onMessage (when set) runs
// after each one is recorded, e.g. to clear the running flag.
class ProgressRecorder : public platform::core::MessageTarget {
public:
    struct Message {
        platform::core::UINT msg;
        platform::core::WPARAM wParam;
        platform::core::LPARAM lParam;
    };

    ProgressRecorder() = default;
    ~ProgressRecorder() override { Unregister(); }

    platform::core::LRESULT WindowProc(platform::core::UINT msg, platform::core::WPARAM wParam,
                                       platform::core::LPARAM lParam) override;

    // The values of the WM_PROGRESS_POS messages, in order.
    std::vector<std::uint64_t> Positions() const;

    std::vector<Message> messages;
    std::function<void(const Message&)> onMessage;
};

// Binds a running flag set to 1 for the lifetime of the object (the engine
// reads it through platform::core::ReadRunningFlag).
class RunningFlagScope {
public:
    RunningFlagScope();
    ~RunningFlagScope();
    RunningFlagScope(const RunningFlagScope&) = delete;
    RunningFlagScope& operator=(const RunningFlagScope&) = delete;
    void Stop() { flag.store(0); }

    std::atomic<int> flag{1};
};

}  // namespace testsupport
