/*
 * Computes zlib CRC-32 over byte ranges of a ByteFile, reading 256 KiB at a time. RunningCrc keeps
 * a position and a running sum, so successive AdvanceTo calls extend one CRC. FileCrc32 runs it
 * over a whole file with no budget. FindEndByCrc advances one RunningCrc through ascending
 * candidate ends and checks the sum at each, so no byte is read twice however many candidates
 * there are.
 */
#include "engine/salvage/ZipCrc.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "platform/core/RunningFlag.h"

using platform::core::ByteFile;

namespace {
// This is also the most that one read step can take from the budget.
constexpr std::size_t PIECE = 262144;
}

RunningCrc::RunningCrc(ByteFile& file, std::uint64_t start)
    : m_file(file),
      m_position(start),
      m_crc(static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0))),
      m_buffer(new (std::nothrow) unsigned char[PIECE]) {}

bool RunningCrc::AdvanceTo(std::uint64_t end, std::uint64_t& budget) {
    // Reading only moves forward, so an end before the position cannot be reached.
    if (!m_buffer || end < m_position) return false;
    while (m_position < end) {
        // A Stop ends a long read at once.
        if (platform::core::ReadRunningFlag() == 0) return false;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(end - m_position, PIECE));
        // The whole step must fit the budget before anything is read. With 100000 bytes of budget
        // and 262144 wanted, it stops with nothing read.
        if (want > budget) return false;
        const std::int64_t got = m_file.ReadAt(m_position, m_buffer.get(), want);
        // A short positive read just loops again; 0 or negative means the file ended or the read
        // failed.
        if (got <= 0) return false;
        budget -= static_cast<std::uint64_t>(got);
        m_crc = static_cast<std::uint32_t>(crc32(m_crc, m_buffer.get(), static_cast<uInt>(got)));
        m_position += static_cast<std::uint64_t>(got);
    }
    return true;
}

bool FileCrc32(ByteFile& file, std::uint32_t& crc, std::uint64_t& length) {
    const std::int64_t size = file.Size();
    if (size < 0) return false;
    RunningCrc running(file, 0);
    std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();
    if (!running.AdvanceTo(static_cast<std::uint64_t>(size), unlimited)) return false;
    crc = running.Value();
    length = static_cast<std::uint64_t>(size);
    return true;
}

std::uint64_t FindEndByCrc(ByteFile& archive, std::uint64_t archiveLength, std::uint64_t dataStart,
                           std::uint32_t crc, const std::uint64_t* sorted, std::size_t count,
                           const std::uint64_t* extra, std::size_t extraCount, std::uint64_t& budget) {
    // Sorts a copy, leaving the caller's array untouched.
    std::vector<std::uint64_t> more(extra, extra + extraCount);
    std::sort(more.begin(), more.end());
    const std::uint64_t* next = std::upper_bound(sorted, sorted + count, dataStart);
    const std::uint64_t* const last = sorted + count;
    auto extraAt = std::upper_bound(more.begin(), more.end(), dataStart);

    RunningCrc running(archive, dataStart);
    std::uint64_t reached = dataStart;
    // The two ascending lists are walked together, each end tried once.
    while (next != last || extraAt != more.end()) {
        std::uint64_t end;
        // On equal offsets the sorted list goes first, and the duplicate is then skipped as not
        // after reached.
        if (extraAt == more.end() || (next != last && *next <= *extraAt))
            end = *next++;
        else
            end = *extraAt++;
        if (end <= reached) continue;
        // Ends come in ascending order, so once one lies past the archive or cannot be read, no
        // later one can match.
        if (end > archiveLength || !running.AdvanceTo(end, budget)) return 0;
        reached = end;
        if (running.Value() == crc) return end;
    }
    return 0;
}
