#include "engine/salvage/Zip.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>

#include "engine/salvage/ZipCrc.h"
#include "engine/salvage/ZipEntryName.h"
#include "engine/salvage/ZipRecords.h"
#include "platform/core/FolderHandle.h"
#include "platform/core/RunningFlag.h"

using platform::core::ByteFile;
using platform::core::FolderHandle;
using namespace ziprec;

namespace {

constexpr std::uint64_t PROGRESS_MAX = 1000;
// Scan positions are reported at each multiple of this many bytes.
constexpr std::uint64_t PROGRESS_STEP = 10000;
// Longest entry name used (longer ones are passed over).
constexpr std::uint16_t NAME_LIMIT = 1024;
// The name under which a later copy of a path already written is written
// before it is settled with the earlier one: no entry's file can have it,
// since entry names are split into folder levels at every backslash.
const char* const LATER_COPY_NAME = "\\later copy";
// Searches for a stored entry's end by its CRC-32 read at most this many
// times the archive's length in all.
constexpr std::uint64_t CRC_SEARCH_FACTOR = 4;

bool Running() { return platform::core::ReadRunningFlag() != 0; }

// First index c in [k, limit) where a local-header or central-directory
// signature begins; limit when there is none. buf holds limit + 3 bytes.
std::uint64_t NextSignature(const unsigned char* buf, std::uint64_t k, std::uint64_t limit) {
    while (k < limit) {
        const void* p = std::memchr(buf + k, 0x50, static_cast<std::size_t>(limit - k));
        if (!p) return limit;
        const std::uint64_t c = static_cast<std::uint64_t>(static_cast<const unsigned char*>(p) - buf);
        if (IsLocalHeader(buf + c) || IsCentralHeader(buf + c)) return c;
        k = c + 1;
    }
    return limit;
}

// The output file of one deflated entry behind a write buffer. Each inflate
// call is given its output space at the end of what the buffer keeps; what
// the call produced is kept only when Keep is called for it, so the output of
// a failing call is dropped without a copy.
class EntryOutput {
public:
    static constexpr std::size_t CAPACITY = 1048576;
    using Writer = std::function<bool(const void*, std::size_t)>;

    explicit EntryOutput(Writer write)
        : m_write(std::move(write)), m_buffer(new (std::nothrow) unsigned char[CAPACITY]) {}
    bool Ready() const { return m_buffer != nullptr; }
    // True once a write failed: the entry ends.
    bool Failed() const { return m_failed; }
    // Space for n bytes (at most CAPACITY); null once a write failed.
    unsigned char* Space(std::size_t n) {
        if (CAPACITY - m_used < n && !Flush()) return nullptr;
        return m_buffer.get() + m_used;
    }
    void Keep(std::size_t n) { m_used += n; }
    bool Flush() {
        if (!m_failed && m_used > 0 && !m_write(m_buffer.get(), m_used)) m_failed = true;
        m_used = 0;
        return !m_failed;
    }

private:
    Writer m_write;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_used = 0;
    bool m_failed = false;
};

// The zlib stream of one deflated entry: raw deflate data (window bits -15),
// set up anew after each data error.
class RawInflater {
public:
    RawInflater() { Init(); }
    ~RawInflater() { inflateEnd(&m_stream); }
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;

    z_stream& Stream() { return m_stream; }
    // After a data error: a fresh decoder; the input not yet consumed stays.
    void Restart() {
        inflateEnd(&m_stream);
        Init();
    }
    // After a memory error: no decoder; every later call fails.
    void Release() { inflateEnd(&m_stream); }

private:
    void Init() {
        m_stream.zalloc = Z_NULL;
        m_stream.zfree = Z_NULL;
        m_stream.opaque = Z_NULL;
        // A failed set-up leaves no decoder: every call then returns
        // Z_STREAM_ERROR and nothing is written.
        inflateInit2(&m_stream, -MAX_WBITS);
    }
    z_stream m_stream{};
};

}  // namespace

int Zip::ExtractAll(std::string archivePath, std::string destFolder) {
    m_bCentralDirFound = false;
    m_bLastRecordedCentral = false;
    m_bTooLargeForDisk = false;
    m_arrEntryOffsets.clear();
    m_arrNameParts.clear();
    m_decoded.Clear();
    m_copies.Clear();

    // Through a link too; a FIFO, a device or a folder is refused at once.
    if (!m_fileArchive.OpenInput(archivePath)) return 0;
    const std::int64_t length = m_fileArchive.Size();
    if (length < 0) {
        m_fileArchive.Close();
        return 0;
    }
    m_nArchiveLength = static_cast<std::uint64_t>(length);
    m_nCrcSearchBudget = CRC_SEARCH_FACTOR * m_nArchiveLength;

    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[SCAN_BLOCK_SIZE]);
    if (!buffer) {
        m_fileArchive.Close();
        return 0;
    }
    platform::core::SendMessage(m_hNotifyWnd, platform::core::WM_PROGRESS_RANGE, 0, PROGRESS_MAX);

    const std::uint64_t tailStart = ScanBlocks(buffer.get());
    ScanTail(buffer.get(), tailStart);
    buffer.reset();

    const bool written = ExtractEntries(destFolder);

    m_fileArchive.Close();
    SendPosValue(PROGRESS_MAX);
    return written ? 1 : 0;
}

// Whole 1 MiB blocks, as many as the archive holds (a jump over an entry's
// data counts the blocks it passes). Each local header that passes the header
// test is recorded; when the archive confirms where its data ends the scan
// goes on from there, otherwise from the end of the header. Returns where the
// tail scan begins.
std::uint64_t Zip::ScanBlocks(unsigned char* buffer) {
    const std::uint64_t blocks = m_nArchiveLength / SCAN_BLOCK_SIZE;
    std::uint64_t done = 0;
    std::uint64_t position = 0;
    // The scan never goes back before the end of what a recorded header
    // covered (its data, or the header itself).
    std::uint64_t floor = 0;

    while (done < blocks) {
        if (!Running()) break;
        const std::uint64_t start = position;
        // A short read (a read error, or a file that shrank) leaves the rest
        // to the tail scan.
        if (ReadArchive(start, buffer, SCAN_BLOCK_SIZE) != SCAN_BLOCK_SIZE) break;
        const Window window{buffer, start, SCAN_BLOCK_SIZE};

        std::uint64_t k = 0;
        std::uint64_t stoppedAt = 0;
        std::uint64_t counted = 1;
        bool jumped = false;
        bool stopped = false;
        while (k < SCAN_BLOCK_LIMIT) {
            if (!Running()) {
                stopped = true;
                break;
            }
            // The flag is read again after each report of the steps.
            const std::uint64_t next = NextSignature(buffer, k, SCAN_BLOCK_LIMIT);
            const std::uint64_t reached = StepTo(start + k, start + next) - start;
            k = reached;
            if (reached < next) {
                stopped = true;
                break;
            }
            if (k >= SCAN_BLOCK_LIMIT) break;
            if (IsCentralHeader(buffer + k)) {
                // The scan goes on: local headers may follow a directory
                // (packages joined, or one stored inside another).
                RecordCentral(start + k);
                if ((start + k) % PROGRESS_STEP == 0) SendPos(start + k);
                k += 1;
                continue;
            }
            const LocalHeader header = ParseLocalHeader(buffer + k);
            if (header.PassesScanTest()) {
                Record(start + k);
                std::uint64_t end = 0;
                if (ConfirmedDataEnd(start + k, buffer + k, window, end)) {
                    floor = end;
                    if (end - start >= SCAN_BLOCK_SIZE) {
                        jumped = true;
                        stoppedAt = end;
                        counted = (end - start) / SCAN_BLOCK_SIZE;
                    } else {
                        k = end - start;
                    }
                } else {
                    k += LOCAL_HEADER_SIZE;
                    floor = start + k;
                }
            } else {
                k += LOCAL_HEADER_SIZE;
            }
            SendPos(jumped ? stoppedAt : start + k);
            if (jumped) break;
        }
        if (!jumped) stoppedAt = start + k;
        position = std::max(stoppedAt >= LOCAL_HEADER_SIZE ? stoppedAt - LOCAL_HEADER_SIZE : 0, floor);
        done += counted;
        if (stopped) break;
    }
    return position;
}

// From start to the end of the file, in windows of the scan buffer. Every
// local-header signature is recorded without a header test; the scan goes on
// from the end of the entry's data when the archive confirms it, otherwise
// four bytes further.
void Zip::ScanTail(unsigned char* buffer, std::uint64_t start) {
    const std::uint64_t length = m_nArchiveLength;
    Window window{buffer, start, 0};
    std::uint64_t offset = start;
    while (offset < length && length - offset >= 4 && Running()) {
        if (offset < window.start || offset + 4 > window.start + window.length) {
            const std::size_t want = static_cast<std::size_t>(std::min(SCAN_BLOCK_SIZE, length - offset));
            const std::size_t got = ReadArchive(offset, buffer, want);
            if (got < 4) break;
            window.start = offset;
            window.length = got;
        }
        // Offsets tested in this window: those with four bytes inside it.
        const std::uint64_t testable = window.length - 3;
        const std::uint64_t k = offset - window.start;
        const std::uint64_t next = NextSignature(buffer, k, testable);
        const std::uint64_t reached = StepTo(offset, window.start + next);
        if (reached < window.start + next) break;
        offset = reached;
        if (next >= testable) continue;  // the window is used up

        const unsigned char* at = buffer + next;
        if (IsCentralHeader(at)) {
            RecordCentral(offset);
            if (offset % PROGRESS_STEP == 0) SendPos(offset);
            offset += 1;
            continue;
        }
        Record(offset);
        unsigned char header[LOCAL_HEADER_SIZE];
        std::uint64_t end = 0;
        if (ReadArchive(offset, header, sizeof header) == sizeof header &&
            ConfirmedDataEnd(offset, header, window, end)) {
            offset = end;
        } else {
            offset += 4;
        }
        SendPos(offset);
    }
}

std::uint64_t Zip::StepTo(std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t m = (from / PROGRESS_STEP + 1) * PROGRESS_STEP; m <= to; m += PROGRESS_STEP) {
        SendPos(m);
        if (!Running()) return m;
    }
    return to;
}

bool Zip::ConfirmedDataEnd(std::uint64_t offset, const unsigned char* headerBytes, const Window& window,
                           std::uint64_t& end) {
    const std::uint64_t length = m_nArchiveLength;
    const LocalHeader header = ParseLocalHeader(headerBytes);
    Sizes64 sizes;
    const std::uint64_t compressed = ReadZip64Sizes(offset, header, sizes) ? sizes.compressed : header.compressedSize;
    const std::uint64_t dataStart = offset + header.DataDistance();
    if (dataStart > length || compressed > length - dataStart) return false;
    end = dataStart + compressed;
    return RecordFollows(end, window);
}

bool Zip::ReadZip64Sizes(std::uint64_t offset, const LocalHeader& header, Sizes64& sizes) {
    if (!header.IsZip64() || header.extraLength == 0 || header.extraLength >= NEGATIVE_16) return false;
    // The sizes count only when the whole extra field lies in the archive.
    const std::uint64_t extraStart = offset + LOCAL_HEADER_SIZE + header.nameLength;
    if (extraStart > m_nArchiveLength || header.extraLength > m_nArchiveLength - extraStart) return false;
    unsigned char extra[ZIP64_SIZES_END];
    const std::size_t want = std::min<std::size_t>(header.extraLength, sizeof extra);
    return ReadArchive(extraStart, extra, want) == want && FindZip64Sizes(extra, header.extraLength, sizes);
}

bool Zip::RecordFollows(std::uint64_t end, const Window& window) {
    const std::uint64_t length = m_nArchiveLength;
    if (end == length) return true;
    if (end > length || length - end < 4) return false;
    unsigned char following[4];
    if (end >= window.start && end + 4 <= window.start + window.length) {
        std::memcpy(following, window.data + (end - window.start), 4);
    } else if (ReadArchive(end, following, 4) != 4) {
        return false;
    }
    return IsRecordAfterData(following);
}

bool Zip::WroteWhole(const std::string& path) {
    FolderHandle folder;
    std::string name;
    platform::core::FileId id;
    return FindCopy(path, folder, name, id) && m_copies.Complete(folder, name, id);
}

bool Zip::WroteInStep(const std::string& path) {
    FolderHandle folder;
    std::string name;
    platform::core::FileId id;
    return FindCopy(path, folder, name, id) && (m_copies.InStep(id) || m_copies.Complete(folder, name, id));
}

bool Zip::FindCopy(const std::string& path, FolderHandle& folder, std::string& name, platform::core::FileId& id) const {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return false;
    name = path.substr(slash + 1);
    return folder.Open(path.substr(0, slash + 1)) && m_copies.Knows(folder, name, id);
}

bool Zip::ExtractEntries(const std::string& destFolder) {
    FolderHandle dest;
    dest.Open(destFolder);  // when it cannot be opened, no entry yields a file
    const std::size_t count = m_arrEntryOffsets.size();
    SendPosValue(0);
    for (std::size_t j = 0; j < count; ++j) {
        if (!Running()) break;
        SendPosValue(static_cast<std::uint64_t>(j) * PROGRESS_MAX / count);
        // A failed write (a full disk) ends the extraction: what follows
        // would be cut as well.
        if (!ExtractEntry(j, dest)) return false;
    }
    return true;
}

std::uint64_t Zip::NextRecordedHeader(std::size_t index, std::uint64_t offset) const {
    const auto begin = m_arrEntryOffsets.begin() + static_cast<std::ptrdiff_t>(index + 1);
    const auto next = std::lower_bound(begin, m_arrEntryOffsets.end(), offset);
    return next == m_arrEntryOffsets.end() ? m_nArchiveLength : std::min(*next, m_nArchiveLength);
}

bool Zip::ExtractEntry(std::size_t index, const FolderHandle& dest) {
    const std::uint64_t length = m_nArchiveLength;
    const std::uint64_t offset = m_arrEntryOffsets[index];
    unsigned char headerBytes[LOCAL_HEADER_SIZE];
    if (ReadArchive(offset, headerBytes, sizeof headerBytes) != sizeof headerBytes) return true;
    // The central-directory offset at the end of the list yields nothing.
    if (!IsLocalHeader(headerBytes)) return true;
    const LocalHeader header = ParseLocalHeader(headerBytes);
    if (header.nameLength >= NAME_LIMIT) return true;

    EntryData entry;
    entry.index = index;
    entry.crc = header.crc;
    entry.compressed = header.compressedSize;
    entry.uncompressed = header.uncompressedSize;
    entry.start = offset + header.DataDistance();
    entry.saysStored = header.SaysStored();
    entry.saysDeflated = header.SaysDeflated();
    entry.zip64 = header.IsZip64();
    // Bytes that another entry's data used are not decoded again: an entry
    // whose data starts among them is passed over.
    if (m_decoded.Contains(entry.start)) return true;
    // Where the entry's data ends at the latest: the next header found, or
    // the end of the archive.
    entry.next = NextRecordedHeader(index, entry.start);

    const std::uint64_t headerEnd = offset + LOCAL_HEADER_SIZE;
    bool sizesKnown = false;
    if (header.AllowsDescriptor() && entry.next >= 16 && headerEnd < length && length - headerEnd > 12 &&
        entry.compressed == 0 && entry.uncompressed == 0)
        sizesKnown = TakeDescriptor(entry.next, entry.start, entry.zip64, entry.crc, entry.compressed,
                                    entry.uncompressed);

    char name[NAME_LIMIT];
    if (ReadArchive(headerEnd, name, header.nameLength) != header.nameLength) return true;
    bool makeFolders = false;
    // Folder entries (a name ending in "/") and refused names yield nothing.
    if (!SplitEntryName(std::string(name, header.nameLength), m_arrNameParts, makeFolders)) return true;

    Sizes64 sizes;
    if (ReadZip64Sizes(offset, header, sizes)) {
        entry.compressed = sizes.compressed;
        entry.uncompressed = sizes.uncompressed;
    }
    // Zeroed sizes without a descriptor, or a compressed size of 0 for
    // content that is not empty: the sizes are unknown, and the data is what
    // lies before the next header.
    entry.unsized = !sizesKnown && entry.compressed == 0;

    // Folder levels and the file, one name at a time below the destination,
    // never through a symbolic link.
    FolderHandle levels[2];
    const FolderHandle* folder = &dest;
    for (std::size_t i = 0; i + 1 < m_arrNameParts.size(); ++i) {
        FolderHandle& child = levels[i % 2];
        if (!folder->OpenChild(m_arrNameParts[i], makeFolders, child)) return true;
        folder = &child;
    }
    return WriteEntryFile(*folder, m_arrNameParts.back(), entry);
}

bool Zip::WriteEntryFile(const FolderHandle& folder, const std::string& name, const EntryData& entry) {
    // A complete copy of the path written before stays; an incomplete one
    // is settled with this one once it is written.
    platform::core::FileId earlier;
    const bool again = m_copies.Knows(folder, name, earlier);
    if (again && m_copies.Complete(folder, name, earlier)) return true;
    const std::string target = again ? std::string(LATER_COPY_NAME) : name;

    ByteFile out;
    if (!folder.CreateFile(target, out)) return true;
    const EntryWrite how = WriteData(out, entry);
    // A close can report a write that failed late.
    const bool closed = out.Close();
    m_decoded.Add(entry.start, how.consumedEnd);
    if (how.failed || how.stopped || !closed) {
        // No part cut short is left to be taken for a whole one.
        folder.RemoveFile(target);
        return !how.failed && closed;
    }
    const ZipCopies::Copy copy{entry.crc, how.streamEnded, how.inStep};
    if (again)
        m_copies.Settle(folder, name, earlier, target, copy);
    else
        m_copies.Record(folder, name, copy);
    return true;
}

Zip::EntryWrite Zip::WriteData(ByteFile& out, const EntryData& entry) {
    const std::uint64_t length = m_nArchiveLength;
    if (entry.start >= length) {
        // No data left in the archive: the file stays empty.
        EntryWrite none;
        none.consumedEnd = entry.start;
        return none;
    }
    if (entry.unsized) {
        // Stored data of unknown size ends where its CRC-32 fits, when it
        // fits anywhere: a package stored inside this one is then kept whole
        // instead of being taken apart into entries of its own.
        if (entry.saysStored && entry.crc != 0) {
            const std::uint64_t end = FindEndByCrc(m_fileArchive, length, entry.start, entry.crc,
                                                   m_arrEntryOffsets.data(), m_arrEntryOffsets.size(), &length, 1,
                                                   m_nCrcSearchBudget);
            if (end != 0) return CopyStored(out, entry.start, end - entry.start);
        }
        return WriteUnsizedData(out, entry.start,
                                entry.next - TrailingDescriptorLength(entry.start, entry.next, entry.zip64));
    }
    // Stored data is taken by its sizes only when they agree and the archive
    // confirms where they end.
    if (entry.saysStored &&
        !(entry.compressed == entry.uncompressed && RecordFollows(entry.start + entry.compressed, Window{})))
        return WriteDamagedStored(out, entry);
    if (entry.compressed != entry.uncompressed)
        return WriteEntryData(out, entry.start, entry.compressed, entry.uncompressed);
    // Equal sizes. Deflate data can have them too (a small, already
    // compressed picture whose compression saved exactly its own overhead):
    // an entry that says deflated is inflated, and its bytes are copied only
    // when nothing of them decodes (stored bytes under a wrong method field,
    // or deflate data damaged from its first byte).
    if (entry.saysDeflated) {
        EntryWrite how;
        if (InflateSized(out, entry.start, entry.compressed, entry.uncompressed, Inflating::MaybeStored, how))
            return how;
    }
    if (entry.compressed > length - entry.start) {
        // Stored data cut short: what is there, up to the next header found.
        EntryWrite how = CopyStored(out, entry.start, entry.next - entry.start);
        how.streamEnded = how.inStep = false;
        return how;
    }
    return CopyStored(out, entry.start, entry.compressed);
}

Zip::EntryWrite Zip::WriteDamagedStored(ByteFile& out, const EntryData& entry) {
    const std::uint64_t length = m_nArchiveLength;
    const std::uint64_t* offsets = m_arrEntryOffsets.data();
    const std::size_t count = m_arrEntryOffsets.size();
    const std::uint64_t sizedEnd =
        entry.compressed <= length - entry.start ? entry.start + entry.compressed : length + 1;
    if (entry.compressed != entry.uncompressed && sizedEnd <= length && RecordFollows(sizedEnd, Window{})) {
        // The sizes disagree, and the compressed one ends at a record: stored
        // data whose uncompressed size is damaged when its CRC-32 fits there,
        // else deflated data under a wrong method field.
        if (FindEndByCrc(m_fileArchive, length, entry.start, entry.crc, nullptr, 0, &sizedEnd, 1,
                         m_nCrcSearchBudget) == sizedEnd)
            return CopyStored(out, entry.start, entry.compressed);
        return WriteEntryData(out, entry.start, entry.compressed, entry.uncompressed);
    }
    // The first end that fits the CRC-32: where either size says, a header
    // found after the data, or the end of the archive.
    const std::uint64_t ends[] = {entry.start + std::min(entry.compressed, length),
                                  entry.start + std::min(entry.uncompressed, length), length};
    const std::uint64_t end = FindEndByCrc(m_fileArchive, length, entry.start, entry.crc, offsets, count, ends,
                                           sizeof ends / sizeof ends[0], m_nCrcSearchBudget);
    if (end != 0) return CopyStored(out, entry.start, end - entry.start);
    // No end fits: the bytes up to the next header found, as for an entry
    // whose sizes are unknown.
    EntryWrite how = CopyStored(out, entry.start, entry.next - entry.start);
    how.streamEnded = how.inStep = false;
    return how;
}

bool Zip::TakeDescriptor(std::uint64_t next, std::uint64_t dataStart, bool zip64, std::uint32_t& crc,
                         std::uint64_t& compressedSize, std::uint64_t& uncompressedSize) {
    // The 24 bytes that end at the next header (fewer near the start).
    unsigned char tail[24];
    const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(next, sizeof tail));
    if (ReadArchive(next - have, tail + sizeof tail - have, have) != have) return false;
    const unsigned char* end = tail + sizeof tail;
    // True when data of `size` bytes from dataStart ends `back` bytes before
    // the next header, or `back` + 4 bytes before it after a signature.
    auto endsAt = [&](std::uint64_t size, std::size_t back) {
        if (next < back || next - back < dataStart) return false;
        if (size == next - back - dataStart) return true;
        return have >= back + 4 && IsDescriptorSignature(end - back - 4) && next - back - 4 >= dataStart &&
               size == next - back - 4 - dataStart;
    };
    // ZIP64 entries may write 8-byte sizes.
    if (zip64 && have >= 20 && endsAt(Le64(end - 16), 20)) {
        crc = Le32(end - 20);
        compressedSize = Le64(end - 16);
        uncompressedSize = Le64(end - 8);
        return true;
    }
    if (have >= 16 && endsAt(Le32(end - 8), 12)) {
        crc = Le32(end - 12);
        compressedSize = Le32(end - 8);
        uncompressedSize = Le32(end - 4);
        return true;
    }
    return false;
}

std::uint64_t Zip::TrailingDescriptorLength(std::uint64_t dataStart, std::uint64_t dataEnd, bool zip64) {
    const std::uint64_t span = dataEnd - dataStart;
    unsigned char tail[24];
    const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(span, sizeof tail));
    if (have < 12 || ReadArchive(dataEnd - have, tail + sizeof tail - have, have) != have) return 0;
    const unsigned char* end = tail + sizeof tail;
    if (zip64 && have >= 24 && IsDescriptorSignature(end - 24)) return 24;
    if (have >= 16 && IsDescriptorSignature(end - 16)) return 16;
    // Without a signature only a compressed size that matches tells it.
    if (Le32(end - 8) == span - 12) return 12;
    return 0;
}

Zip::EntryWrite Zip::WriteEntryData(ByteFile& out, std::uint64_t dataStart, std::uint64_t compressedSize,
                                    std::uint64_t uncompressedSize) {
    if (compressedSize == uncompressedSize) return CopyStored(out, dataStart, compressedSize);
    EntryWrite how;
    InflateSized(out, dataStart, compressedSize, uncompressedSize, Inflating::Sized, how);
    return how;
}

bool Zip::InflateSized(ByteFile& out, std::uint64_t dataStart, std::uint64_t compressedSize,
                       std::uint64_t uncompressedSize, Inflating kind, EntryWrite& how) {
    // Deflated data cut short by the end of the archive is inflated from the
    // bytes that are there, which also bounds the restarts.
    const std::uint64_t present = dataStart < m_nArchiveLength ? m_nArchiveLength - dataStart : 0;
    const std::uint64_t size = std::min(compressedSize, present);
    how.consumedEnd = dataStart;
    const bool decoded = InflateOrRewind(out, dataStart, size, uncompressedSize, kind, how);
    // Blocks are read whole, so a damaged stream can run on past its data;
    // those bytes stay free for the entry they belong to.
    how.consumedEnd = std::min(how.consumedEnd, dataStart + size);
    return decoded;
}

bool Zip::InflateOrRewind(ByteFile& out, std::uint64_t dataStart, std::uint64_t compressedSize,
                          std::uint64_t uncompressedSize, Inflating kind, EntryWrite& how) {
    const std::int64_t start = out.Tell();
    if (start < 0) {
        how.failed = true;
        return true;
    }
    if (InflateData(out, dataStart, compressedSize, uncompressedSize, kind, how) != InflateEnd::NotDeflate)
        return true;
    if (!out.Truncate(static_cast<std::uint64_t>(start))) {
        how.failed = true;
        return true;
    }
    return false;
}

Zip::EntryWrite Zip::WriteUnsizedData(ByteFile& out, std::uint64_t dataStart, std::uint64_t dataEnd) {
    EntryWrite how;
    how.consumedEnd = dataStart;
    if (dataEnd <= dataStart) return how;  // the next header follows at once: an empty entry
    // No uncompressed size to stop at: the end of the stream ends the entry.
    const bool decoded = InflateOrRewind(out, dataStart, dataEnd - dataStart,
                                         std::numeric_limits<std::uint64_t>::max(), Inflating::Unsized, how);
    how.consumedEnd = std::min(how.consumedEnd, dataEnd);
    if (decoded) return how;
    // Not deflate data: the bytes themselves.
    how = CopyStored(out, dataStart, dataEnd - dataStart);
    // Where such bytes end is only where the next header was found.
    how.streamEnded = how.inStep = false;
    return how;
}

Zip::InflateEnd Zip::InflateData(ByteFile& out, std::uint64_t dataStart, std::uint64_t compressedSize,
                                 std::uint64_t uncompressedSize, Inflating kind, EntryWrite& how) {
    // Wide output spaces make the same file as 16 KiB ones as long as no
    // call fails, with less copying inside zlib. After a failure the entry is
    // written again from its start with 16 KiB spaces, whose output the
    // restart rules are defined on.
    const std::int64_t start = out.Tell();
    if (start < 0) {
        how.failed = true;
        return InflateEnd::WriteFailed;
    }
    if (m_bWideOutput) {
        const InflateEnd wide =
            InflateEntry(out, dataStart, compressedSize, uncompressedSize, WIDE_OUTPUT_SPACE, kind, how);
        if (wide != InflateEnd::Failed) return wide;
        if (!out.Truncate(static_cast<std::uint64_t>(start))) {
            how.failed = true;
            return InflateEnd::WriteFailed;
        }
    }
    return InflateEntry(out, dataStart, compressedSize, uncompressedSize, INFLATE_BLOCK_SIZE, kind, how);
}

Zip::EntryWrite Zip::CopyStored(ByteFile& out, std::uint64_t dataStart, std::uint64_t size) {
    EntryWrite how;
    how.consumedEnd = dataStart;
    // In pieces, so that memory stays bounded whatever the entry's size.
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(size, COPY_CHUNK_SIZE));
    if (chunk == 0) {
        how.streamEnded = how.inStep = true;
        return how;
    }
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[chunk]);
    if (!buffer) {
        how.failed = true;  // nothing of the entry can be written
        return how;
    }
    std::uint64_t left = size;
    std::uint64_t position = dataStart;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk));
        const std::size_t got = ReadArchive(position, buffer.get(), want);
        if (got == 0) break;  // the archive ends: what was there is copied
        if (!WriteOut(out, buffer.get(), got)) {
            how.failed = true;
            break;
        }
        position += got;
        left -= got;
        how.consumedEnd = position;
        // A Stop ends the entry between pieces.
        if (left > 0 && !Running()) {
            how.stopped = true;
            break;
        }
    }
    how.streamEnded = left == 0;
    how.inStep = how.streamEnded;
    return how;
}

bool Zip::WriteOut(ByteFile& out, const void* data, std::size_t size) {
    const std::int64_t free = out.FreeSpace();
    if (free >= 0 && static_cast<std::uint64_t>(free) < m_nFreeSpaceMargin + size) {
        m_bTooLargeForDisk = true;
        return false;
    }
    if (out.Write(data, size)) return true;
    if (errno == ENOSPC || errno == EDQUOT) m_bTooLargeForDisk = true;
    return false;
}

Zip::InflateEnd Zip::InflateEntry(ByteFile& out, std::uint64_t dataStart, std::uint64_t compressedSize,
                                  std::uint64_t uncompressedSize, std::size_t outputSpace, Inflating kind,
                                  EntryWrite& how) {
    const bool unsized = kind == Inflating::Unsized;
    // Data that may be stored bytes ends at a data error before its first byte.
    const bool mayBeStored = kind != Inflating::Sized;
    how = EntryWrite{};
    how.consumedEnd = dataStart;
    // Only the 16 KiB form goes on after a failing call; a wider one gives up.
    const bool exact = outputSpace == INFLATE_BLOCK_SIZE;
    std::unique_ptr<unsigned char[]> input(new (std::nothrow) unsigned char[INFLATE_BLOCK_SIZE]);
    EntryOutput output([this, &out](const void* data, std::size_t size) { return WriteOut(out, data, size); });
    if (!input || !output.Ready()) {
        how.failed = true;  // nothing of the entry can be written
        return InflateEnd::WriteFailed;
    }

    RawInflater inflater;
    z_stream& stream = inflater.Stream();
    std::uint64_t bytesRead = 0;     // R: 16 KiB per block, plus 1 per restart
    std::uint64_t bytesWritten = 0;  // W
    std::uint64_t position = dataStart;
    std::uint64_t blockStart = dataStart;
    bool failedCall = false;
    bool notDeflate = false;

    // One inflate call with `space` bytes of output space.
    auto inflateOnce = [&](std::size_t space, int& result) {
        stream.next_out = output.Space(space);
        stream.avail_out = static_cast<uInt>(space);
        if (!stream.next_out) return;  // a failed write ends the entry
        result = inflate(&stream, Z_NO_FLUSH);
        switch (result) {
            case Z_OK:
            case Z_STREAM_END: {
                const std::size_t produced = space - stream.avail_out;
                output.Keep(produced);
                bytesWritten += produced;
                break;
            }
            case Z_DATA_ERROR: {
                // What the call decoded before the damage is kept. A fresh
                // decoder goes on with the input not yet consumed; the next
                // block is read from one byte past this one's start.
                const std::size_t produced = space - stream.avail_out;
                output.Keep(produced);
                bytesWritten += produced;
                failedCall = true;
                // Data that may be stored and fails before its first byte
                // is not deflate data.
                if (mayBeStored && bytesWritten == 0) notDeflate = true;
                position = blockStart + 1;
                bytesRead += 1;
                inflater.Restart();
                break;
            }
            case Z_MEM_ERROR:
            case Z_NEED_DICT:
                failedCall = true;
                inflater.Release();
                break;
            default:  // Z_STREAM_ERROR, Z_BUF_ERROR: nothing to write
                break;
        }
    };
    auto goOn = [&]() { return !output.Failed() && !notDeflate && !(failedCall && !exact); };

    const std::uint64_t wholeBlocks = compressedSize / INFLATE_BLOCK_SIZE;
    const std::uint64_t remainder = compressedSize % INFLATE_BLOCK_SIZE;
    int result = Z_OK;
    if (wholeBlocks >= 1) {
        for (;;) {
            blockStart = position;
            // Blocks are read whole, also past the entry's end (the stream
            // normally ends before); only the bytes read are decoded.
            const std::size_t got = ReadArchive(blockStart, input.get(), INFLATE_BLOCK_SIZE);
            if (got == 0) break;
            position = blockStart + got;
            bytesRead += INFLATE_BLOCK_SIZE;
            stream.next_in = input.get();
            stream.avail_in = static_cast<uInt>(got);
            do {
                inflateOnce(outputSpace, result);
            } while (goOn() && stream.avail_out == 0 && result != Z_STREAM_END);
            how.consumedEnd = std::max(how.consumedEnd, blockStart + got - stream.avail_in);
            if (!goOn() || result == Z_STREAM_END || bytesWritten >= uncompressedSize ||
                bytesRead >= compressedSize)
                break;
            // A Stop ends the entry between blocks: it is cut short.
            if (!Running()) {
                how.stopped = true;
                break;
            }
        }
    } else if (remainder >= 1 && uncompressedSize >= 1) {
        // Under 16 KiB: one read of the whole data, and output space of as
        // many bytes; a data error ends the entry's decoding.
        const std::size_t size = static_cast<std::size_t>(remainder);
        const std::size_t space = exact ? size : outputSpace;
        blockStart = position;
        const std::size_t got = ReadArchive(blockStart, input.get(), size);
        stream.next_in = input.get();
        stream.avail_in = static_cast<uInt>(got);
        if (got > 0) {
            do {
                inflateOnce(space, result);
            } while (goOn() && stream.avail_out == 0 && result != Z_STREAM_END);
            how.consumedEnd = blockStart + got - stream.avail_in;
        }
    }
    how.streamEnded = result == Z_STREAM_END;
    how.inStep = how.streamEnded && !failedCall && !unsized && bytesWritten == uncompressedSize;
    how.failed = output.Failed();
    if (how.failed) return InflateEnd::WriteFailed;
    // Data of known sizes that gave no byte at all (its records promise
    // some) is no deflate data either; an empty stream of unknown size is.
    if (kind == Inflating::MaybeStored && bytesWritten == 0 && !how.stopped) notDeflate = true;
    if (notDeflate) return InflateEnd::NotDeflate;
    if (failedCall && !exact) return InflateEnd::Failed;
    how.failed = !output.Flush();
    return how.failed ? InflateEnd::WriteFailed : InflateEnd::Done;
}

std::size_t Zip::ReadArchive(std::uint64_t offset, void* buffer, std::size_t size) {
    if (size == 0) return 0;
    const std::int64_t got = m_fileArchive.ReadAt(offset, buffer, size);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void Zip::Record(std::uint64_t offset) {
    if (!m_arrEntryOffsets.empty() && offset <= m_arrEntryOffsets.back()) return;
    m_arrEntryOffsets.push_back(offset);
    m_bLastRecordedCentral = false;
}

void Zip::RecordCentral(std::uint64_t offset) {
    m_bCentralDirFound = true;
    if (m_bLastRecordedCentral) return;
    Record(offset);
    m_bLastRecordedCentral = true;
}

void Zip::SendPos(std::uint64_t offset) {
    SendPosValue(m_nArchiveLength ? offset * PROGRESS_MAX / m_nArchiveLength : 0);
}

void Zip::SendPosValue(std::uint64_t value) {
    platform::core::SendMessage(m_hNotifyWnd, platform::core::WM_PROGRESS_POS,
                                static_cast<platform::core::WPARAM>(value), 0);
}
