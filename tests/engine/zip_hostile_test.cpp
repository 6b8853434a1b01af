// Packages made to hurt or to mislead the extractor: entries whose data
// overlap, a disk that fills, several copies of one path, central
// directories in the middle, stored entries whose sizes lie.
#include <gtest/gtest.h>

#include <cerrno>

#include "engine/salvage/ZipDecodedSpans.h"
#include "heap_meter.h"
#include "platform/core/ByteFile.h"
#include "support/TestData.h"
#include "support/ZipBuilder.h"
#include "zip_test_util.h"

using namespace testsupport;
using ziptest::Files;
using ziptest::ZipRun;

namespace {

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

// The local header and name of an entry, without data.
std::string HeaderOnly(const std::string& name, std::uint32_t compressed, std::uint32_t uncompressed,
                       std::uint16_t method = 8) {
    // A one-entry archive with empty data, a hand-set method, CRC-32 and sizes, and no central
    // directory comes down to the local header and its name, which OverlappingEntries quotes byte
    // for byte.
    ZipBuilder b;
    auto& e = b.Add(name, "");
    e.data = "";
    e.methodField = method;
    e.crc = 0x12345678;
    e.compressedSize = compressed;
    e.uncompressedSize = uncompressed;
    b.SetCentralDirectory(false);
    return b.Build();
}

// A stored deflate block (not the last) that quotes bytes.
std::string StoredBlock(const std::string& bytes) {
    // A deflate stored block is a zero byte (not final, type 0), then LEN and its complement NLEN,
    // then the bytes; the 16-bit cast requires fewer than 65536 bytes. A 36-byte header gives LEN
    // 0x0024 and NLEN 0xFFDB.
    const auto n = static_cast<std::uint16_t>(bytes.size());
    return std::string(1, '\0') + Le16(n) + Le16(static_cast<std::uint16_t>(~n)) + bytes;
}

// A package whose entries all decode one shared deflate stream: the data
// of each entry quotes the headers of the entries after it and ends with
// the same compressed kernel. Their sizes run past the end of the file, so
// the scan finds every header. quoted: the headers that the first entry's
// data quotes.
std::string OverlappingEntries(int count, const std::string& kernel, std::string& quoted) {
    std::vector<std::string> headers;
    for (int k = 0; k < count; ++k)
        headers.push_back(HeaderOnly("f" + std::to_string(k + 1) + ".bin", 0xFFFFFFF0u, 0xFFFFFFFEu));
    std::string data = DeflateRaw(kernel);
    quoted.clear();
    // Prepending from the last header back to the second leaves the blocks in file order h2, h3,
    // and so on, ahead of the kernel's stream. quoted gathers the same headers in that order, so
    // inflating the first entry's data yields quoted + kernel.
    for (int k = count - 1; k >= 1; --k) {
        data = StoredBlock(headers[k]) + data;
        quoted = headers[k] + quoted;
    }
    return headers[0] + data;
}

// The bytes free on a pretend disk that fills as the extractor writes.
std::int64_t g_freeBytes = 0;
// Both hooks share g_freeBytes: each call of the write hook lowers it by the size passed, and the
// free-space hook reports what is left.
std::int64_t PretendFree(int) { return g_freeBytes; }
int PretendWrite(int, std::size_t size) {
    g_freeBytes -= static_cast<std::int64_t>(size);
    return 0;
}
// Installs both hooks for its lifetime and clears them when destroyed, so only the extraction
// inside its scope sees the pretend disk.
struct PretendDisk {
    explicit PretendDisk(std::int64_t freeBytes) {
        g_freeBytes = freeBytes;
        platform::core::SetFreeSpaceHook(PretendFree);
        platform::core::SetWriteFaultHook(PretendWrite);
    }
    ~PretendDisk() {
        platform::core::SetFreeSpaceHook(nullptr);
        platform::core::SetWriteFaultHook(nullptr);
    }
};

// A small package of its own, as a document embeds one.
std::string InnerPackage() {
    // A complete archive with its own local headers and central directory, whose signatures lie
    // inside the outer entry's data once it is stored there.
    ZipBuilder inner;
    inner.Add("[Content_Types].xml", "inner types");
    inner.Add("word/document.xml", "inner document", ZipMethod::Stored);
    return inner.Build();
}

}  // namespace

TEST(ZipHostile, OverlappingEntriesAreDecodedOnce) {
    // Two MiB of one repeated byte deflate to very little, so 25 entries fit under 8 KiB even
    // though every entry's data ends with that kernel.
    const std::string kernel(2 * MiB, 'a');
    const int count = 25;
    std::string quoted;
    const std::string bytes = OverlappingEntries(count, kernel, quoted);
    ASSERT_LT(bytes.size(), 8 * KiB);
    ZipRun run;
    auto got = run.Run(bytes);
    EXPECT_EQ(got.result, 1);
    // All 25 headers are found, even though only f1.bin is written.
    EXPECT_EQ(got.offsets.size(), static_cast<std::size_t>(count));
    // The first entry's stream runs through every other header: those
    // entries start inside bytes already decoded and are passed over.
    EXPECT_EQ(got.tree, Files({{"f1.bin", quoted + kernel}}));
}

// With a 1 MiB margin and, counting content alone, 200 KiB for a.xml and 300 KiB for b.bin: 1 MiB
// + 600 KiB stays near 1099 KiB after all three, above the margin. 1 MiB + 350 KiB sits 150 KiB
// above it after a.xml, so b.bin would cross it. 512 KiB is below it from the start.
TEST(ZipHostile, ExtractionStopsAtTheFreeSpaceMargin) {
    const std::string a = MarkupText(200 * KiB, 1);
    const std::string b = NoiseBytes(300 * KiB, 2);
    ZipBuilder zip;
    zip.Add("a.xml", a);
    zip.Add("b.bin", b, ZipMethod::Stored);
    zip.Add("c.txt", "c", ZipMethod::Stored);
    const std::string bytes = zip.Build();
    struct Case {
        const char* what;
        std::int64_t freeBytes;
        bool fits;
    };
    const Case cases[] = {
        {"room for all beyond the margin", static_cast<std::int64_t>(MiB + 600 * KiB), true},
        {"the second entry would cross the margin", static_cast<std::int64_t>(MiB + 350 * KiB), false},
        {"already below the margin", static_cast<std::int64_t>(MiB / 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipRun run;
        run.freeSpaceMargin = MiB;
        // The archive is written before PretendDisk exists, so its own bytes are not charged to
        // the pretend free space. The inner scope removes the hooks before the checks read the
        // tree.
        platform::core::WriteWholeFile(run.Archive(), bytes);
        ziptest::Extraction got;
        {
            PretendDisk disk(c.freeBytes);
            got = run.RunFile(run.Archive());
        }
        EXPECT_EQ(got.result, c.fits ? 1 : 0);
        EXPECT_EQ(got.tooLargeForDisk, !c.fits);
        if (c.fits) {
            EXPECT_EQ(got.tree, Files({{"a.xml", a}, {"b.bin", b}, {"c.txt", "c"}}));
        } else {
            // Nothing cut short stays, and nothing after it is written.
            EXPECT_EQ(got.tree.count("b.bin"), 0u);
            EXPECT_EQ(got.tree.count("c.txt"), 0u);
            if (c.freeBytes > static_cast<std::int64_t>(MiB)) {
                EXPECT_EQ(got.tree.at("a.xml"), a);
            }
        }
    }
}

TEST(ZipHostile, AnEntryWhoseBufferCannotBeHadIsAFailure) {
    const std::string stored = NoiseBytes(12345, 3);
    const std::string deflated = MarkupText(40 * KiB, 4);
    struct Case {
        const char* what;
        ZipMethod method;
        const std::string& content;
        std::size_t failingAllocation;  // the entry's read buffer
    };
    const Case cases[] = {
        {"stored: its copy buffer", ZipMethod::Stored, stored, stored.size()},
        {"deflated: its input block", ZipMethod::Deflated, deflated, Zip::INFLATE_BLOCK_SIZE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipBuilder zip;
        zip.Add("a.txt", "first", ZipMethod::Stored);
        zip.Add("b.bin", c.content, c.method);
        zip.Add("c.txt", "after", ZipMethod::Stored);
        ZipRun run;
        platform::core::WriteWholeFile(run.Archive(), zip.Build());
        // The failing size is the entry's read buffer, 12345 bytes for the stored entry and one
        // inflate block for the deflated one. The call with 0 follows right after the run, so the
        // checks do not run under it.
        heapmeter::FailAllocationsOf(c.failingAllocation);
        const ziptest::Extraction got = run.RunFile(run.Archive());
        heapmeter::FailAllocationsOf(0);
        // No empty file passes for the entry, and the extraction says it failed.
        EXPECT_EQ(got.result, 0);
        EXPECT_FALSE(got.tooLargeForDisk);
        // Only a.txt is written: the failing entry leaves no file and c.txt after it is not
        // extracted, while tooLargeForDisk stays false because the disk is not the cause.
        EXPECT_EQ(got.tree, Files({{"a.txt", "first"}}));
    }
}

TEST(ZipHostile, TheBetterCopyOfAPathStays) {
    const std::string doc = MarkupText(40 * KiB, 3);
    const std::string deflated = DeflateRaw(doc);
    std::string flipped = deflated;
    FlipBytes(flipped, deflated.size() / 2, 4);
    const std::string png = NoiseBytes(20 * KiB, 4);
    // How each copy of word/document.xml is written.
    enum class Copy { Intact, Empty, Flipped, Half, Third, StoredIntact };
    // Every kind starts from an entry built from doc and overrides only the fields its case names.
    auto add = [&](ZipBuilder& zip, Copy kind) {
        auto& e = zip.Add("word/document.xml", doc);
        switch (kind) {
            case Copy::Intact: break;
            case Copy::StoredIntact: e.method = ZipMethod::Stored; break;
            case Copy::Empty:  // sizes zeroed, no data
                e.data = "";
                e.compressedSize = 0;
                e.uncompressedSize = 0;
                break;
            case Copy::Flipped: e.data = flipped; break;
            // Cut short: the end of its stream is missing.
            case Copy::Half: e.data = deflated.substr(0, deflated.size() / 2); break;
            case Copy::Third: e.data = deflated.substr(0, deflated.size() / 3); break;
        }
    };
    // The two cut copies decode to prefixes of different lengths, which the last two cases need in
    // order to tell the longer copy apart.
    const std::string half = InflatePrefix(deflated.substr(0, deflated.size() / 2));
    const std::string third = InflatePrefix(deflated.substr(0, deflated.size() / 3));
    ASSERT_GT(half.size(), third.size());
    struct Case {
        const char* what;
        Copy first;
        Copy later;
        std::string want;
    };
    // The table gives the order of preference: a complete copy beats an empty, cut or damaged one
    // whichever comes first; of two complete copies the earlier stays; of two incomplete ones, the
    // copy that decodes to more bytes stays.
    const Case cases[] = {
        {"an empty later copy", Copy::Intact, Copy::Empty, doc},
        {"a later copy cut short", Copy::Intact, Copy::Half, doc},
        {"a damaged later copy", Copy::Intact, Copy::Flipped, doc},
        {"a later stored copy does not replace a complete one", Copy::Intact, Copy::StoredIntact, doc},
        {"a complete later copy replaces a damaged one", Copy::Flipped, Copy::Intact, doc},
        {"a complete later copy replaces one cut short", Copy::Half, Copy::StoredIntact, doc},
        {"of two incomplete copies the longer: later", Copy::Third, Copy::Half, half},
        {"of two incomplete copies the longer: earlier", Copy::Half, Copy::Third, half},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipBuilder zip;
        add(zip, c.first);
        zip.Add("word/media/image1.png", png, ZipMethod::Stored);
        add(zip, c.later);
        ZipRun run;
        auto got = run.Run(zip.Build());
        EXPECT_EQ(got.result, 1);
        EXPECT_EQ(got.tree, Files({{"word/", ""},
                                   {"word/document.xml", c.want},
                                   {"word/media/", ""},
                                   {"word/media/image1.png", png}}));
    }
}

TEST(ZipHostile, ScanGoesOnPastACentralDirectory) {
    const std::string doc = MarkupText(30 * KiB, 5);
    // A stored entry whose sizes were lost, its data holding a
    // central-directory signature; then the document.
    ZipBuilder damaged;
    // Both sizes say 10, so the claimed data covers "before PK\x01" and the central-directory
    // signature that starts at byte 7 straddles its end. The expected tree still holds the picture
    // whole and the document after it.
    auto& e = damaged.Add("word/media/image1.bin", "before PK\x01\x02 after" + NoiseBytes(3000, 6), ZipMethod::Stored);
    const std::string picture = e.content;
    e.compressedSize = 10;
    e.uncompressedSize = 10;
    damaged.Add("word/document.xml", doc);
    // Two whole packages one after the other.
    ZipBuilder first;
    first.Add("[Content_Types].xml", "types");
    ZipBuilder second;
    second.Add("word/document.xml", doc);
    struct Case {
        const char* what;
        std::string bytes;
        std::map<std::string, std::string> want;
    };
    // In the joined case, the first package's central directory sits in the middle of the file,
    // and the second package's document must still be found after it.
    const Case cases[] = {
        {"a signature in a stored entry's data", damaged.Build(),
         Files({{"word/", ""}, {"word/document.xml", doc}, {"word/media/", ""}, {"word/media/image1.bin", picture}})},
        {"packages joined", first.Build() + second.Build(),
         Files({{"[Content_Types].xml", "types"}, {"word/", ""}, {"word/document.xml", doc}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 1.5 MiB of noise in front moves the archive far from the start of the file, and both
        // paddings must give the same tree.
        for (std::size_t padding : {std::size_t{0}, 3 * MiB / 2}) {  // tail scan and block scan
            SCOPED_TRACE(padding);
            ZipRun run;
            auto got = run.Run(NoiseBytes(padding, 7) + c.bytes);
            EXPECT_EQ(got.result, 1);
            EXPECT_EQ(got.tree, c.want);
        }
    }
}

TEST(ZipHostile, StoredEntriesWithDamagedSizesKeepTheirBytes) {
    const std::string doc = MarkupText(9000, 8);
    const auto size = static_cast<std::uint32_t>(doc.size());
    struct Case {
        const char* what;
        // An optional left as nullopt keeps the value the builder writes on its own, so each case
        // damages only the fields it sets.
        std::optional<std::uint32_t> compressed;
        std::optional<std::uint32_t> uncompressed;
        std::optional<std::uint32_t> crc;
    };
    const Case cases[] = {
        {"uncompressed size damaged", size, 0x00FFFFFF, std::nullopt},
        {"compressed size damaged", 123, size, std::nullopt},
        {"both too small", 40, 40, std::nullopt},
        {"both too large, inside the next entry", size + 50, size + 50, std::nullopt},
        {"both past the end of the file", 0x7FFFFFF0, 0x7FFFFFF0, std::nullopt},
        {"both too small, CRC-32 damaged too", 40, 40, 0xDEADBEEF},
        {"sizes zeroed", 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipBuilder zip;
        zip.Add("[Content_Types].xml", "types");
        auto& e = zip.Add("word/document.xml", doc, ZipMethod::Stored);
        e.compressedSize = c.compressed;
        e.uncompressedSize = c.uncompressed;
        e.crc = c.crc;
        zip.Add("word/styles.xml", MarkupText(3000, 9));
        ZipRun run;
        auto got = run.Run(zip.Build());
        // In every case the stored document comes out whole and the deflated styles.xml after it
        // is still found, whatever the stored sizes claim, from 0 to past the end of the file.
        EXPECT_EQ(got.result, 1);
        EXPECT_EQ(got.tree, Files({{"[Content_Types].xml", "types"},
                                   {"word/", ""},
                                   {"word/document.xml", doc},
                                   {"word/styles.xml", MarkupText(3000, 9)}}));
    }
}

TEST(ZipHostile, EmbeddedPackageWithDamagedSizesStaysWhole) {
    const std::string doc = MarkupText(20000, 10);
    const std::string inner = InnerPackage();
    struct Case {
        const char* what;
        std::uint32_t compressed;
        std::uint32_t uncompressed;
    };
    const Case cases[] = {
        {"sizes too small", 100, 100},
        {"sizes differ", static_cast<std::uint32_t>(inner.size()), 7},
        {"sizes zeroed", 0, 0},
        {"sizes past the end", 0x7FFFFFF0, 0x7FFFFFF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipBuilder zip;
        zip.Add("[Content_Types].xml", "outer types");
        auto& e = zip.Add("word/embeddings/package.docx", inner, ZipMethod::Stored);
        e.compressedSize = c.compressed;
        e.uncompressedSize = c.uncompressed;
        zip.Add("word/document.xml", doc);
        ZipRun run;
        auto got = run.Run(zip.Build());
        EXPECT_EQ(got.result, 1);
        // The embedded package comes out as one file and none of its parts appear: its
        // word/document.xml does not replace the outer one, and its [Content_Types].xml is not
        // extracted.
        EXPECT_EQ(got.tree, Files({{"[Content_Types].xml", "outer types"},
                                   {"word/", ""},
                                   {"word/document.xml", doc},
                                   {"word/embeddings/", ""},
                                   {"word/embeddings/package.docx", inner}}));
    }
}

TEST(ZipHostile, DecodedSpansJoinAndAnswer) {
    ZipDecodedSpans spans;
    spans.Add(100, 200);
    spans.Add(300, 400);
    spans.Add(50, 60);
    // [190, 310) overlaps [100, 200) and [300, 400), joining them into [100, 400); [400, 450) then
    // extends it to [100, 450).
    spans.Add(190, 310);  // joins the first two
    spans.Add(400, 450);  // touches the joined one
    spans.Add(10, 10);    // empty: nothing
    struct Case {
        std::uint64_t offset;
        bool inside;
    };
    // Spans are half-open: [50, 60) holds 50 and 59 but not 60, [100, 450) holds 449 but not 450,
    // and Add(10, 10) adds nothing, so 10 is outside.
    const Case cases[] = {{9, false},   {10, false},  {49, false}, {50, true},  {59, true},
                          {60, false},  {99, false},  {100, true}, {250, true}, {449, true},
                          {450, false}, {1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(spans.Contains(c.offset), c.inside);
    }
}
