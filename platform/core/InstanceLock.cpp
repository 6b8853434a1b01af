#include "platform/core/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform::core {
namespace {

bool SetOfdLock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True when another open file description holds a lock on the file.
bool OthersHold(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

void SleepBriefly() {
    struct timespec pause {0, 2 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
}

}  // namespace

std::string DefaultInstanceLockPath() {
    if (const char* custom = std::getenv("VESKARO_INSTANCE_LOCK"); custom && *custom) return custom;
    return "/tmp/.ZADAVAVIVUDADARURARE2.0_EXE_RUNNING.lock";
}

unsigned long InstanceLock::Open(const std::string& path) {
    Close();
    // Shared by every user of the machine: readable and writable by all, and
    // never opened through a symbolic link.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    bool writable = fd >= 0;
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return static_cast<unsigned long>(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return static_cast<unsigned long>(EINVAL);
    }
    if (st.st_uid == ::geteuid()) ::fchmod(fd, 0666);  // the umask must not lock others out

    // The first holder takes the lock exclusively, which proves nobody else
    // holds it, then shares it so later starts can hold it alongside.
    // A later start fails the exclusive try and joins as a sharer; while a
    // first holder is between its two steps the shared try fails, so retry.
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (!writable) {
            // A file we may only read cannot be locked exclusively: ask
            // whether anyone holds it instead, then share it.
            if (!SetOfdLock(fd, F_RDLCK)) {
                if (errno != EAGAIN && errno != EACCES) break;
                SleepBriefly();
                continue;
            }
            m_fd = fd;
            return OthersHold(fd) ? ERROR_ALREADY_EXISTS : 0;
        }
        if (SetOfdLock(fd, F_WRLCK)) {
            SetOfdLock(fd, F_RDLCK);
            m_fd = fd;
            return 0;
        }
        if (errno != EAGAIN && errno != EACCES) break;
        if (SetOfdLock(fd, F_RDLCK)) {
            m_fd = fd;
            return ERROR_ALREADY_EXISTS;
        }
        if (errno != EAGAIN && errno != EACCES) break;
        SleepBriefly();
    }
    unsigned long code = static_cast<unsigned long>(errno ? errno : EAGAIN);
    ::close(fd);
    return code;
}

void InstanceLock::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

}  // namespace platform::core
