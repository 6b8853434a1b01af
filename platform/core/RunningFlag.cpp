/*
 * The bound pointer is itself atomic, so binding and reading from different threads need no lock.
 */
#include "platform/core/RunningFlag.h"

namespace platform::core {
namespace {
std::atomic<std::atomic<int>*> g_flag{nullptr};
}

void BindRunningFlag(std::atomic<int>* flag) { g_flag.store(flag); }

int ReadRunningFlag() {
    std::atomic<int>* flag = g_flag.load();
    return flag ? flag->load() : 0;
}

}  // namespace platform::core
