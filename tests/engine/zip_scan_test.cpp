// The scan: block and tail scans, data that holds signatures, damaged size
// fields, ZIP64 records, progress and Stop.
#include <gtest/gtest.h>

#include "support/TestData.h"
#include "support/ZipBuilder.h"
#include "zip_test_util.h"

using namespace testsupport;
using ziptest::Files;
using ziptest::ZipRun;

namespace {

constexpr std::size_t MiB = 1048576;

// A small package of its own, as a document embeds one (stored inside the
// outer package, its local and central headers sit in the outer data).
std::string InnerPackage() {
    ZipBuilder inner;
    inner.Add("word/document.xml", "inner document", ZipMethod::Stored);
    inner.Add("[Content_Types].xml", "inner types");
    return inner.Build();
}

}  // namespace

TEST(ZipScan, SignaturesInsideAnEntrysDataAreData) {
    const std::string xml = MarkupText(30000);
    for (std::size_t padding : {std::size_t{0}, 3 * MiB / 2}) {
        SCOPED_TRACE(padding);
        // The embedded package at the start and at the very end of the data:
        // its central directory lies in the last bytes of the outer entry.
        const std::string embedded = InnerPackage() + NoiseBytes(padding) + InnerPackage();
        ZipBuilder zip;
        zip.Add("word/document.xml", xml);
        zip.Add("word/embeddings/package.docx", embedded, ZipMethod::Stored);
        zip.Add("[Content_Types].xml", "outer types");
        ZipLayout at;
        ZipRun run;
        auto got = run.Run(zip.Build(&at));
        EXPECT_EQ(got.tree, Files({{"[Content_Types].xml", "outer types"},
                                   {"word/", ""},
                                   {"word/document.xml", xml},
                                   {"word/embeddings/", ""},
                                   {"word/embeddings/package.docx", embedded}}));
        EXPECT_EQ(got.offsets, (std::vector<std::uint64_t>{at.entries[0].header, at.entries[1].header,
                                                           at.entries[2].header, at.centralDirectory}));
    }
}

TEST(ZipScan, DamagedSizeFieldDoesNotHideTheEntriesAfterIt) {
    for (std::size_t size : {std::size_t{5000}, 2 * MiB}) {
        for (std::uint32_t claimed : {0x7FFFFFFFu, 1000u}) {  // past the end; inside other data
            SCOPED_TRACE(std::to_string(size) + " claims " + std::to_string(claimed));
            const std::string noise = NoiseBytes(size);
            ZipBuilder zip;
            auto& damaged = zip.Add("damaged.bin", noise, ZipMethod::Stored);
            damaged.compressedSize = claimed;
            damaged.uncompressedSize = claimed;
            zip.Add("word/document.xml", "document", ZipMethod::Stored);
            zip.Add("styles.xml", MarkupText(4000));
            ZipRun run;
            auto got = run.Run(zip.Build());
            ASSERT_EQ(got.offsets.size(), 4u);
            EXPECT_EQ(got.tree.at("word/document.xml"), "document");
            EXPECT_EQ(got.tree.at("styles.xml"), MarkupText(4000));
            // A stored entry whose sizes do not end at a record ends where
            // its CRC-32 fits: all of its bytes, whatever size it claims.
            EXPECT_EQ(got.tree.at("damaged.bin"), noise);
        }
    }
}

TEST(ZipScan, BlockScanSkipsValidEntriesAndTestsHeaders) {
    const std::string big = NoiseBytes(MiB + 5000);
    const std::string xml = MarkupText(50000);
    ZipBuilder zip;
    zip.Add("negative-flags.txt", "passed over", ZipMethod::Stored).flags = 0x8001;
    zip.Add("word/media/image1.jpeg", big, ZipMethod::Stored);  // jumped over
    zip.Add("word/document.xml", xml);
    zip.Add("small.bin", NoiseBytes(100, 7));
    ZipLayout at;
    ZipRun run;
    auto got = run.Run(zip.Build(&at));
    EXPECT_EQ(got.offsets, (std::vector<std::uint64_t>{at.entries[1].header, at.entries[2].header,
                                                       at.entries[3].header, at.centralDirectory}));
    EXPECT_EQ(got.tree, Files({{"small.bin", NoiseBytes(100, 7)},
                               {"word/", ""},
                               {"word/document.xml", xml},
                               {"word/media/", ""},
                               {"word/media/image1.jpeg", big}}));
}

TEST(ZipScan, TailScanReachesTheEndOfTheFile) {
    // Bytes without signatures, then a last entry in the final 60 bytes and
    // no central directory; lengths around and at whole MiB.
    for (std::size_t length : {MiB + MiB / 2, 2 * MiB, 3 * MiB - 1}) {
        SCOPED_TRACE(length);
        ZipBuilder last;
        last.Add("z.txt", "hi", ZipMethod::Stored);
        last.SetCentralDirectory(false);
        const std::string entry = last.Build();
        ZipRun run;
        auto got = run.Run(NoiseBytes(length - entry.size()) + entry);
        EXPECT_EQ(got.offsets, (std::vector<std::uint64_t>{length - entry.size()}));
        EXPECT_EQ(got.tree, Files({{"z.txt", "hi"}}));
    }
}

TEST(ZipScan, Zip64Records) {
    const std::string noise = NoiseBytes(5000);
    const std::string xml = MarkupText(60000);
    struct Case {
        const char* what;
        std::string content;
        ZipMethod method;
        std::size_t recordExtra;               // record data beyond the two sizes
        std::optional<std::uint16_t> recordSize;  // its size field, when not the true one
        std::string trailing;                   // more extra-field bytes after the record
        std::size_t fieldLength = std::string::npos;  // the extra field cut to this many bytes
    };
    const Case cases[] = {
        {"stored, 16-byte record", noise, ZipMethod::Stored, 0, std::nullopt, ""},
        {"stored, long record", noise, ZipMethod::Stored, 12, std::nullopt, std::string(8, 'x')},
        {"deflated, 16-byte record", xml, ZipMethod::Deflated, 0, std::nullopt, ""},
        {"record too short for the sizes", noise, ZipMethod::Stored, 0, std::uint16_t{8}, ""},
        {"record past the extra field", noise, ZipMethod::Stored, 0, std::uint16_t{40}, ""},
        {"odd record length", noise, ZipMethod::Stored, 3, std::nullopt, ""},
        {"deflated, odd record and odd field", xml, ZipMethod::Deflated, 1, std::nullopt, "x"},
        {"field cut inside the sizes", noise, ZipMethod::Stored, 0, std::nullopt, "", 19},
        {"field of 3 bytes", noise, ZipMethod::Stored, 0, std::nullopt, "", 3},
        {"field of 1 byte", noise, ZipMethod::Stored, 0, std::nullopt, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = c.method == ZipMethod::Stored ? c.content : DeflateRaw(c.content);
        ZipBuilder zip;
        auto& e = zip.Add("big.bin", c.content, c.method);
        e.versionNeeded = 45;
        e.compressedSize = 0xFFFFFFFF;
        e.uncompressedSize = 0xFFFFFFFF;
        e.extra = (Zip64Extra(c.content.size(), data.size(), c.recordExtra, c.recordSize) + c.trailing)
                      .substr(0, c.fieldLength);
        zip.Add("next.txt", "next", ZipMethod::Stored);
        ZipRun run;
        auto got = run.Run(zip.Build());
        // Without a usable record the header's equal sizes run past the end:
        // the data is copied up to the next header.
        EXPECT_EQ(got.tree, Files({{"big.bin", c.content}, {"next.txt", "next"}}));
    }
}

TEST(ZipProgress, SequenceForASmallPackage) {
    ZipBuilder zip;
    zip.Add("a.xml", MarkupText(3000));
    zip.Add("b.txt", "bee", ZipMethod::Stored);
    zip.Add("c.xml", MarkupText(900));
    ZipLayout at;
    ZipRun run;
    auto got = run.Run(zip.Build(&at));
    ASSERT_LT(at.size, 10000u);
    ASSERT_FALSE(got.messages.empty());
    EXPECT_EQ(got.messages[0].msg, platform::core::WM_PROGRESS_RANGE);
    EXPECT_EQ(got.messages[0].wParam, 0u);
    EXPECT_EQ(got.messages[0].lParam, 1000);
    // One position after each local header (where the scan goes on: the end
    // of its data), then 0, one per recorded offset (four with the central
    // directory) and 1000.
    const std::uint64_t L = at.size;
    EXPECT_EQ(run.recorder.Positions(),
              (std::vector<std::uint64_t>{at.entries[0].end * 1000 / L, at.entries[1].end * 1000 / L,
                                          at.entries[2].end * 1000 / L, 0, 0, 250, 500, 750, 1000}));
    EXPECT_EQ(got.messages.size(), 10u);
}

TEST(ZipProgress, ScanReportsEvery10000BytesItSteps) {
    // A descriptor entry's data is scanned byte by byte.
    ZipBuilder zip;
    zip.Add("x.bin", NoiseBytes(45000), ZipMethod::Stored).dataDescriptor = true;
    ZipLayout at;
    ZipRun run;
    auto got = run.Run(zip.Build(&at));
    const std::uint64_t L = at.size;
    std::vector<std::uint64_t> want{4 * 1000 / L};  // the header: no confirmed end, four bytes on
    for (std::uint64_t m = 10000; m <= 40000; m += 10000) want.push_back(m * 1000 / L);
    for (std::uint64_t v : {0, 0, 500, 1000}) want.push_back(v);
    EXPECT_EQ(run.recorder.Positions(), want);
    EXPECT_EQ(got.tree.at("x.bin"), NoiseBytes(45000));
}

TEST(ZipStop, DuringTheScan) {
    for (std::size_t size : {std::size_t{45000}, 3 * MiB}) {  // tail scan, block scan
        SCOPED_TRACE(size);
        ZipBuilder zip;
        zip.Add("first.txt", "first", ZipMethod::Stored);
        zip.Add("x.bin", NoiseBytes(size), ZipMethod::Stored).dataDescriptor = true;
        zip.Add("last.txt", "last", ZipMethod::Stored);
        ZipRun run;
        int positions = 0;
        run.recorder.onMessage = [&](const ProgressRecorder::Message& m) {
            if (m.msg == platform::core::WM_PROGRESS_POS && ++positions == 3) run.running.Stop();
        };
        auto got = run.Run(zip.Build());
        EXPECT_EQ(got.result, 1);
        EXPECT_TRUE(got.tree.empty());
        const auto all = run.recorder.Positions();
        ASSERT_EQ(all.size(), 5u);  // two headers, the stopping report, 0, 1000
        EXPECT_EQ(all[3], 0u);
        EXPECT_EQ(all[4], 1000u);
    }
}

TEST(ZipStop, BetweenEntriesFinishesTheEntryBeingWritten) {
    ZipBuilder zip;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) zip.Add(name, MarkupText(20000));
    ZipRun run;
    bool loop = false;
    run.recorder.onMessage = [&](const ProgressRecorder::Message& m) {
        if (m.msg != platform::core::WM_PROGRESS_POS) return;
        if (m.wParam == 0) loop = true;
        if (loop && m.wParam == 200) run.running.Stop();  // before entry 1 of 5
    };
    auto got = run.Run(zip.Build());
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.tree, Files({{"a.txt", MarkupText(20000)}, {"b.txt", MarkupText(20000)}}));
    EXPECT_EQ(run.recorder.Positions().back(), 1000u);
}
