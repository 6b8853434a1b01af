#pragma once
// A machine-wide "named mutex" on a lock file. Opening it reports whether
// another process already holds it, and this process then holds it too until
// it closes, so a later start is refused while any holder lives. The lock
// dies with the process (open-file-description locks).
#include <string>

namespace platform::core {

constexpr unsigned long ERROR_ALREADY_EXISTS = 183;

// Where the application's lock lives: the environment variable
// VESKARO_INSTANCE_LOCK when set (tests), else a fixed machine-wide file.
std::string DefaultInstanceLockPath();

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { Close(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Opens the lock. Returns 0 when this is the first holder,
    // ERROR_ALREADY_EXISTS when another process holds it, or another code
    // (errno) when the file could not be opened or locked; a failed open
    // leaves IsOpen() false.
    unsigned long Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    void Close();

private:
    int m_fd = -1;
};

}  // namespace platform::core
