#pragma once
// Byte files over POSIX descriptors: never follow a symbolic link in the last
// component (but for OpenInput), check every result, throw nothing.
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
    // Opens an input to read, such as a package chosen by the user: a link
    // is followed, and only a regular file is accepted. A FIFO, a device or
    // a folder is refused at once (the open never blocks).
    bool OpenInput(const std::string& path);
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
    // Cuts or extends the file to size bytes and moves the position there.
    bool Truncate(std::uint64_t size);
    // Current position, or -1.
    std::int64_t Tell() const;
    // File length, or -1.
    std::int64_t Size() const;
    // Bytes that an unprivileged writer can still write on the file
    // system that holds this file, or -1 when it cannot be told.
    std::int64_t FreeSpace() const;

private:
    int m_fd = -1;
};

// Writes size bytes to the descriptor fd, going on after interrupted and
// short writes. Returns the count written: less than size only after an
// error, which errno then holds.
std::size_t WriteToDescriptor(int fd, const void* data, std::size_t size);

// Test seam: when set, the hook is asked before each write of
// WriteToDescriptor with the descriptor and the count to write; a non-zero
// answer fails that write with it as errno (a full disk, for instance).
// Only tests install one.
using WriteFaultHook = int (*)(int fd, std::size_t size);
void SetWriteFaultHook(WriteFaultHook hook);

// Test seam: when set, FreeSpace answers with the hook's answer for the
// descriptor instead of asking the file system (a nearly full disk, for
// instance). Only tests install one.
using FreeSpaceHook = std::int64_t (*)(int fd);
void SetFreeSpaceHook(FreeSpaceHook hook);

// Whole-file helpers.
bool ReadWholeFile(const std::string& path, std::string& out);
// Creates or replaces path (not following a link) with data; on failure the
// partial file is removed.
bool WriteWholeFile(const std::string& path, const std::string& data);
// Copies from to to, replacing to; neither side is opened through a link.
// A failed copy leaves no partial file behind.
bool CopyFileNoFollow(const std::string& from, const std::string& to);

}  // namespace platform::core
