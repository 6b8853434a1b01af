#pragma once
// Access to the application's running/cancellation flag for code that cannot
// see the application object (the engine). The application binds its member
// at construction; tests bind their own.
#include <atomic>

namespace platform::core {

void BindRunningFlag(std::atomic<int>* flag);
// The flag's value; 0 when nothing is bound.
int ReadRunningFlag();

}  // namespace platform::core
