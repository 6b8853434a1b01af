// Salvage of what the package holds: data cut short, sizes that are unknown,
// damaged deflate data, inputs that are no regular file, failed writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/core/ByteFile.h"
#include "support/TestData.h"
#include "support/ZipBuilder.h"
#include "zip_test_util.h"

using namespace testsupport;
using ziptest::Files;
using ziptest::InflatePrefix;
using ziptest::ZipRun;

namespace {

constexpr std::size_t BLOCK = Zip::INFLATE_BLOCK_SIZE;

// A disk that takes so many more bytes, then reports itself full.
std::size_t g_bytesFree = 0;
int NearlyFullDisk(int, std::size_t size) {
    if (size > g_bytesFree) {
        g_bytesFree = 0;
        return ENOSPC;
    }
    g_bytesFree -= size;
    return 0;
}

struct WriteFaultScope {
    explicit WriteFaultScope(std::size_t bytesFree) {
        g_bytesFree = bytesFree;
        platform::core::SetWriteFaultHook(NearlyFullDisk);
    }
    ~WriteFaultScope() { platform::core::SetWriteFaultHook(nullptr); }
};

}  // namespace

TEST(ZipSalvage, UnknownSizesTakeTheBytesUpToTheNextHeader) {
    const std::string xml = MarkupText(50000, 11);
    const std::string small = MarkupText(3000, 12);
    const std::string png = "\x89PNG\r\n\x1a\n" + NoiseBytes(900, 13);
    struct Case {
        const char* what;
        std::string content;
        ZipMethod method;
        std::uint32_t compressedSize;
        std::uint32_t uncompressedSize;
        bool descriptor;  // a descriptor with signature after the data, no flag
        bool last;        // the last entry, no central directory
        std::string want;
    };
    const Case cases[] = {
        {"zeroed sizes, deflated", xml, ZipMethod::Deflated, 0, 0, false, false, xml},
        {"zeroed sizes, small and last", small, ZipMethod::Deflated, 0, 0, false, true, small},
        {"compressed 0, uncompressed 4 GiB", xml, ZipMethod::Deflated, 0, 0xFFFFFFFF, false, false, xml},
        {"compressed 0, uncompressed right", xml, ZipMethod::Deflated, 0, 50000, false, true, xml},
        {"zeroed sizes, not deflate data: copied", png, ZipMethod::Stored, 0, 0, false, false, png},
        {"stored, descriptor after it left out", png, ZipMethod::Stored, 0, 0, true, true, png},
        {"empty entry, next header at once", "", ZipMethod::Stored, 0, 0, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipBuilder zip;
        zip.Add("first.txt", "first", ZipMethod::Stored);
        auto& e = zip.Add("word/document.xml", c.content, c.method);
        e.compressedSize = c.compressedSize;
        e.uncompressedSize = c.uncompressedSize;
        if (c.descriptor) {
            e.dataDescriptor = true;
            e.flags = 0;
        }
        if (!c.last) zip.Add("after.txt", "after", ZipMethod::Stored);
        zip.SetCentralDirectory(!c.last);
        ZipRun run;
        auto got = run.Run(zip.Build());
        EXPECT_EQ(got.result, 1);
        auto want = Files({{"first.txt", "first"}, {"word/", ""}, {"word/document.xml", c.want}});
        if (!c.last) want["after.txt"] = "after";
        EXPECT_EQ(got.tree, want);
    }
}

TEST(ZipSalvage, FolderEntryWithUnknownSizesStaysAFolder) {
    ZipBuilder zip;
    zip.Add("word/", "");
    zip.Add("docProps/", "bytes before the next header", ZipMethod::Stored).compressedSize = 0;
    zip.Add("word/document.xml", "doc", ZipMethod::Stored);
    ZipRun run;
    EXPECT_EQ(run.Run(zip.Build()).tree, Files({{"word/", ""}, {"word/document.xml", "doc"}}));
}

TEST(ZipSalvage, StoredEntryRunningPastTheEndIsCopiedAsFarAsItGoes) {
    const std::string png = "\x89PNG\r\n\x1a\n" + NoiseBytes(40000, 14);
    ZipBuilder zip;
    zip.Add("word/document.xml", MarkupText(2000, 15));
    zip.Add("word/media/image1.png", png, ZipMethod::Stored);
    ZipLayout at;
    const std::string full = zip.Build(&at);
    ZipRun run;
    auto got = run.Run(Truncated(full, at.entries[1].data + 30000));
    EXPECT_EQ(got.tree.at("word/media/image1.png"), png.substr(0, 30000));
    EXPECT_EQ(got.tree.at("word/document.xml"), MarkupText(2000, 15));
}

TEST(ZipSalvage, CutDeflatedDataIsInflatedFromTheBytesKept) {
    // Small (one read) and large (16 KiB blocks) document parts, cut at
    // several points inside their data: the file holds what zlib decodes
    // from the bytes kept.
    for (std::size_t size : {std::size_t{30000}, std::size_t{600000}}) {
        const std::string xml = MarkupText(size, 16);
        ZipBuilder zip;
        zip.Add("[Content_Types].xml", MarkupText(500, 17));
        zip.Add("word/document.xml", xml);
        ZipLayout at;
        const std::string full = zip.Build(&at);
        const auto& doc = at.entries[1];
        for (std::uint64_t kept : {doc.dataSize / 10, doc.dataSize / 2, doc.dataSize - 1}) {
            SCOPED_TRACE(std::to_string(size) + " cut after " + std::to_string(kept));
            const std::string want = InflatePrefix(full.substr(doc.data, kept));
            ASSERT_GT(want.size(), 0u);
            ZipRun run;
            auto got = run.Run(Truncated(full, doc.data + kept));
            EXPECT_EQ(got.result, 1);
            EXPECT_EQ(got.tree.at("word/document.xml"), want);
        }
    }
}

TEST(ZipSalvage, FailingInflateCallKeepsWhatItDecoded) {
    // A byte flipped in the middle of a small part (under 16 KiB compressed,
    // decoded with output space of its compressed size) and of a large one:
    // the part starts with exactly what zlib decodes before the error.
    for (std::size_t size : {std::size_t{60000}, std::size_t{900000}}) {
        SCOPED_TRACE(size);
        const std::string xml = MarkupText(size, 18);
        const std::string sound = DeflateRaw(xml);
        ASSERT_EQ(sound.size() < BLOCK, size < 100000);
        // The first flip from the middle on that zlib reports as an error
        // (some flips only change the output).
        std::string data;
        std::string decoded;
        int result = Z_OK;
        for (std::size_t at = sound.size() / 2; result != Z_DATA_ERROR && at < sound.size(); ++at) {
            data = sound;
            FlipBytes(data, at);
            decoded = InflatePrefix(data, &result);
        }
        ASSERT_EQ(result, Z_DATA_ERROR);
        ASSERT_GT(decoded.size(), 0u);
        ZipBuilder zip;
        zip.Add("word/document.xml", xml).data = data;
        zip.Add("word/styles.xml", MarkupText(4000, 19));
        ZipRun run;
        auto got = run.Run(zip.Build());
        const std::string& file = got.tree.at("word/document.xml");
        if (data.size() < BLOCK) {
            // No restart: the failing call had space left.
            EXPECT_EQ(file, decoded);
        } else {
            ASSERT_GE(file.size(), decoded.size());
            EXPECT_EQ(file.substr(0, decoded.size()), decoded);
        }
        EXPECT_EQ(got.tree.at("word/styles.xml"), MarkupText(4000, 19));
        // The same with 16 KiB output spaces throughout.
        ZipRun plain;
        plain.wideOutput = false;
        EXPECT_EQ(plain.Run(zip.Build()).tree, got.tree);
    }
}

TEST(ZipSalvage, ArchiveThroughALinkExtractsLikeTheArchive) {
    ZipBuilder zip;
    zip.Add("word/document.xml", MarkupText(5000, 20));
    ZipRun run;
    ASSERT_TRUE(zip.WriteFile(run.Archive()));
    const std::string link = run.Dir() / "link.docx";
    ASSERT_EQ(::symlink(run.Archive().c_str(), link.c_str()), 0);
    auto got = run.RunFile(link);
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.tree, Files({{"word/", ""}, {"word/document.xml", MarkupText(5000, 20)}}));
}

TEST(ZipSalvage, InputThatIsNoRegularFileIsRefusedAtOnce) {
    ZipRun run;
    const std::string fifo = run.Dir() / "pipe.docx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = run.Dir() / "x.docx";
    ASSERT_TRUE(platform::core::MakeDirectory(folder));
    const std::string fifoLink = run.Dir() / "pipe-link.docx";
    ASSERT_EQ(::symlink(fifo.c_str(), fifoLink.c_str()), 0);
    // A FIFO without a writer would block a plain open for ever.
    ziptest::ExpectRefused(run, {fifo, fifoLink, "/dev/null", folder});
}

TEST(ZipSalvage, FailedWriteEndsTheExtraction) {
    const std::string a = MarkupText(20000, 21);
    const std::string b = MarkupText(300000, 22);
    const std::string png = NoiseBytes(5000, 23);
    ZipBuilder zip;
    zip.Add("a.xml", a);
    zip.Add("b.xml", b);
    zip.Add("c.png", png, ZipMethod::Stored);
    const std::string bytes = zip.Build();
    struct Case {
        const char* what;
        std::size_t bytesFree;
    };
    for (const Case& c : {Case{"full at once", 0}, Case{"full inside the second entry", a.size() + 100000}}) {
        SCOPED_TRACE(c.what);
        ZipRun run;
        platform::core::WriteWholeFile(run.Archive(), bytes);
        ziptest::Extraction got;
        {
            WriteFaultScope disk(c.bytesFree);
            got = run.RunFile(run.Archive());
        }
        EXPECT_EQ(got.result, 0);
        // Nothing after the entry that could not be written.
        EXPECT_EQ(got.tree.count("c.png"), 0u);
        if (c.bytesFree > 0) {
            EXPECT_EQ(got.tree.at("a.xml"), a);
        }
    }
    // Stored entries too.
    ZipBuilder stored;
    stored.Add("image.png", png, ZipMethod::Stored);
    ZipRun run;
    platform::core::WriteWholeFile(run.Archive(), stored.Build());
    WriteFaultScope disk(1000);
    EXPECT_EQ(run.RunFile(run.Archive()).result, 0);
}

namespace {
std::atomic<int>* g_flagToClear = nullptr;
// A Stop pressed while the entry's first bytes are written.
int StopOnWrite(int, std::size_t) {
    if (g_flagToClear) g_flagToClear->store(0);
    return 0;
}
}  // namespace

TEST(ZipSalvage, StopEndsALargeEntryBetweenBlocksAndRemovesIt) {
    const std::string xml = MarkupText(12000000, 24);
    const std::string noise = NoiseBytes(3000000, 25);
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "deflated");
        const std::string& content = stored ? noise : xml;
        ZipBuilder zip;
        zip.Add("big", content, stored ? ZipMethod::Stored : ZipMethod::Deflated);
        zip.Add("after.txt", "after", ZipMethod::Stored);
        ZipRun run;
        platform::core::WriteWholeFile(run.Archive(), zip.Build());
        g_flagToClear = &run.running.flag;
        platform::core::SetWriteFaultHook(StopOnWrite);
        auto got = run.RunFile(run.Archive());
        platform::core::SetWriteFaultHook(nullptr);
        g_flagToClear = nullptr;
        EXPECT_EQ(got.result, 1);
        // The entry cut short is not left to be taken for a whole part.
        EXPECT_TRUE(got.tree.empty());
    }
}
