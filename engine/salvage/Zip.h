#pragma once
// Package salvage extractor: writes every entry it can find in a possibly
// damaged ZIP package (a .docx file) as a file below a folder.
//
// The central directory and the end record are never read. The whole file is
// scanned for local-header signatures, also past a central directory when
// more local headers follow it; each entry's sizes come from its local
// header, from its ZIP64 record or from a data descriptor that ends where the
// next header found begins (or at the end of the file). The
// compression-method field decides between copy and inflation: stored
// entries are copied, deflated ones inflated as raw deflate data in 16 KiB
// blocks, keeping what a failing call decoded and restarting one byte past
// the failing block, also when their two sizes happen to be equal (deflate
// saved exactly its own overhead); such an entry is copied only when nothing
// of it decodes. Under any other method, entries whose two sizes are equal
// are copied and the others inflated. Data cut short by the end of the file
// gives what is there; an entry whose sizes are unknown (zeroed) takes the
// bytes up to the next header found. A stored entry whose sizes disagree, or
// do not end at a record, ends where its CRC-32 says (or, when none fits, at
// the next header found).
//
// Nothing can make the extraction write without bound: archive bytes that
// one entry's data used are not decoded again for another entry (an entry
// whose data starts inside them is passed over), and the extraction stops
// when the destination's file system would keep less than the free-space
// margin. A later entry of a path already written never replaces a complete
// copy (its stream ended and its CRC-32 matched); of two incomplete copies
// the longer stays. An entry cut short by a Stop, a failed write or the
// margin is removed.
//
// Progress goes to m_hNotifyWnd as WM_PROGRESS_RANGE (0, 1000) and
// WM_PROGRESS_POS; the application's running flag ends the scans and the
// entry loop, and an entry being written between two of its blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/salvage/ZipCopies.h"
#include "engine/salvage/ZipDecodedSpans.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Messages.h"

namespace platform::core {
class FolderHandle;
}
namespace ziprec {
struct LocalHeader;
struct Sizes64;
}

class Zip {
public:
    // The scan reads the archive in blocks of this size; a block is tested up
    // to SCAN_BLOCK_LIMIT so that a 30-byte header at a tested offset lies
    // inside it, and the next block begins 30 bytes before where the last
    // one stopped.
    static constexpr std::uint64_t SCAN_BLOCK_SIZE = 1048576;
    static constexpr std::uint64_t SCAN_BLOCK_LIMIT = SCAN_BLOCK_SIZE - 30;
    // Input and output block of the inflater.
    static constexpr std::size_t INFLATE_BLOCK_SIZE = 16384;
    // Piece in which stored entries are copied.
    static constexpr std::size_t COPY_CHUNK_SIZE = 262144;
    // Output space of each inflate call while no call has failed.
    static constexpr std::size_t WIDE_OUTPUT_SPACE = 262144;
    // The free space that the extraction leaves on the destination's file
    // system: a write that would leave less ends the extraction, and the
    // package is then too large for the disk (64 MiB: enough for the rest
    // of the desktop to go on writing, small enough that a nearly full
    // disk still recovers ordinary documents).
    static constexpr std::uint64_t FREE_SPACE_MARGIN = std::uint64_t(64) << 20;

    Zip() = default;
    ~Zip() = default;
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    // Extracts every entry of the archive into destFolder (an existing folder,
    // with or without a trailing "/"). Returns 1 when the scan and the entry
    // loop have run (also when a Stop ended them); 0 when the archive cannot
    // be opened as a regular file or the scan buffer cannot be had (nothing
    // is sent then), and 0 when writing an entry's file failed (a full disk,
    // the free-space margin reached, or no memory for the entry's buffer:
    // the extraction ends there).
    int ExtractAll(std::string archivePath, std::string destFolder);
    // True when the last extraction ended because the destination's file
    // system was full or would have kept less than the free-space margin:
    // the package is too large for the disk.
    bool TooLargeForDisk() const { return m_bTooLargeForDisk; }
    // Tests set a margin of their own (FREE_SPACE_MARGIN by default).
    void SetFreeSpaceMargin(std::uint64_t bytes) { m_nFreeSpaceMargin = bytes; }

    // How writing the data of one entry ended.
    struct EntryWrite {
        bool failed = false;       // a write failed (a full disk, the margin reached) or no buffer could be had
        bool stopped = false;      // a Stop cut the entry short
        bool streamEnded = false;  // the data was there whole: copied in full, or inflated to its stream's end
        // Stored data copied in full, or a stream inflated in one pass (no
        // restart) to its end and to the size its records give: a changed
        // byte, if any, changed bytes where it stands without moving what
        // follows it.
        bool inStep = false;
        std::uint64_t consumedEnd = 0;  // the archive offset after the last byte of data used
    };

    // Writes the data of one entry, which starts at dataStart in the archive,
    // into out: copied when both sizes are equal, inflated otherwise; data
    // that the end of the archive cuts short gives what is there.
    EntryWrite WriteEntryData(platform::core::ByteFile& out, std::uint64_t dataStart,
                              std::uint64_t compressedSize, std::uint64_t uncompressedSize);
    // Writes the data of an entry whose sizes are unknown: the bytes from
    // dataStart to dataEnd, inflated as raw deflate data up to the end of the
    // stream, or copied when they do not inflate at all.
    EntryWrite WriteUnsizedData(platform::core::ByteFile& out, std::uint64_t dataStart, std::uint64_t dataEnd);

    // Deflated entries are first inflated with wide output spaces, which make
    // the same file as the 16 KiB ones unless a call fails (the entry is then
    // written again in the 16 KiB form). Tests turn this off to compare.
    void UseWideOutput(bool on) { m_bWideOutput = on; }

    // The window that receives the progress messages (0: none).
    platform::core::HWND m_hNotifyWnd = 0;

    // True when the file at path is an entry file that the last extraction
    // wrote and wrote whole: its data was decoded to its end and its bytes
    // have the CRC-32 that the entry's records give (read back once, when
    // first asked). False for anything else: a file it did not write, data
    // cut short, a CRC-32 that is missing or does not match. Nothing is
    // refused for a mismatch; the answer only tells a later step that the
    // file holds no damage it need look for.
    bool WroteWhole(const std::string& path);
    // True when the file at path is an entry file that the last extraction
    // wrote in step (see EntryWrite::inStep); a file written whole is. False
    // for anything else, among them data of unknown size, whose length no
    // record can confirm.
    bool WroteInStep(const std::string& path);

    // What the last extraction's scan found, in file order: the local
    // headers and the first central-directory header of each directory met.
    const std::vector<std::uint64_t>& EntryOffsets() const { return m_arrEntryOffsets; }
    bool CentralDirFound() const { return m_bCentralDirFound; }

private:
    // A part of the archive held in memory by a scan.
    struct Window {
        const unsigned char* data = nullptr;
        std::uint64_t start = 0;
        std::uint64_t length = 0;
    };

    std::uint64_t ScanBlocks(unsigned char* buffer);
    void ScanTail(unsigned char* buffer, std::uint64_t start);
    // One-byte steps of a scan from offset `from` to `to`: reports each
    // multiple of 10,000 reached and reads the running flag after each
    // report. Returns the offset reached: short of `to` after a Stop.
    std::uint64_t StepTo(std::uint64_t from, std::uint64_t to);
    // The end of the data of the entry whose local header is at offset, when
    // the archive confirms it: it is the end of the file or a ZIP record
    // follows there. False when the header alone claims it.
    bool ConfirmedDataEnd(std::uint64_t offset, const unsigned char* header, const Window& window,
                          std::uint64_t& end);
    // The sizes of the ZIP64 record of the entry whose local header is at
    // offset: only for a ZIP64 entry whose extra field (shorter than 0x8000
    // bytes) lies wholly in the archive and starts with a record that holds
    // both sizes.
    bool ReadZip64Sizes(std::uint64_t offset, const ziprec::LocalHeader& header, ziprec::Sizes64& sizes);
    // True when the archive confirms that an entry's data ends at end: it
    // is the end of the file, or a ZIP record follows there (read from the
    // window when it holds those bytes).
    bool RecordFollows(std::uint64_t end, const Window& window);
    // What data is inflated. Sized: deflate data of known sizes.
    // MaybeStored: known sizes, but the data may be stored bytes under a
    // deflate method field. Unsized: sizes unknown, the data may be stored.
    enum class Inflating { Sized, MaybeStored, Unsized };
    // How one inflation of an entry ended. Failed: a call failed in the
    // wide form, which gives up (part of the output written). NotDeflate:
    // data that may be stored failed before giving any byte (or, with known
    // sizes, gave none at all). WriteFailed: a write to the entry's file
    // failed, or its buffers could not be had.
    enum class InflateEnd { Done, Failed, NotDeflate, WriteFailed };
    // Copies size bytes from dataStart (fewer when the archive ends first).
    EntryWrite CopyStored(platform::core::ByteFile& out, std::uint64_t dataStart, std::uint64_t size);
    // Inflates the data of an entry of known sizes that the archive holds
    // (compressedSize bytes from dataStart, fewer when the archive ends
    // first). False only for MaybeStored data that is not deflate data
    // (NotDeflate): out is then as it was, for the caller to copy the bytes.
    bool InflateSized(platform::core::ByteFile& out, std::uint64_t dataStart, std::uint64_t compressedSize,
                      std::uint64_t uncompressedSize, Inflating kind, EntryWrite& how);
    // InflateData, taking back what it wrote when the data turns out not to
    // be deflate data (then false).
    bool InflateOrRewind(platform::core::ByteFile& out, std::uint64_t dataStart, std::uint64_t compressedSize,
                         std::uint64_t uncompressedSize, Inflating kind, EntryWrite& how);
    // Inflates compressedSize bytes from dataStart (16 KiB forms first
    // tried wide, see UseWideOutput); data that may be stored stops at once
    // when it does not inflate at all. How the data ended goes to how.
    InflateEnd InflateData(platform::core::ByteFile& out, std::uint64_t dataStart, std::uint64_t compressedSize,
                           std::uint64_t uncompressedSize, Inflating kind, EntryWrite& how);
    // Inflates one entry, giving each inflate call outputSpace bytes; with
    // 16 KiB it handles failing calls, with more it gives up at the first
    // one (returning Failed, with part of the output written).
    InflateEnd InflateEntry(platform::core::ByteFile& out, std::uint64_t dataStart, std::uint64_t compressedSize,
                            std::uint64_t uncompressedSize, std::size_t outputSpace, Inflating kind,
                            EntryWrite& how);
    // Writes to an entry's file while its file system keeps the free-space
    // margin; false when the write failed or would have crossed it.
    bool WriteOut(platform::core::ByteFile& out, const void* data, std::size_t size);
    // False when writing an entry's file failed.
    bool ExtractEntries(const std::string& destFolder);
    bool ExtractEntry(std::size_t index, const platform::core::FolderHandle& dest);
    // What one entry's data is, as ExtractEntry decides it.
    struct EntryData {
        std::size_t index = 0;
        std::uint64_t start = 0;     // first byte of the data
        std::uint64_t next = 0;      // the next header found after it, or the end of the archive
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0;
        std::uint64_t uncompressed = 0;
        bool unsized = false;        // sizes unknown: the data runs up to `next`
        bool saysStored = false;     // the method field says stored
        bool saysDeflated = false;   // the method field says deflated
        bool zip64 = false;
    };
    // Writes the entry's file `name` in folder. A path already written is
    // written beside it and then settled with the earlier copy (ZipCopies);
    // a complete earlier copy makes the entry pass over. An entry cut short
    // is removed. False when a write failed.
    // The copy that the last extraction wrote at path: its folder, name and id.
    bool FindCopy(const std::string& path, platform::core::FolderHandle& folder, std::string& name,
                  platform::core::FileId& id) const;
    bool WriteEntryFile(const platform::core::FolderHandle& folder, const std::string& name, const EntryData& entry);
    // Writes the entry's data into out by its method field and sizes.
    EntryWrite WriteData(platform::core::ByteFile& out, const EntryData& entry);
    // A stored entry whose sizes disagree or do not end at a record: the
    // bytes up to where its CRC-32 fits, else up to the next header found.
    EntryWrite WriteDamagedStored(platform::core::ByteFile& out, const EntryData& entry);
    // The first recorded header at or after offset among those after entry
    // index; the archive's length when there is none.
    std::uint64_t NextRecordedHeader(std::size_t index, std::uint64_t offset) const;
    // Takes the sizes of a data descriptor that ends at next (the next
    // recorded header or the end of the archive), when it is consistent
    // with the entry's data start.
    bool TakeDescriptor(std::uint64_t next, std::uint64_t dataStart, bool zip64, std::uint32_t& crc,
                        std::uint64_t& compressedSize, std::uint64_t& uncompressedSize);
    // The length of a data descriptor that ends the bytes from dataStart to
    // dataEnd, when one is recognised there (by its signature, or by a
    // compressed size that matches); 0 otherwise.
    std::uint64_t TrailingDescriptorLength(std::uint64_t dataStart, std::uint64_t dataEnd, bool zip64);
    // Reads up to size bytes at offset; a read error counts as the end of
    // the data.
    std::size_t ReadArchive(std::uint64_t offset, void* buffer, std::size_t size);
    // Appends an offset found by a scan (in file order; one already
    // recorded, as where scan blocks overlap, is not recorded again).
    void Record(std::uint64_t offset);
    // Records a central-directory header when it begins a directory (the
    // header before it is no central-directory header).
    void RecordCentral(std::uint64_t offset);
    void SendPos(std::uint64_t offset);
    void SendPosValue(std::uint64_t value);

    platform::core::ByteFile m_fileArchive;
    std::vector<std::uint64_t> m_arrEntryOffsets;
    std::vector<std::string> m_arrNameParts;
    bool m_bCentralDirFound = false;
    bool m_bLastRecordedCentral = false;
    std::uint64_t m_nArchiveLength = 0;
    bool m_bWideOutput = true;
    std::uint64_t m_nFreeSpaceMargin = FREE_SPACE_MARGIN;
    bool m_bTooLargeForDisk = false;
    // Archive bytes that entries' data used.
    ZipDecodedSpans m_decoded;
    // Entry files written, for paths that occur again.
    ZipCopies m_copies;
    // Bytes that searches for a stored entry's end by its CRC-32 may still
    // read (a few times the archive's length per extraction).
    std::uint64_t m_nCrcSearchBudget = 0;
};
