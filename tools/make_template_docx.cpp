// Writes the blank template package from its XML sources, with every ZIP
// header field chosen here rather than by a library:
//   make_template_docx <source folder> <output .docx>
// (the sources are res/template/, the output res/template/Sample.docx).
//
// The package holds eleven entries in a fixed order, each deflated with its
// CRC and sizes in the local header (no data descriptor), version 2.0 needed,
// dated 1980-01-01 00:00, without extra fields or ZIP64 records. The program
// refuses to write an archive in which an entry's compressed size equals its
// size, an entry is 16 KiB or more compressed, or a ZIP signature appears
// anywhere but at the headers; for each entry it tries the compression
// settings in turn until one gives data that meets these rules.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

// Archive order of the entries.
const char* const kEntries[] = {
    "[Content_Types].xml", "_rels/.rels",         "word/_rels/document.xml.rels",
    "word/document.xml",   "word/theme/theme1.xml", "word/settings.xml",
    "word/fontTable.xml",  "word/webSettings.xml", "docProps/app.xml",
    "docProps/core.xml",   "word/styles.xml",
};

constexpr std::uint16_t kVersion20 = 20;
constexpr std::uint16_t kDosTime = 0;                    // 00:00:00
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr std::size_t kMaxCompressed = 16 * 1024;

const std::uint32_t kSignatures[] = {0x04034b50u, 0x02014b50u, 0x06054b50u, 0x08074b50u,
                                     0x06064b50u, 0x07064b50u, 0x05054b50u, 0x30304b50u};

void Put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// True when "PK" followed by the rest of a record signature occurs in data.
bool HasSignature(const std::string& data) {
    for (std::size_t i = 0; i + 4 <= data.size(); ++i) {
        if (data[i] != 'P' || data[i + 1] != 'K') continue;
        std::uint32_t v = static_cast<unsigned char>(data[i]) | (static_cast<unsigned char>(data[i + 1]) << 8) |
                          (static_cast<unsigned char>(data[i + 2]) << 16) |
                          (static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 3])) << 24);
        for (std::uint32_t sig : kSignatures) {
            if (v == sig) return true;
        }
    }
    return false;
}

bool RawDeflate(const std::string& in, int level, int memLevel, int strategy, std::string& out) {
    z_stream zs {};
    if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, memLevel, strategy) != Z_OK) return false;
    out.assign(deflateBound(&zs, static_cast<uLong>(in.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return rc == Z_STREAM_END;
}

// Deflates content with the first settings whose output meets the rules.
bool DeflateForTemplate(const std::string& name, const std::string& content, std::string& out) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED};
    for (int strategy : strategies) {
        for (int memLevel = 8; memLevel <= 9; ++memLevel) {
            for (int level = 9; level >= 1; --level) {
                if (!RawDeflate(content, level, memLevel, strategy, out)) continue;
                if (out.size() != content.size() && out.size() < kMaxCompressed && !HasSignature(out)) return true;
            }
        }
    }
    std::fprintf(stderr, "no compression settings fit the rules for %s\n", name.c_str());
    return false;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source folder> <output .docx>\n", argv[0]);
        return 2;
    }
    const std::string sourceFolder = argv[1];
    std::string archive;
    std::string central;
    for (const char* name : kEntries) {
        std::string content;
        if (!ReadFile(sourceFolder + "/" + name, content)) {
            std::fprintf(stderr, "cannot read %s/%s\n", sourceFolder.c_str(), name);
            return 1;
        }
        std::string data;
        if (!DeflateForTemplate(name, content, data)) return 1;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
        const auto offset = static_cast<std::uint32_t>(archive.size());
        const auto nameLength = static_cast<std::uint16_t>(std::char_traits<char>::length(name));

        Put32(archive, 0x04034b50u);
        Put16(archive, kVersion20);  // version needed to extract
        Put16(archive, 0);           // flags: no data descriptor, no encryption
        Put16(archive, 8);           // deflated
        Put16(archive, kDosTime);
        Put16(archive, kDosDate);
        Put32(archive, crc);
        Put32(archive, static_cast<std::uint32_t>(data.size()));
        Put32(archive, static_cast<std::uint32_t>(content.size()));
        Put16(archive, nameLength);
        Put16(archive, 0);  // no extra field
        archive += name;
        archive += data;

        Put32(central, 0x02014b50u);
        Put16(central, kVersion20);  // made by: MS-DOS host, version 2.0
        Put16(central, kVersion20);
        Put16(central, 0);
        Put16(central, 8);
        Put16(central, kDosTime);
        Put16(central, kDosDate);
        Put32(central, crc);
        Put32(central, static_cast<std::uint32_t>(data.size()));
        Put32(central, static_cast<std::uint32_t>(content.size()));
        Put16(central, nameLength);
        Put16(central, 0);  // extra
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, 0);  // external attributes
        Put32(central, offset);
        central += name;
    }
    const auto centralOffset = static_cast<std::uint32_t>(archive.size());
    const auto count = static_cast<std::uint16_t>(std::size(kEntries));
    archive += central;
    Put32(archive, 0x06054b50u);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, count);
    Put16(archive, count);
    Put32(archive, static_cast<std::uint32_t>(central.size()));
    Put32(archive, centralOffset);
    Put16(archive, 0);  // no comment

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu bytes, %u entries\n", argv[2], archive.size(), static_cast<unsigned>(count));
    return 0;
}
