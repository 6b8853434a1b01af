/*
 * Wraps one POSIX descriptor per ByteFile. Opens refuse a final link (except OpenInput) and refuse
 * a folder, and reads, writes and opens that a signal interrupts are retried. Every write goes
 * through WriteToDescriptor, where a process-wide test hook can inject an errno; FreeSpace
 * likewise asks its own hook before the file system. The whole-file helpers each use one ByteFile
 * and unlink the target when a write or the final close fails, so a failed write leaves no partial
 * file.
 */
#include "platform/core/ByteFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace platform::core {

namespace {
std::atomic<WriteFaultHook> g_writeFaultHook{nullptr};
std::atomic<FreeSpaceHook> g_freeSpaceHook{nullptr};
}

void SetWriteFaultHook(WriteFaultHook hook) { g_writeFaultHook.store(hook); }
void SetFreeSpaceHook(FreeSpaceHook hook) { g_freeSpaceHook.store(hook); }

std::size_t WriteToDescriptor(int fd, const void* data, std::size_t size) {
    const auto* in = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        if (const WriteFaultHook hook = g_writeFaultHook.load()) {
            // A non-zero answer acts like a failed write: errno is set and the loop stops with the
            // bytes already done, so the caller sees a short count.
            if (const int fault = hook(fd, size - done)) {
                errno = fault;
                break;
            }
        }
        ssize_t n = ::write(fd, in + done, size - done);
        if (n < 0) {
            // A signal retries the same chunk; any other error ends the loop and leaves errno for
            // the caller.
            if (errno == EINTR) continue;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

ByteFile::ByteFile(ByteFile&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

ByteFile& ByteFile::operator=(ByteFile&& other) noexcept {
    if (this != &other) {
        // Closes this object's own descriptor so the move does not leak it. The self check keeps
        // self-assignment from closing the descriptor it would then take.
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool ByteFile::Open(const std::string& path, Mode mode) { return OpenAt(AT_FDCWD, path, mode); }

bool ByteFile::OpenAt(int dirFd, const std::string& name, Mode mode) {
    Close();
    // O_NOFOLLOW refuses a link in the last component of name. The 0644 mode matters only to the
    // creating modes.
    int flags = O_CLOEXEC | O_NOFOLLOW;
    switch (mode) {
        case Mode::Read: flags |= O_RDONLY; break;
        case Mode::CreateTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case Mode::CreateExclusive: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
        case Mode::ReadWrite: flags |= O_RDWR; break;
    }
    int fd;
    do {
        fd = ::openat(dirFd, name.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st {};
    // An O_RDONLY open of a folder succeeds, so a folder is refused here after the fact.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool ByteFile::OpenInput(const std::string& path) {
    Close();
    // Non-blocking, so that opening a FIFO or a device does not wait for a
    // peer; the type is then checked on what was opened.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st {};
    // flags is -1 when fstat fails or the file is not regular, which sends both cases to the close
    // below. For a regular file, O_NONBLOCK is cleared so later reads block normally.
    const int flags = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool ByteFile::Close() {
    if (m_fd < 0) return true;
    int rc = ::close(m_fd);
    // The descriptor is given up even when close reports an error, so it is never closed twice.
    m_fd = -1;
    return rc == 0;
}

std::int64_t ByteFile::Read(void* buffer, std::size_t size) {
    if (m_fd < 0) return -1;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(m_fd, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Bytes already read win over the error: the caller gets the short count now, and -1
            // only from a later call if the error repeats.
            return done ? static_cast<std::int64_t>(done) : -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t ByteFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
    if (m_fd < 0) return -1;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // The offset advances with done, so a short pread continues where it stopped.
        ssize_t n = ::pread(m_fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return done ? static_cast<std::int64_t>(done) : -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool ByteFile::Write(const void* data, std::size_t size) {
    if (m_fd < 0) return false;
    return WriteToDescriptor(m_fd, data, size) == size;
}

bool ByteFile::Seek(std::uint64_t offset) {
    if (m_fd < 0) return false;
    return ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool ByteFile::Truncate(std::uint64_t size) {
    if (m_fd < 0) return false;
    int rc;
    do {
        rc = ::ftruncate(m_fd, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    // Moves the position to the new end, so after Truncate(0) the next Write starts at byte 0.
    return rc == 0 && Seek(size);
}

std::int64_t ByteFile::Tell() const {
    if (m_fd < 0) return -1;
    return ::lseek(m_fd, 0, SEEK_CUR);
}

std::int64_t ByteFile::Size() const {
    if (m_fd < 0) return -1;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return -1;
    return st.st_size;
}

std::int64_t ByteFile::FreeSpace() const {
    if (m_fd < 0) return -1;
    if (const FreeSpaceHook hook = g_freeSpaceHook.load()) return hook(m_fd);
    struct statvfs vfs {};
    if (::fstatvfs(m_fd, &vfs) != 0) return -1;
    const unsigned long long bytes = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
    // f_bavail counts blocks free to unprivileged users. The product is clamped so it never turns
    // negative as int64.
    return bytes > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(bytes);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    ByteFile file;
    if (!file.Open(path, ByteFile::Mode::Read)) return false;
    std::int64_t size = file.Size();
    if (size < 0) return false;
    // Sized from fstat, then shrunk to what Read got, so a file that shrank meanwhile yields its
    // shorter content; growth past that size is not read.
    out.resize(static_cast<std::size_t>(size));
    std::int64_t got = file.Read(out.data(), out.size());
    if (got < 0) {
        out.clear();
        return false;
    }
    out.resize(static_cast<std::size_t>(got));
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& data) {
    ByteFile file;
    if (!file.Open(path, ByteFile::Mode::CreateTruncate)) return false;
    bool ok = file.Write(data);
    // Close runs even after a failed write, and its own failure also counts.
    ok = file.Close() && ok;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

bool CopyFileNoFollow(const std::string& from, const std::string& to) {
    ByteFile in;
    if (!in.Open(from, ByteFile::Mode::Read)) return false;
    ByteFile out;
    if (!out.Open(to, ByteFile::Mode::CreateTruncate)) return false;
    std::vector<char> buffer(64 * 1024);
    bool ok = true;
    for (;;) {
        std::int64_t got = in.Read(buffer.data(), buffer.size());
        // got 0 is the end and ends the loop with ok unchanged.
        if (got < 0) ok = false;
        if (got <= 0) break;
        if (!out.Write(buffer.data(), static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    ok = out.Close() && ok;
    if (!ok) ::unlink(to.c_str());
    return ok;
}

}  // namespace platform::core
