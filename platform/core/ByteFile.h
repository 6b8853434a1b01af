#pragma once
// Byte files over POSIX descriptors: never follow a symbolic link in the last
// component, check every result, throw nothing.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::core {

class ByteFile {
public:
    enum class Mode {
        Read,             // existing file, read only
        CreateTruncate,   // write only; created or emptied
        CreateExclusive,  // write only; fails if the name exists
        ReadWrite,        // existing file, read and write
    };

    ByteFile() = default;
    ~ByteFile() { Close(); }
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;
    ByteFile(ByteFile&& other) noexcept;
    ByteFile& operator=(ByteFile&& other) noexcept;

    bool Open(const std::string& path, Mode mode);
    // Opens name relative to the folder open at the descriptor dirFd (a
    // link in name is never followed).
    bool OpenAt(int dirFd, const std::string& name, Mode mode);
    bool IsOpen() const { return m_fd >= 0; }
    // Closes; false when the close reported an error (data may be lost).
    bool Close();

    // Reads up to size bytes; returns the count, 0 at the end, -1 on error.
    // Retries interrupted and short reads until size or the end.
    std::int64_t Read(void* buffer, std::size_t size);
    // Reads up to size bytes at offset without moving the position.
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size);
    // Writes all bytes; false on any error.
    bool Write(const void* data, std::size_t size);
    bool Write(const std::string& data) { return Write(data.data(), data.size()); }
    bool Seek(std::uint64_t offset);
    // Current position, or -1.
    std::int64_t Tell() const;
    // File length, or -1.
    std::int64_t Size() const;

private:
    int m_fd = -1;
};

// Whole-file helpers.
bool ReadWholeFile(const std::string& path, std::string& out);
// Creates or replaces path (not following a link) with data; on failure the
// partial file is removed.
bool WriteWholeFile(const std::string& path, const std::string& data);

}  // namespace platform::core
