/*
 * Parses a ZIP strictly. It finds the end record, walks the central directory, and for each
 * central header reads the local header it points to, checking that every piece lies inside its
 * region. ZipListing keeps a copy of the bytes, so ZipEntryData can later decode an entry from the
 * recorded data offset using the central header's method, sizes and CRC. The first inconsistency
 * stops the read with a message saying what failed.
 */
#include "support/ZipListing.h"

#include <zlib.h>

#include "engine/salvage/ZipRecords.h"
#include "platform/core/ByteFile.h"

namespace testsupport {

namespace {

const unsigned char* At(const std::string& b, std::size_t at) {
    return reinterpret_cast<const unsigned char*>(b.data()) + at;
}
// These reads are unchecked; each caller first makes sure the bytes lie inside the buffer.
std::uint16_t Get16(const std::string& b, std::size_t at) { return ziprec::Le16(At(b, at)); }
std::uint32_t Get32(const std::string& b, std::size_t at) { return ziprec::Le32(At(b, at)); }

// The fields that local and central headers share, in the same layout from
// "version needed" (at) to the extra length; returns the name length.
std::uint16_t ReadSharedFields(const std::string& b, std::size_t at, ZipHeaderFields& h) {
    h.versionNeeded = Get16(b, at);
    h.flags = Get16(b, at + 2);
    h.method = Get16(b, at + 4);
    h.time = Get16(b, at + 6);
    h.date = Get16(b, at + 8);
    h.crc = Get32(b, at + 10);
    h.compressedSize = Get32(b, at + 14);
    h.uncompressedSize = Get32(b, at + 18);
    h.extraLength = Get16(b, at + 24);
    // Read from a central header at at+6, the name length lies at at+28 and the extra length at
    // at+30; read from a local header at lh+4, they lie at lh+26 and lh+28.
    return Get16(b, at + 22);
}

}  // namespace

bool ReadZipListing(const std::string& bytes, ZipListing& out, std::string& error) {
    out = ZipListing{};
    out.bytes = bytes;
    // 22 bytes is an end record with no comment.
    if (bytes.size() < 22) {
        error = "shorter than an end record";
        return false;
    }
    std::size_t end = std::string::npos;
    // Scans backward from the last place a 22-byte record fits, and gives up once the distance
    // from the end passes 22 + 0xFFFF, the record plus the longest possible comment.
    for (std::size_t at = bytes.size() - 22 + 1; at-- > 0;) {
        if (Get32(bytes, at) == 0x06054b50u) {
            end = at;
            break;
        }
        if (bytes.size() - at > 22 + 0xFFFF) break;
    }
    if (end == std::string::npos) {
        error = "no end record";
        return false;
    }
    std::uint16_t count = Get16(bytes, end + 10);
    out.centralSize = Get32(bytes, end + 12);
    out.centralOffset = Get32(bytes, end + 16);
    // The two counts must agree, the directory must end exactly where the end record starts, and
    // the comment must reach exactly the end of the file, so any trailing bytes fail.
    if (Get16(bytes, end + 8) != count || static_cast<std::size_t>(out.centralOffset) + out.centralSize != end ||
        end + 22 + Get16(bytes, end + 20) != bytes.size()) {
        error = "end record inconsistent";
        return false;
    }
    std::size_t at = out.centralOffset;
    for (std::uint16_t i = 0; i < count; ++i) {
        // Each central header has a 46-byte fixed part before its name, extra and comment.
        if (at + 46 > end || Get32(bytes, at) != 0x02014b50u) {
            error = "bad central header " + std::to_string(i);
            return false;
        }
        ZipEntryInfo e;
        e.versionMadeBy = Get16(bytes, at + 4);
        ZipHeaderFields& c = e.central;
        const std::uint16_t nameLength = ReadSharedFields(bytes, at + 6, c);
        std::uint16_t commentLength = Get16(bytes, at + 32);
        e.externalAttributes = Get32(bytes, at + 38);
        e.localHeaderOffset = Get32(bytes, at + 42);
        std::size_t next = at + 46 + nameLength + c.extraLength + commentLength;
        if (next > end) {
            error = "central header overruns";
            return false;
        }
        c.name = bytes.substr(at + 46, nameLength);

        std::size_t lh = e.localHeaderOffset;
        // The local header's 30-byte fixed part must end before the central directory starts.
        if (lh + 30 > out.centralOffset || Get32(bytes, lh) != 0x04034b50u) {
            error = "bad local header for " + c.name;
            return false;
        }
        ZipHeaderFields& l = e.local;
        const std::uint16_t localNameLength = ReadSharedFields(bytes, lh + 4, l);
        if (lh + 30 + localNameLength + l.extraLength > out.centralOffset) {
            error = "local header overruns for " + c.name;
            return false;
        }
        l.name = bytes.substr(lh + 30, localNameLength);
        // The data starts after the local name and extra, whose lengths may differ from the
        // central ones.
        e.dataOffset = lh + 30 + localNameLength + l.extraLength;
        if (e.dataOffset + c.compressedSize > out.centralOffset) {
            error = "data overruns for " + c.name;
            return false;
        }
        out.entries.push_back(e);
        at = next;
    }
    // After count headers the walk must land exactly on the end record, which means the declared
    // directory size matches the headers.
    if (at != end) {
        error = "central directory size mismatch";
        return false;
    }
    return true;
}

bool ReadZipListingFile(const std::string& path, ZipListing& out, std::string& error) {
    std::string bytes;
    if (!platform::core::ReadWholeFile(path, bytes)) {
        error = "cannot read " + path;
        return false;
    }
    return ReadZipListing(bytes, out, error);
}

bool ZipEntryData(const ZipListing& listing, const ZipEntryInfo& entry, std::string& out) {
    out.clear();
    const ZipHeaderFields& c = entry.central;
    const char* data = listing.bytes.data() + entry.dataOffset;
    // The entry is decoded using only the central header's fields; any method other than 0 or 8
    // fails.
    if (c.method == 0) {
        out.assign(data, c.compressedSize);
    } else if (c.method == 8) {
        z_stream zs {};
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
        out.resize(c.uncompressedSize);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        zs.avail_in = c.compressedSize;
        // For an empty entry, inflate still gets a one-byte buffer to write into.
        unsigned char spare = 0;
        zs.next_out = out.empty() ? &spare : reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = out.empty() ? 1 : static_cast<uInt>(out.size());
        int rc = inflate(&zs, Z_FINISH);
        // Success needs the stream end, exactly the declared size, and every compressed byte
        // consumed, so bytes left after the stream fail.
        bool ok = rc == Z_STREAM_END && zs.total_out == c.uncompressedSize && zs.avail_in == 0;
        inflateEnd(&zs);
        if (!ok) return false;
    } else {
        return false;
    }
    if (out.size() != c.uncompressedSize) return false;
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
    // Both methods end with the size and CRC checked against the central header.
    return crc == c.crc;
}

std::vector<std::string> ZipEntryNames(const ZipListing& listing) {
    std::vector<std::string> names;
    for (const ZipEntryInfo& e : listing.entries) names.push_back(e.central.name);
    return names;
}

}  // namespace testsupport
