#pragma once
// The ZIP records the salvage extractor reads (all numbers little-endian):
// signatures, the 30-byte local file header, the data descriptor and the
// ZIP64 extended-information record.
#include <cstddef>
#include <cstdint>

namespace ziprec {

constexpr std::size_t LOCAL_HEADER_SIZE = 30;
// 45 or more in "version needed to extract" marks a ZIP64 entry.
constexpr int ZIP64_VERSION_NEEDED = 45;
// Lengths of 0x8000 or more read as negative 16-bit numbers.
constexpr std::uint16_t NEGATIVE_16 = 0x8000;

inline std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t Le64(const unsigned char* p) {
    return static_cast<std::uint64_t>(Le32(p)) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}
inline std::int16_t Signed16(std::uint16_t v) { return static_cast<std::int16_t>(v); }

// "PK" followed by the two bytes of a record kind.
inline bool HasSignature(const unsigned char* p, unsigned char a, unsigned char b) {
    return p[0] == 0x50 && p[1] == 0x4B && p[2] == a && p[3] == b;
}
inline bool IsLocalHeader(const unsigned char* p) { return HasSignature(p, 3, 4); }
inline bool IsCentralHeader(const unsigned char* p) { return HasSignature(p, 1, 2); }
// A record that may directly follow an entry's data: the next local header,
// a data descriptor, a central-directory header or the end record.
inline bool IsRecordAfterData(const unsigned char* p) {
    return IsLocalHeader(p) || IsCentralHeader(p) || HasSignature(p, 7, 8) || HasSignature(p, 5, 6);
}
inline bool IsDescriptorSignature(const unsigned char* p) { return HasSignature(p, 7, 8); }

struct LocalHeader {
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;

    // The header test of the block scan: version, flags and extra length
    // not negative, name length (signed) at most 1024.
    bool PassesScanTest() const {
        return Signed16(versionNeeded) >= 0 && Signed16(flags) >= 0 && Signed16(extraLength) >= 0 &&
               Signed16(nameLength) <= 1024;
    }
    bool IsZip64() const { return Signed16(versionNeeded) >= ZIP64_VERSION_NEEDED; }
    // The method field: 0 says the data is stored, 8 that it is deflated.
    bool SaysStored() const { return method == 0; }
    bool SaysDeflated() const { return method == 8; }
    // A flags field of 8 or more (as a signed number) allows a data descriptor.
    bool AllowsDescriptor() const { return Signed16(flags) >= 8; }
    // An extra length of 0x8000 or more is not skipped: the data is then
    // taken from where the extra field begins.
    std::uint64_t SkippedExtra() const { return extraLength < NEGATIVE_16 ? extraLength : 0; }
    // Distance from the header's first byte to the entry's data.
    std::uint64_t DataDistance() const { return LOCAL_HEADER_SIZE + nameLength + SkippedExtra(); }
};

// Reads the 30 bytes at p (the signature is not checked).
LocalHeader ParseLocalHeader(const unsigned char* p);

struct Sizes64 {
    std::uint64_t compressed = 0;
    std::uint64_t uncompressed = 0;
};
// The sizes lie in the first 20 bytes of an extra field: the record's tag
// and data size, then the uncompressed and the compressed size.
constexpr std::size_t ZIP64_SIZES_END = 20;
// The sizes of the ZIP64 extended-information record when it is the first
// record of the extra field and holds both sizes (16 bytes or more of data
// within the field); false otherwise. length is the field's length; extra
// holds its first min(length, ZIP64_SIZES_END) bytes.
bool FindZip64Sizes(const unsigned char* extra, std::size_t length, Sizes64& out);

}  // namespace ziprec
