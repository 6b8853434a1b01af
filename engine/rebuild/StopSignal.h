#pragma once
// Whether a Stop came while a step runs: the running flag cleared since the
// step began. A step that began with the flag already clear (a Stop during
// an earlier step, which then left it little to do) runs to its end.
#include "platform/core/RunningFlag.h"

class StopSignal {
public:
    StopSignal() : m_runningAtStart(platform::core::ReadRunningFlag() != 0) {}
    bool Stopped() const { return m_runningAtStart && platform::core::ReadRunningFlag() == 0; }

private:
    bool m_runningAtStart;
};
