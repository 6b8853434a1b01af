#pragma once
// Package salvage extractor: writes every entry it can find in a possibly
// damaged ZIP package (a .docx file) as a file below a folder.
//
// The central directory and the end record are never read. The whole file is
// scanned for local-header signatures up to the first central-directory
// header; each entry's sizes come from its local header, from its ZIP64
// record or from a data descriptor that ends where the next header found
// begins (or at the end of the file). Entries whose two sizes are equal are
// copied, the others inflated as raw deflate data in 16 KiB blocks, keeping
// what a failing call decoded and restarting one byte past the failing block.
// Data cut short by the end of the file gives what is there; an entry whose
// sizes are unknown (zeroed) takes the bytes up to the next header found. No
// checksum is verified and the compression-method field is never read.
//
// Progress goes to m_hNotifyWnd as WM_PROGRESS_RANGE (0, 1000) and
// WM_PROGRESS_POS; the application's running flag ends the scans and the
// entry loop, and an entry being written between two of its blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ByteFile.h"
#include "platform/core/Messages.h"

namespace platform::core {
class FolderHandle;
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

    Zip() = default;
    ~Zip() = default;
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    // Extracts every entry of the archive into destFolder (an existing folder,
    // with or without a trailing "/"). Returns 1 when the scan and the entry
    // loop have run (also when a Stop ended them); 0 when the archive cannot
    // be opened as a regular file or the scan buffer cannot be had (nothing
    // is sent then), and 0 when writing an entry's file failed (a full disk:
    // the extraction ends there).
    int ExtractAll(std::string archivePath, std::string destFolder);

    // Writes the data of one entry, which starts at dataStart in the archive,
    // into out: copied when both sizes are equal, inflated otherwise; data
    // that the end of the archive cuts short gives what is there. False when
    // a write to out failed.
    bool WriteEntryData(platform::core::ByteFile& out, std::uint64_t dataStart,
                        std::uint64_t compressedSize, std::uint64_t uncompressedSize);
    // Writes the data of an entry whose sizes are unknown: the bytes from
    // dataStart to dataEnd, inflated as raw deflate data up to the end of the
    // stream, or copied when they do not inflate at all. False when a write
    // to out failed.
    bool WriteUnsizedData(platform::core::ByteFile& out, std::uint64_t dataStart, std::uint64_t dataEnd);

    // Deflated entries are first inflated with wide output spaces, which make
    // the same file as the 16 KiB ones unless a call fails (the entry is then
    // written again in the 16 KiB form). Tests turn this off to compare.
    void UseWideOutput(bool on) { m_bWideOutput = on; }

    // The window that receives the progress messages (0: none).
    platform::core::HWND m_hNotifyWnd = 0;

    // What the last extraction's scan found: the local headers in file order
    // and, last, the first central-directory header when there was one.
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
    // How one inflation of an entry ended. Failed: a call failed in the
    // wide form, which gives up (part of the output written). NotDeflate:
    // data of unknown size failed before giving any byte. WriteFailed: a
    // write to the entry's file failed.
    enum class InflateEnd { Done, Failed, NotDeflate, WriteFailed };
    // Copies size bytes from dataStart (fewer when the archive ends first);
    // false when a write failed.
    bool CopyStored(platform::core::ByteFile& out, std::uint64_t dataStart, std::uint64_t size);
    // Inflates compressedSize bytes from dataStart (16 KiB forms first
    // tried wide, see UseWideOutput); unsized: stop at once when the data
    // does not inflate at all.
    InflateEnd InflateData(platform::core::ByteFile& out, std::uint64_t dataStart, std::uint64_t compressedSize,
                           std::uint64_t uncompressedSize, bool unsized);
    // Inflates one entry, giving each inflate call outputSpace bytes; with
    // 16 KiB it handles failing calls, with more it gives up at the first
    // one (returning Failed, with part of the output written).
    InflateEnd InflateEntry(platform::core::ByteFile& out, std::uint64_t dataStart, std::uint64_t compressedSize,
                            std::uint64_t uncompressedSize, std::size_t outputSpace, bool unsized);
    // False when writing an entry's file failed.
    bool ExtractEntries(const std::string& destFolder);
    bool ExtractEntry(std::size_t index, const platform::core::FolderHandle& dest);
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
    void Record(std::uint64_t offset);
    void SendPos(std::uint64_t offset);
    void SendPosValue(std::uint64_t value);

    platform::core::ByteFile m_fileArchive;
    std::vector<std::uint64_t> m_arrEntryOffsets;
    std::vector<std::string> m_arrNameParts;
    bool m_bCentralDirFound = false;
    std::uint64_t m_nArchiveLength = 0;
    bool m_bWideOutput = true;
};
