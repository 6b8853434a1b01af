/*
 * Test doubles for the engine's messaging: ProgressRecorder logs each message it receives and can
 * react to it, while RunningFlagScope binds its own flag for as long as it lives.
 */
#include "support/ProgressRecorder.h"

#include "platform/core/RunningFlag.h"

namespace testsupport {

platform::core::LRESULT ProgressRecorder::WindowProc(platform::core::UINT msg, platform::core::WPARAM wParam,
                                                     platform::core::LPARAM lParam) {
    messages.push_back({msg, wParam, lParam});
    // The callback runs after recording, so the message is already the last one in messages.
    if (onMessage) onMessage(messages.back());
    return 0;
}

std::vector<std::uint64_t> ProgressRecorder::Positions() const {
    std::vector<std::uint64_t> out;
    for (const Message& m : messages)
        if (m.msg == platform::core::WM_PROGRESS_POS) out.push_back(m.wParam);
    return out;
}

RunningFlagScope::RunningFlagScope() { platform::core::BindRunningFlag(&flag); }
RunningFlagScope::~RunningFlagScope() { platform::core::BindRunningFlag(nullptr); }

}  // namespace testsupport
