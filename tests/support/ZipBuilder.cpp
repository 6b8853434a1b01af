/*
 * Assembles ZIP bytes in the order the items were added. Encode resolves each entry into its data
 * and header values. The entry is written as a local header with its data and optional descriptor,
 * while a matching central header is collected on the side and appended with an end record. The
 * local header honours the spec's overrides, but the central header always uses the encoded
 * values, so the two can be made to disagree.
 */
#include "support/ZipBuilder.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "platform/core/ByteFile.h"
#include "support/TestData.h"

namespace testsupport {

namespace {

constexpr std::uint16_t VERSION_DEFAULT = 20;
constexpr std::uint16_t VERSION_ZIP64 = 45;
constexpr std::uint16_t FLAG_DESCRIPTOR = 8;

// The entry as a normal writer would record it: the data bytes, plus header values with the spec's
// optional fields resolved.
struct Encoded {
    std::string data;
    std::uint32_t crc = 0;
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
};

Encoded Encode(const ZipEntrySpec& e) {
    Encoded out;
    // Explicit data wins; otherwise the content is deflated or used as it is.
    out.data = e.data ? *e.data : e.method == ZipMethod::Deflated ? DeflateRaw(e.content, e.level) : e.content;
    // The CRC always covers content, even when data replaces the bytes that are written.
    out.crc = Crc32(e.content);
    out.versionNeeded = e.versionNeeded.value_or(e.zip64Descriptor ? VERSION_ZIP64 : VERSION_DEFAULT);
    out.flags = e.flags.value_or(e.dataDescriptor ? FLAG_DESCRIPTOR : 0);
    out.method = e.methodField.value_or(e.method == ZipMethod::Deflated ? 8 : 0);
    out.compressedSize = static_cast<std::uint32_t>(out.data.size());
    out.uncompressedSize = static_cast<std::uint32_t>(e.content.size());
    return out;
}

}  // namespace

// m_items is a deque, so push_back leaves references to earlier entries valid.
ZipEntrySpec& ZipBuilder::Add(const std::string& name, const std::string& content, ZipMethod method) {
    Item item;
    item.entry.name = name;
    item.entry.content = content;
    item.entry.method = method;
    m_items.push_back(std::move(item));
    return m_items.back().entry;
}

void ZipBuilder::AddBytes(const std::string& bytes) {
    Item item;
    item.isEntry = false;
    item.bytes = bytes;
    m_items.push_back(std::move(item));
}

std::string ZipBuilder::Build(ZipLayout* layout) const {
    std::string out;
    std::string central;
    std::uint16_t centralCount = 0;
    ZipLayout where;
    for (const Item& item : m_items) {
        if (!item.isEntry) {
            out += item.bytes;
            continue;
        }
        const ZipEntrySpec& e = item.entry;
        const Encoded enc = Encode(e);
        ZipLayout::Entry place;
        place.header = out.size();
        // With a descriptor, an unset CRC or size goes out as 0 in the local header, and the real
        // values follow the data.
        const bool dd = e.dataDescriptor;
        out += Le32(0x04034B50);
        out += Le16(enc.versionNeeded);
        out += Le16(enc.flags);
        out += Le16(enc.method);
        out += Le16(e.modTime);
        out += Le16(e.modDate);
        out += Le32(e.crc.value_or(dd ? 0 : enc.crc));
        out += Le32(e.compressedSize.value_or(dd ? 0 : enc.compressedSize));
        out += Le32(e.uncompressedSize.value_or(dd ? 0 : enc.uncompressedSize));
        // These length overrides change only the local header's fields. The name and extra bytes
        // are written unchanged, and the central header uses the real name length with no extra.
        out += Le16(e.nameLength.value_or(static_cast<std::uint16_t>(e.name.size())));
        out += Le16(e.extraLength.value_or(static_cast<std::uint16_t>(e.extra.size())));
        out += e.name;
        out += e.extra;
        place.data = out.size();
        place.dataSize = enc.data.size();
        out += enc.data;
        if (dd) {
            if (e.descriptorSignature) out += Le32(0x08074B50);
            out += Le32(enc.crc);
            // The ZIP64 form writes full 64-bit sizes, while the 32-bit form writes the truncated
            // encoded sizes.
            if (e.zip64Descriptor) {
                out += Le64(enc.data.size());
                out += Le64(e.content.size());
            } else {
                out += Le32(enc.compressedSize);
                out += Le32(enc.uncompressedSize);
            }
        }
        place.end = out.size();

        central += Le32(0x02014B50);
        central += Le16(VERSION_DEFAULT);
        central += Le16(enc.versionNeeded);
        central += Le16(enc.flags);
        central += Le16(enc.method);
        central += Le16(e.modTime);
        central += Le16(e.modDate);
        central += Le32(enc.crc);
        central += Le32(enc.compressedSize);
        central += Le32(enc.uncompressedSize);
        central += Le16(static_cast<std::uint16_t>(e.name.size()));
        central += Le16(0);  // extra
        central += Le16(0);  // comment
        central += Le16(0);  // disk
        central += Le16(0);  // internal attributes
        central += Le32(0);  // external attributes
        // The offset of this entry's local header in out, truncated to 32 bits.
        central += Le32(static_cast<std::uint32_t>(place.header));
        central += e.name;
        ++centralCount;
        where.entries.push_back(place);
    }
    where.centralDirectory = out.size();
    if (m_centralDirectory) {
        const std::uint32_t centralStart = static_cast<std::uint32_t>(out.size());
        out += central;
        out += Le32(0x06054B50);
        out += Le16(0);
        out += Le16(0);
        out += Le16(centralCount);
        out += Le16(centralCount);
        out += Le32(static_cast<std::uint32_t>(central.size()));
        out += Le32(centralStart);
        out += Le16(0);
    }
    where.size = out.size();
    if (layout) *layout = where;
    return out;
}

bool ZipBuilder::WriteFile(const std::string& path, ZipLayout* layout) const {
    return platform::core::WriteWholeFile(path, Build(layout));
}

std::string DeflateRaw(const std::string& data, int level) {
    z_stream s{};
    if (deflateInit2(&s, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound leaves room for the whole output, so a single Z_FINISH call is expected to
    // reach Z_STREAM_END; any other result throws.
    std::string out(deflateBound(&s, static_cast<uLong>(data.size())), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&s, Z_FINISH);
    // The output is trimmed to what deflate wrote, and the stream is freed before rc is checked.
    out.resize(s.total_out);
    deflateEnd(&s);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

std::string DeflatesToItsOwnLength(std::size_t noise, std::uint32_t seed) {
    const std::string tail = NoiseBytes(noise, seed);
    // Each added 'A' lengthens the content by one byte but usually adds less to the deflate
    // output, while the noise does not shrink. The loop therefore tries run lengths 0 to 3999
    // until the two sizes are equal.
    for (std::size_t run = 0; run < 4000; ++run) {
        const std::string content = std::string(run, 'A') + tail;
        if (DeflateRaw(content).size() == content.size()) return content;
    }
    return "";
}

std::string InflatePrefix(const std::string& data, int* result) {
    z_stream s{};
    inflateInit2(&s, -MAX_WBITS);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    std::string out;
    int rc;
    do {
        char buf[65536];
        s.next_out = reinterpret_cast<Bytef*>(buf);
        s.avail_out = sizeof buf;
        rc = inflate(&s, Z_NO_FLUSH);
        // Output is appended after every call, so bytes decoded before an error are kept.
        out.append(buf, sizeof buf - s.avail_out);
    } while (rc == Z_OK && (s.avail_out == 0 || s.avail_in > 0));
    inflateEnd(&s);
    if (result) *result = rc;
    return out;
}

std::uint32_t Crc32(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string Zip64Extra(std::uint64_t uncompressed, std::uint64_t compressed, std::size_t extraBytes,
                       std::optional<std::uint16_t> recordSize) {
    std::string out = Le16(1);
    // The default size covers the two 8-byte sizes plus the extra bytes. E.g. extraBytes 8 gives
    // 24, making a 28-byte record once the 2-byte tag and 2-byte size are counted.
    out += Le16(recordSize.value_or(static_cast<std::uint16_t>(16 + extraBytes)));
    out += Le64(uncompressed);
    out += Le64(compressed);
    out += std::string(extraBytes, '\0');
    return out;
}

std::string Le16(std::uint16_t v) {
    // Low byte first: 0x1234 gives the bytes 0x34 then 0x12.
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string Le32(std::uint32_t v) {
    return Le16(static_cast<std::uint16_t>(v & 0xFFFF)) + Le16(static_cast<std::uint16_t>(v >> 16));
}
std::string Le64(std::uint64_t v) {
    return Le32(static_cast<std::uint32_t>(v & 0xFFFFFFFFu)) + Le32(static_cast<std::uint32_t>(v >> 32));
}

std::string Truncated(const std::string& bytes, std::size_t length) {
    return bytes.substr(0, std::min(length, bytes.size()));
}

void FlipBytes(std::string& bytes, std::size_t offset, std::size_t count, unsigned char mask) {
    // Bytes past the end are skipped, and the default mask 0xFF inverts each byte.
    for (std::size_t i = offset; i < offset + count && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ mask);
}

}  // namespace testsupport
