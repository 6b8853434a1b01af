/*
 * Maps a regular file private and read-only, then closes the descriptor, since the mapping alone
 * keeps the pages reachable. AvailableMemoryBytes reads the kernel's MemAvailable line.
 */
#include "platform/core/MappedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::core {

bool MappedFile::Open(const std::string& path) {
    Close();
    int fd;
    do {
        // O_NONBLOCK keeps a FIFO at path from stalling the open; it then fails the S_ISREG check.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    void* data = nullptr;
    // An empty file gets no mapping: it stays open with a null pointer and size 0.
    if (size > 0) {
        data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) {
            ::close(fd);
            return false;
        }
        // Read ahead generously: the engine walks the file from start to end.
        ::madvise(data, size, MADV_SEQUENTIAL);
    }
    ::close(fd);  // the mapping keeps the file
    m_pData = static_cast<const char*>(data);
    m_nSize = size;
    m_bOpen = true;
    return true;
}

void MappedFile::Close() {
    if (m_pData) ::munmap(const_cast<char*>(m_pData), m_nSize);
    m_pData = nullptr;
    m_nSize = 0;
    m_bOpen = false;
}

void MappedFile::ReleasePages(std::size_t from, std::size_t to) const {
    if (!m_pData || from >= to) return;
    if (to > m_nSize) to = m_nSize;
    static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds from up and to down to page boundaries, so only whole pages inside the range are
    // dropped. With 4096-byte pages, [100, 9000) becomes [4096, 8192). The file's end counts as a
    // boundary.
    const std::size_t first = (from + page - 1) / page * page;
    const std::size_t last = to == m_nSize ? to : to / page * page;
    if (first >= last) return;
    ::madvise(const_cast<char*>(m_pData) + first, last - first, MADV_DONTNEED);
}

std::uint64_t AvailableMemoryBytes() {
    std::FILE* file = std::fopen("/proc/meminfo", "re");
    if (!file) return 0;
    char line[256];
    std::uint64_t kilobytes = 0;
    while (std::fgets(line, sizeof line, file)) {
        unsigned long long value = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &value) == 1) {
            kilobytes = value;
            break;
        }
    }
    std::fclose(file);
    return kilobytes * 1024;
}

}  // namespace platform::core
