#pragma once
// A "named mutex" on a lock file of this user. Opening it reports whether
// another process already holds it, and this process then holds it too until
// it closes, so a later start is refused while any holder lives. The lock
// dies with the process (open-file-description locks).
#include <string>

namespace platform::core {

constexpr unsigned long ERROR_ALREADY_EXISTS = 183;

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { Close(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Opens the lock at path (created 0600 when missing; a link, anything
    // but a regular file, or another user's file is refused). Returns 0 when
    // this is the first holder, ERROR_ALREADY_EXISTS when another process
    // holds it, or another code (errno) when the file could not be opened or
    // locked; a failed open leaves IsOpen() false.
    unsigned long Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    void Close();

private:
    int m_fd = -1;
};

}  // namespace platform::core
