#pragma once
// Sends the engine's progress messages to its progress window. Positions that
// repeat the last one sent are dropped: they would not move the bar.
#include <cstdint>

#include "platform/core/Messages.h"

class ProgressSender {
public:
    explicit ProgressSender(platform::core::HWND target) : m_target(target) {}

    void Range(std::int64_t low, std::int64_t high) {
        platform::core::SendMessage(m_target, platform::core::WM_PROGRESS_RANGE,
                                    static_cast<platform::core::WPARAM>(low),
                                    static_cast<platform::core::LPARAM>(high));
        m_hasLast = false;
    }

    void Position(std::int64_t pos) {
        if (m_hasLast && pos == m_last) return;
        m_hasLast = true;
        m_last = pos;
        platform::core::SendMessage(m_target, platform::core::WM_PROGRESS_POS,
                                    static_cast<platform::core::WPARAM>(pos), 0);
    }

private:
    platform::core::HWND m_target;
    bool m_hasLast = false;
    std::int64_t m_last = 0;
};
