#pragma once
// Where a package keeps the compressed data of its word/document.xml, for
// the recovery measures that damage exactly those bytes.
#include <zlib.h>

#include <cstddef>
#include <string>

namespace benchdata {

struct DataSpan {
    std::size_t start = 0;  // first byte of the deflate stream
    std::size_t end = 0;    // one past its last byte
};

// Finds the document part's local header in package and the end of its
// deflate stream; false when there is none or its stream does not end.
inline bool FindDocumentData(const std::string& package, DataSpan& span) {
    const std::string name = "word/document.xml";
    const std::string& p = package;
    auto u16 = [&](std::size_t i) {
        return static_cast<std::size_t>(static_cast<unsigned char>(p[i]) | (static_cast<unsigned char>(p[i + 1]) << 8));
    };
    for (std::size_t at = p.find("PK\x03\x04"); at != std::string::npos && at + 30 + name.size() <= p.size();
         at = p.find("PK\x03\x04", at + 1)) {
        if (u16(at + 26) != name.size() || p.compare(at + 30, name.size(), name) != 0) continue;
        span.start = at + 30 + u16(at + 26) + u16(at + 28);
        z_stream z{};
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p.data() + span.start));
        z.avail_in = static_cast<uInt>(p.size() - span.start);
        std::string sink(1 << 20, '\0');
        int rc;
        do {
            z.next_out = reinterpret_cast<Bytef*>(sink.data());
            z.avail_out = static_cast<uInt>(sink.size());
            rc = inflate(&z, Z_NO_FLUSH);
        } while (rc == Z_OK);
        span.end = span.start + z.total_in;
        inflateEnd(&z);
        return rc == Z_STREAM_END;
    }
    return false;
}

}  // namespace benchdata
