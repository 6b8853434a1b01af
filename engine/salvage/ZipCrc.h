#pragma once
// CRC-32 of bytes of a file, as ZIP records it for each entry: used to tell
// whether an entry file came out whole, and where stored data whose sizes
// are damaged really ends.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/ByteFile.h"

// The CRC-32 of a file's bytes from a start offset, read on in pieces.
class RunningCrc {
public:
    RunningCrc(platform::core::ByteFile& file, std::uint64_t start);
    // Reads on up to offset end (at most `budget` bytes, taken off it).
    // False when the file ends, a read fails, the budget runs out or the
    // running flag is cleared (a Stop) first.
    bool AdvanceTo(std::uint64_t end, std::uint64_t& budget);
    std::uint32_t Value() const { return m_crc; }

private:
    platform::core::ByteFile& m_file;
    std::uint64_t m_position;
    std::uint32_t m_crc;
    std::unique_ptr<unsigned char[]> m_buffer;
};

// The CRC-32 and length of a whole file open to read; false when it cannot
// be read (or a Stop came first).
bool FileCrc32(platform::core::ByteFile& file, std::uint32_t& crc, std::uint64_t& length);

// Where stored data that starts at dataStart ends when its CRC-32 is crc:
// the first candidate end at which the bytes from dataStart have that
// CRC-32. The candidates are the `count` ascending offsets at `sorted` and
// the `extraCount` offsets at `extra` (any order); those not after
// dataStart, or past the end of the archive, are skipped. At most `budget`
// bytes are read (taken off it). 0 when no candidate matches.
std::uint64_t FindEndByCrc(platform::core::ByteFile& archive, std::uint64_t archiveLength, std::uint64_t dataStart,
                           std::uint32_t crc, const std::uint64_t* sorted, std::size_t count,
                           const std::uint64_t* extra, std::size_t extraCount, std::uint64_t& budget);
