#pragma once
// A regular file mapped read-only into memory: its bytes are read from the
// page cache on demand instead of being copied into the heap, so a large
// file costs address space rather than memory. Pages already read can be
// given back (ReleasePages); they are read again if touched later.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::core {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the regular file at path (never through a symbolic link). False
    // for a missing path, a link, anything but a regular file, or a file
    // that cannot be mapped. An empty file maps to no bytes.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_bOpen; }
    void Close();

    std::string_view Bytes() const { return {m_pData, m_nSize}; }
    std::size_t Size() const { return m_nSize; }

    // Drops the resident pages that lie wholly inside [from, to) from this
    // process (the file's page cache keeps them); a hint, never a failure.
    void ReleasePages(std::size_t from, std::size_t to) const;

private:
    const char* m_pData = nullptr;
    std::size_t m_nSize = 0;
    bool m_bOpen = false;
};

// The memory the system reports available to new work (MemAvailable), in
// bytes; 0 when it cannot be read.
std::uint64_t AvailableMemoryBytes();

}  // namespace platform::core
