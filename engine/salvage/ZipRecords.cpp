#include "engine/salvage/ZipRecords.h"

namespace ziprec {

LocalHeader ParseLocalHeader(const unsigned char* p) {
    LocalHeader h;
    h.versionNeeded = Le16(p + 4);
    h.flags = Le16(p + 6);
    h.method = Le16(p + 8);
    h.crc = Le32(p + 14);
    h.compressedSize = Le32(p + 18);
    h.uncompressedSize = Le32(p + 22);
    h.nameLength = Le16(p + 26);
    h.extraLength = Le16(p + 28);
    return h;
}

bool FindZip64Sizes(const unsigned char* extra, std::size_t length, Sizes64& out) {
    constexpr std::uint16_t ZIP64_TAG = 0x0001;
    if (length < 4 || Le16(extra) != ZIP64_TAG) return false;
    const std::size_t dataSize = Le16(extra + 2);
    // A record shorter than both sizes, or one that runs past the extra
    // field, is taken as absent.
    if (dataSize < 16 || dataSize > length - 4) return false;
    out.uncompressed = Le64(extra + 4);
    out.compressed = Le64(extra + 12);
    return true;
}

}  // namespace ziprec
