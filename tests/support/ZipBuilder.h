#pragma once
// Builds ZIP packages in memory for tests, sound or damaged: every local
// header field can be set to any value, entries can be stored or deflated,
// followed by a data descriptor, separated by raw bytes, with or without a
// central directory; the result can then be truncated or have bytes flipped.
//
//   testsupport::ZipBuilder zip;
//   zip.Add("word/document.xml", xml);                       // deflated
//   zip.Add("word/media/image1.png", png, ZipMethod::Stored);
//   auto& e = zip.Add("x.bin", data);
//   e.dataDescriptor = true;                                  // sizes after the data
//   e.compressedSize = 0xFFFFFFFF;                            // any field, however wrong
//   std::string bytes = zip.Build();                          // or zip.WriteFile(path)
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

enum class ZipMethod { Stored, Deflated };

// One entry. Unset header fields take the value a normal writer would write;
// set ones are written as given.
struct ZipEntrySpec {
    std::string name;
    std::string content;  // the uncompressed bytes
    ZipMethod method = ZipMethod::Deflated;
    int level = 6;  // deflate level
    // Bytes written as the entry's data instead of the encoded content.
    std::optional<std::string> data;

    // Local header fields (defaults in brackets).
    std::optional<std::uint16_t> versionNeeded;     // [20; 45 when zip64Descriptor]
    std::optional<std::uint16_t> flags;             // [0; 8 with a data descriptor]
    std::optional<std::uint16_t> methodField;       // [0 stored, 8 deflated]
    std::uint16_t modTime = 0x6000;
    std::uint16_t modDate = 0x5A21;
    std::optional<std::uint32_t> crc;               // [CRC-32 of content; 0 with a descriptor]
    std::optional<std::uint32_t> compressedSize;    // [size of the data; 0 with a descriptor]
    std::optional<std::uint32_t> uncompressedSize;  // [size of content; 0 with a descriptor]
    std::optional<std::uint16_t> nameLength;        // [name.size()]
    std::optional<std::uint16_t> extraLength;       // [extra.size()]
    std::string extra;                              // the extra field's bytes

    // A data descriptor after the data: CRC-32 and sizes of the entry.
    bool dataDescriptor = false;
    bool descriptorSignature = true;  // 50 4B 07 08 before it
    bool zip64Descriptor = false;     // 8-byte sizes
};

// Where the parts of a built package lie.
struct ZipLayout {
    struct Entry {
        std::uint64_t header = 0;    // local header
        std::uint64_t data = 0;      // first byte of the data
        std::uint64_t dataSize = 0;  // bytes of data written
        std::uint64_t end = 0;       // after the data (and descriptor)
    };
    std::vector<Entry> entries;        // in the order added
    std::uint64_t centralDirectory = 0;  // offset of its first header (the size when none)
    std::uint64_t size = 0;
};

class ZipBuilder {
public:
    // Adds an entry; the reference stays valid (and can be changed) until
    // the builder is destroyed.
    ZipEntrySpec& Add(const std::string& name, const std::string& content,
                      ZipMethod method = ZipMethod::Deflated);
    // Raw bytes at this point of the package (junk, a gap, a foreign header).
    void AddBytes(const std::string& bytes);
    // Central directory and end record after the entries; on by default.
    void SetCentralDirectory(bool on) { m_centralDirectory = on; }

    std::string Build(ZipLayout* layout = nullptr) const;
    // Writes Build() to path; false on failure.
    bool WriteFile(const std::string& path, ZipLayout* layout = nullptr) const;

private:
    struct Item {
        bool isEntry = true;
        ZipEntrySpec entry;
        std::string bytes;
    };
    std::deque<Item> m_items;
    bool m_centralDirectory = true;
};

// Raw deflate data (no zlib header or trailer) of data.
std::string DeflateRaw(const std::string& data, int level = 6);
// Content whose raw deflate data (level 6, as the builder writes it) is
// exactly as long as the content itself, as with small, already compressed
// pictures: `noise` bytes of noise after a run of one byte whose length is
// searched; "" when none fits.
std::string DeflatesToItsOwnLength(std::size_t noise, std::uint32_t seed);
// What zlib's raw inflater makes of data, as far as it gets (with the bytes
// that the failing call decoded before damage), and how it ended.
std::string InflatePrefix(const std::string& data, int* result = nullptr);
std::uint32_t Crc32(const std::string& data);
// A ZIP64 extended-information record (tag 1) holding the two sizes, with
// extraBytes more bytes of record data (e.g. 8 for a header offset);
// recordSize overrides the record's size field.
std::string Zip64Extra(std::uint64_t uncompressed, std::uint64_t compressed, std::size_t extraBytes = 0,
                       std::optional<std::uint16_t> recordSize = std::nullopt);
// Little-endian numbers, for hand-made records.
std::string Le16(std::uint16_t v);
std::string Le32(std::uint32_t v);
std::string Le64(std::uint64_t v);
// Damage: the first length bytes; bytes XOR-ed with mask.
std::string Truncated(const std::string& bytes, std::size_t length);
void FlipBytes(std::string& bytes, std::size_t offset, std::size_t count = 1, unsigned char mask = 0xFF);

}  // namespace testsupport
