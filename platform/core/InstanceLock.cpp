#include "platform/core/InstanceLock.h"

#include <cerrno>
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

void SleepBriefly() {
    struct timespec pause {0, 2 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
}

}  // namespace

unsigned long InstanceLock::Open(const std::string& path) {
    Close();
    if (path.empty()) return static_cast<unsigned long>(ENOENT);
    // This user's own file, never opened through a symbolic link.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return static_cast<unsigned long>(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return static_cast<unsigned long>(EINVAL);
    }

    // The first holder takes the lock exclusively, which proves nobody else
    // holds it, then shares it so later starts can hold it alongside.
    // A later start fails the exclusive try and joins as a sharer; while a
    // first holder is between its two steps the shared try fails, so retry.
    for (int attempt = 0; attempt < 500; ++attempt) {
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
    // Contended for the whole while: another instance keeps the lock
    // exclusively, which only a running one does.
    if (errno == EAGAIN || errno == EACCES) {
        m_fd = fd;
        return ERROR_ALREADY_EXISTS;
    }
    unsigned long code = static_cast<unsigned long>(errno ? errno : EINVAL);
    ::close(fd);
    return code;
}

void InstanceLock::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

}  // namespace platform::core
