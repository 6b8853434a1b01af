#pragma once
// Package salvage extractor: writes every entry it can find in a possibly
// damaged ZIP package (a .docx file) as a file below a folder.
//
// The central directory and the end record are never read. The whole file is
// scanned for local-header signatures up to the first central-directory
// header; each entry's sizes come from its local header, from its ZIP64
// record or from a data descriptor that ends where the next header found
// begins. Entries whose two sizes are equal are copied, the others inflated
// as raw deflate data in 16 KiB blocks, restarting one byte past the failing
// block after damage. No checksum is verified and the compression-method
// field is never read.
//
// Progress goes to m_hNotifyWnd as WM_PROGRESS_RANGE (0, 1000) and
// WM_PROGRESS_POS; the application's running flag ends the scans and the
// entry loop (an entry being written is finished first).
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
    // loop have run (also when a Stop ended them), 0 when the archive cannot
    // be opened or the scan buffer cannot be had (nothing is sent then).
    int ExtractAll(std::string archivePath, std::string destFolder);

    // Writes the data of one entry, which starts at dataStart in the archive,
    // into out: copied when both sizes are equal, inflated otherwise. The
    // caller has made sure that the data lies inside the archive.
    void WriteEntryData(platform::core::ByteFile& out, std::uint64_t dataStart,
                        std::uint64_t compressedSize, std::uint64_t uncompressedSize);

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
    enum class InflateEnd { Done, Failed };
    void CopyStored(platform::core::ByteFile& out, std::uint64_t dataStart, std::uint64_t size);
    // Inflates one entry, giving each inflate call outputSpace bytes; with
    // 16 KiB it handles failing calls, with more it gives up at the first
    // one (returning Failed, with part of the output written).
    InflateEnd InflateEntry(platform::core::ByteFile& out, std::uint64_t dataStart, std::uint64_t compressedSize,
                            std::uint64_t uncompressedSize, std::size_t outputSpace);
    void ExtractEntries(const std::string& destFolder);
    void ExtractEntry(std::size_t index, const platform::core::FolderHandle& dest);
    // Takes the sizes of a data descriptor that ends at next, when it is
    // consistent with the entry's data start.
    bool TakeDescriptor(std::uint64_t next, std::uint64_t dataStart, bool zip64, std::uint32_t& crc,
                        std::uint64_t& compressedSize, std::uint64_t& uncompressedSize);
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
