// The entry data writer: block-wise inflation, restarts after damage, sizes
// that lie.
#include <gtest/gtest.h>
#include <zlib.h>

#include "support/TestData.h"
#include "support/ZipBuilder.h"
#include "zip_test_util.h"

using namespace testsupport;
using ziptest::Files;
using ziptest::InflatePrefix;
using ziptest::ZipRun;

namespace {

constexpr std::size_t BLOCK = Zip::INFLATE_BLOCK_SIZE;

// Raw deflate data of content with a full flush after its first `split`
// bytes; syncPoint is the offset of the first byte after the flush.
std::string DeflateWithSyncPoint(const std::string& content, std::size_t split, std::size_t& syncPoint) {
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, static_cast<uLong>(content.size())) + 64, '\0');
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    s.avail_in = static_cast<uInt>(split);
    deflate(&s, Z_FULL_FLUSH);
    syncPoint = s.total_out;
    s.avail_in = static_cast<uInt>(content.size() - split);
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

}  // namespace

TEST(ZipInflate, DamageInsideALargeEntryKeepsTheExactPrefix) {
    // About 60 KB compressed. The stream is flushed to a byte boundary in its
    // third 16 KiB block; the byte after that point becomes an invalid block
    // header, so decoding fails there.
    const std::string content = MarkupText(450000, 5);
    std::size_t syncPoint = 0;
    std::string data = DeflateWithSyncPoint(content, 280000, syncPoint);
    ASSERT_GT(data.size(), 50000u);
    ASSERT_LT(data.size(), 70000u);
    ASSERT_GE(syncPoint, 2 * BLOCK);
    ASSERT_LT(syncPoint, 3 * BLOCK);
    data[syncPoint] = '\xFF';
    int result = Z_OK;
    ASSERT_EQ(InflatePrefix(data, &result), content.substr(0, 280000));
    ASSERT_EQ(result, Z_DATA_ERROR);

    ZipBuilder zip;
    zip.Add("word/document.xml", content).data = data;
    zip.Add("word/styles.xml", MarkupText(9000, 9));
    ZipRun run;
    auto got = run.Run(zip.Build());
    ASSERT_EQ(got.result, 1);
    // Everything decoded before the damage is kept, also what the failing
    // call decoded in the damaged block.
    const std::string& file = got.tree.at("word/document.xml");
    ASSERT_GE(file.size(), 280000u);
    EXPECT_EQ(file.substr(0, 280000), content.substr(0, 280000));
    EXPECT_EQ(file.find(content.substr(0, 4096), 1), std::string::npos);  // written once
    EXPECT_EQ(got.tree.at("word/styles.xml"), MarkupText(9000, 9));

    // The same as when every inflate call has 16 KiB of output space.
    ZipRun plain;
    plain.wideOutput = false;
    EXPECT_EQ(plain.Run(zip.Build()).tree, got.tree);
}

TEST(ZipInflate, CompressedSizeAWholeNumberOfBlocks) {
    // A level-0 stream is its content plus a 5-byte block header.
    const std::string content = MarkupText(2 * BLOCK - 5);
    ZipBuilder zip;
    auto& e = zip.Add("exact.xml", content);
    e.level = 0;
    zip.Add("next.txt", "next", ZipMethod::Stored);
    ZipLayout at;
    ZipRun run;
    auto got = run.Run(zip.Build(&at));
    ASSERT_EQ(at.entries[0].dataSize, 2 * BLOCK);
    EXPECT_EQ(got.tree, Files({{"exact.xml", content}, {"next.txt", "next"}}));
}

TEST(ZipInflate, ShortLastReadDecodesOnlyTheBytesRead) {
    // The last entry's stream is cut where the file ends, 5000 bytes into
    // its second block: nothing from an earlier block is decoded again.
    const std::string content = MarkupText(400000, 3);
    const std::string cut = DeflateRaw(content).substr(0, BLOCK + 5000);
    ZipBuilder zip;
    zip.Add("first.txt", "first", ZipMethod::Stored);
    auto& e = zip.Add("cut.xml", content);
    e.data = cut;
    zip.SetCentralDirectory(false);
    ZipRun run;
    auto got = run.Run(zip.Build());
    const std::string want = InflatePrefix(cut);
    ASSERT_GT(want.size(), 0u);
    EXPECT_EQ(got.tree, Files({{"cut.xml", want}, {"first.txt", "first"}}));
}

TEST(ZipInflate, UncompressedSizeTooSmallStopsAfterTheBlockThatReachedIt) {
    const std::string content = MarkupText(400000, 4);
    const std::string data = DeflateRaw(content);
    ASSERT_GT(data.size(), 3 * BLOCK);
    ZipBuilder zip;
    zip.Add("small.xml", content).uncompressedSize = 10;
    ZipRun run;
    auto got = run.Run(zip.Build());
    EXPECT_EQ(got.tree.at("small.xml"), InflatePrefix(data.substr(0, BLOCK)));
}
