/*
 * Holds one folder descriptor and reaches what lies below it with the *at calls, after
 * IsPlainComponent has refused any name that could climb out or hold a separator. Child folders
 * open with O_NOFOLLOW, and files go through ByteFile::OpenAt, which also refuses a final link, so
 * each step stays inside the opened folder.
 */
#include "platform/core/FolderHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::core {

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool FolderHandle::Open(const std::string& path) {
    Close();
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    m_fd = fd;
    return fd >= 0;
}

void FolderHandle::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool FolderHandle::OpenChild(const std::string& name, bool create, FolderHandle& out) const {
    out.Close();
    if (m_fd < 0 || !IsPlainComponent(name)) return false;
    // mkdirat's result is ignored. An existing entry only makes it fail, and whether that entry is
    // a real folder is decided by the openat below, which refuses a link or a file.
    if (create) ::mkdirat(m_fd, name.c_str(), 0777);  // an existing level is fine
    int fd;
    do {
        fd = ::openat(m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    out.m_fd = fd;
    return fd >= 0;
}

bool FolderHandle::CreateFile(const std::string& name, ByteFile& out) const {
    out.Close();
    if (m_fd < 0 || !IsPlainComponent(name)) return false;
    return out.OpenAt(m_fd, name, ByteFile::Mode::CreateTruncate);
}

bool FolderHandle::OpenFile(const std::string& name, ByteFile& out) const {
    out.Close();
    if (m_fd < 0 || !IsPlainComponent(name)) return false;
    return out.OpenAt(m_fd, name, ByteFile::Mode::Read);
}

bool FolderHandle::FileIdentity(const std::string& name, FileId& id) const {
    if (m_fd < 0 || !IsPlainComponent(name)) return false;
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW makes a link describe itself, so a link to a regular file fails the
    // S_ISREG test.
    if (::fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
    id.device = static_cast<unsigned long long>(st.st_dev);
    id.inode = static_cast<unsigned long long>(st.st_ino);
    return true;
}

bool FolderHandle::RemoveFile(const std::string& name) const {
    if (m_fd < 0 || !IsPlainComponent(name)) return false;
    return ::unlinkat(m_fd, name.c_str(), 0) == 0;
}

bool FolderHandle::RenameFile(const std::string& from, const std::string& to) const {
    if (m_fd < 0 || !IsPlainComponent(from) || !IsPlainComponent(to)) return false;
    return ::renameat(m_fd, from.c_str(), m_fd, to.c_str()) == 0;
}

bool IsPlainComponent(const std::string& name) {
    // The zero-byte check matters because c_str would cut the name there: "a\0b" would reach the
    // system as "a".
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace platform::core
