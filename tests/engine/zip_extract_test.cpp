// Entries, sizes, data descriptors, truncation and names.
#include <gtest/gtest.h>

#include "support/TestData.h"
#include "support/ZipBuilder.h"
#include "zip_test_util.h"

using namespace testsupport;
using ziptest::Files;
using ziptest::InflatePrefix;
using ziptest::ZipRun;

// Each case writes one entry whose header CRC-32 and uncompressed size come from content, while
// its data and method field are set apart. The table shows that the method field alone does not
// decide: deflate data under a stored or unknown field is inflated when the sizes differ, and data
// that does not decode under a deflate field is copied. Every case runs under both output settings
// and must give the same files.
TEST(ZipExtract, MethodFieldDecidesBetweenCopyAndInflate) {
    const std::string small = DeflatesToItsOwnLength(600, 1);
    const std::string large = DeflatesToItsOwnLength(20000, 2);
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(large.empty());
    const std::string smallData = DeflateRaw(small);
    const std::string largeData = DeflateRaw(large);
    // The large stream must fill at least one whole input block, so its case reads the data in
    // more than one block.
    ASSERT_GE(largeData.size(), Zip::INFLATE_BLOCK_SIZE);
    const std::string png = "\x89PNG\r\n\x1a\n" + NoiseBytes(300, 3);
    const std::string xml = MarkupText(5000);

    // A reserved block type in the first byte: nothing decodes.
    std::string badStart = smallData;
    badStart[0] = '\x07';
    // The first flip from the middle on that zlib reports as an error.
    std::string badMiddle;
    int result = Z_OK;
    // Flips start at the middle and move on one byte per pass until InflatePrefix reports
    // Z_DATA_ERROR, since many flips only change the decoded bytes without breaking the stream.
    // result starts at Z_OK, so at least one flip is tried. If no flip fails, the loop stops at
    // the last byte and the assertion below ends the test.
    for (std::size_t at = smallData.size() / 2; result != Z_DATA_ERROR && at < smallData.size(); ++at) {
        badMiddle = smallData;
        FlipBytes(badMiddle, at);
        InflatePrefix(badMiddle, &result);
    }
    ASSERT_EQ(result, Z_DATA_ERROR);
    // The damaged copy is decoded again for its prefix, which must be neither empty nor the whole
    // content, so this case differs from both copying and full inflation.
    const std::string middlePrefix = InflatePrefix(badMiddle);
    ASSERT_GT(middlePrefix.size(), 0u);
    ASSERT_LT(middlePrefix.size(), small.size());
    const std::string firstHalf = smallData.substr(0, smallData.size() / 2);

    struct Case {
        const char* what;
        std::string content;  // gives the CRC-32 and the uncompressed size
        std::string data;     // the entry's data as written
        std::uint16_t method;
        std::string want;
        bool whole;               // the extraction says it wrote the file whole
        bool descriptor = false;  // sizes in a data descriptor after the data
        bool cut = false;         // the archive ends inside the data (sizes as for content)
    };
    // In every row, whole is true exactly where want equals content, that is, where the written
    // bytes match the size and CRC-32 the header gives; copied or partly decoded bytes that differ
    // from content never count as whole.
    const Case cases[] = {
        {"stored, equal sizes: copied", png, png, 0, png, true},
        {"deflated, equal sizes: inflated", small, smallData, 8, small, true},
        {"deflated, equal sizes, 16 KiB or more: inflated", large, largeData, 8, large, true},
        {"deflated, equal sizes in a data descriptor: inflated", small, smallData, 8, small, true, true},
        {"deflated, equal sizes, first byte damaged: nothing decodes, copied", small, badStart, 8, badStart, false},
        {"deflated, equal sizes, damaged inside: what decodes is kept", small, badMiddle, 8, middlePrefix, false},
        {"deflated, equal sizes, cut short: what the bytes kept decode", small, firstHalf, 8,
         InflatePrefix(firstHalf), false, false, true},
        {"a picture stored under a deflate method field: nothing decodes, copied", png, png, 8, png, true},
        {"unknown method, equal sizes: copied", small, smallData, 99, smallData, false},
        {"unknown method, sizes differ: inflated", xml, DeflateRaw(xml), 99, xml, true},
        {"deflated under a stored method field, sizes differ: inflated", xml, DeflateRaw(xml), 0, xml, true},
    };
    for (const Case& c : cases) {
        for (const bool wide : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (wide ? ", wide output" : ", 16 KiB output"));
            ZipBuilder zip;
            // The name puts the entry two folders deep, which is why word/ and word/media/ appear
            // in every expected tree.
            auto& e = zip.Add("word/media/image1.png", c.content);
            // Setting data and methodField after Add keeps the CRC-32 and sizes that content gave
            // the entry.
            e.data = c.data;
            e.methodField = c.method;
            e.dataDescriptor = c.descriptor;
            if (c.cut) {
                // For a cut case both header sizes claim the full content and no central directory
                // follows, so the file ends inside the entry's data.
                e.compressedSize = e.uncompressedSize = static_cast<std::uint32_t>(c.content.size());
                zip.SetCentralDirectory(false);
            } else {
                zip.Add("after.txt", "after", ZipMethod::Stored);
            }
            ZipRun run;
            run.wideOutput = wide;
            // With askWhole set, got.whole lists the entries the extraction reported as written
            // whole, which the check below compares with the case's whole flag.
            run.askWhole = true;
            auto got = run.Run(zip.Build());
            EXPECT_EQ(got.result, 1);
            auto want = Files({{"word/", ""}, {"word/media/", ""}, {"word/media/image1.png", c.want}});
            if (!c.cut) want["after.txt"] = "after";
            EXPECT_EQ(got.tree, want);
            EXPECT_EQ(got.whole.count("word/media/image1.png"), c.whole ? 1u : 0u);
        }
    }
}

TEST(ZipExtract, TemplateLikePackageIsWrittenWhole) {
    // Eleven deflated parts, each under 16 KiB compressed, five of them with
    // extra fields, some inflating to far more than their compressed size.
    const char* names[] = {"[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "docProps/core.xml",
                           "word/_rels/document.xml.rels", "word/document.xml", "word/fontTable.xml",
                           "word/settings.xml", "word/styles.xml", "word/theme/theme1.xml",
                           "word/webSettings.xml"};
    ZipBuilder zip;
    std::map<std::string, std::string> want;
    // Content sizes grow by 3000 per part, from 300 for i = 0 to 30300 for i = 10.
    for (int i = 0; i < 11; ++i) {
        const std::string content = MarkupText(300 + 3000 * i, i + 1);
        auto& e = zip.Add(names[i], content);
        // The odd indexes give the five parts with extra fields: i = 1, 5 and 9 get 264 bytes, and
        // i = 3 and 7 get 520.
        if (i % 2 == 1) e.extra = std::string(i % 4 == 1 ? 264 : 520, '\x07');
        want[names[i]] = content;
    }
    for (const char* folder : {"_rels/", "docProps/", "word/", "word/_rels/", "word/theme/"}) want[folder] = "";
    ZipRun run;
    auto got = run.Run(zip.Build());
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.tree, want);
}

TEST(ZipExtract, DataDescriptors) {
    const std::string xml = MarkupText(40000);
    const std::string noise = NoiseBytes(3000);  // deflates to more than its size
    struct Case {
        const char* what;
        bool signature;
        bool zip64;
        std::string content;
    };
    const Case cases[] = {
        {"with signature", true, false, xml},
        {"without signature", false, false, xml},
        {"compressed larger than uncompressed", true, false, noise},
        {"zip64 with 8-byte sizes", true, true, xml},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipBuilder zip;
        // With dataDescriptor set, the sizes follow the data, so the extractor must find where the
        // deflated data ends without them; the signature and zip64 flags only vary the
        // descriptor's layout.
        auto& e = zip.Add("word/document.xml", c.content);
        e.dataDescriptor = true;
        e.descriptorSignature = c.signature;
        e.zip64Descriptor = c.zip64;
        zip.Add("after.txt", "after", ZipMethod::Stored);
        ZipRun run;
        auto got = run.Run(zip.Build());
        // after.txt in the tree shows that the descriptor, in each of its forms, was stepped over
        // to reach the next header.
        EXPECT_EQ(got.tree, Files({{"after.txt", "after"}, {"word/", ""}, {"word/document.xml", c.content}}));
    }
}

TEST(ZipExtract, DescriptorEndsAtTheNextHeaderOrTheEndOfTheFile) {
    // A package as LibreOffice writes it, descriptors on every entry and the
    // document part last, without its central directory: the last
    // descriptor ends at the end of the file.
    const std::string document = MarkupText(60000, 7);
    const std::string styles = MarkupText(9000, 8);
    {
        ZipBuilder zip;
        zip.Add("[Content_Types].xml", MarkupText(700, 6)).dataDescriptor = true;
        zip.Add("word/styles.xml", styles).dataDescriptor = true;
        zip.Add("word/document.xml", document).dataDescriptor = true;
        // Without a central directory, the entries can be found only through their local headers.
        zip.SetCentralDirectory(false);
        ZipRun run;
        EXPECT_EQ(run.Run(zip.Build()).tree, Files({{"[Content_Types].xml", MarkupText(700, 6)},
                                                    {"word/", ""},
                                                    {"word/document.xml", document},
                                                    {"word/styles.xml", styles}}));
    }
    // Bytes between the descriptor and the next header: its sizes do not
    // reach the descriptor, so the sizes stay unknown and the data is
    // inflated up to the end of its stream.
    {
        ZipBuilder zip;
        zip.Add("gap.xml", styles).dataDescriptor = true;
        // The four bytes of junk land after gap.xml's descriptor and before next.txt's local
        // header.
        zip.AddBytes("junk");
        zip.Add("next.txt", "next", ZipMethod::Stored);
        ZipRun run;
        EXPECT_EQ(run.Run(zip.Build()).tree, Files({{"gap.xml", styles}, {"next.txt", "next"}}));
    }
}

TEST(ZipExtract, TruncationAtSeveralPoints) {
    const std::string a = MarkupText(20000, 1);
    const std::string b = NoiseBytes(700, 2);
    const std::string c = MarkupText(30000, 3);
    ZipBuilder zip;
    zip.Add("a.xml", a);
    zip.Add("b.bin", b, ZipMethod::Stored);
    zip.Add("c.xml", c);
    // Build fills the layout with each entry's header, data and end offsets, from which the cut
    // lengths below are measured.
    ZipLayout at;
    const std::string full = zip.Build(&at);
    const auto& second = at.entries[1];
    const auto& third = at.entries[2];
    // Cut data gives what the bytes kept hold.
    const std::string cutThird = InflatePrefix(full.substr(third.data, 1000));
    // The markup compresses well enough that 1000 compressed bytes decode to more than 1000, so
    // the cut third entry yields real content.
    ASSERT_GT(cutThird.size(), 1000u);
    struct Case {
        const char* what;
        std::uint64_t length;
        std::map<std::string, std::string> want;
    };
    // A local header is 30 bytes with its 4-byte signature first, so header + 2 cuts the
    // signature, + 17 and + 29 cut the fixed fields, and + 32 cuts the name, which starts at + 30.
    // Any cut before an entry's data drops that entry; a cut inside the data keeps what the kept
    // bytes hold.
    const Case cases[] = {
        {"inside the second signature", second.header + 2, Files({{"a.xml", a}})},
        {"inside the second header", second.header + 17, Files({{"a.xml", a}})},
        {"inside the second name", second.header + 32, Files({{"a.xml", a}})},
        {"inside the second data", second.data + 100, Files({{"a.xml", a}, {"b.bin", b.substr(0, 100)}})},
        {"at the end of the second data", second.end, Files({{"a.xml", a}, {"b.bin", b}})},
        {"inside the third header", third.header + 29, Files({{"a.xml", a}, {"b.bin", b}})},
        {"inside the third data", third.data + 1000, Files({{"a.xml", a}, {"b.bin", b}, {"c.xml", cutThird}})},
        {"at the end of the third data", third.end, Files({{"a.xml", a}, {"b.bin", b}, {"c.xml", c}})},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        ZipRun run;
        // Every cut lies before the central directory, so each run sees an archive without one and
        // must still report 1.
        auto got = run.Run(Truncated(full, cs.length));
        EXPECT_EQ(got.result, 1);
        EXPECT_EQ(got.tree, cs.want);
    }
}

TEST(ZipExtract, NamesMakeFoldersAndPaths) {
    // Five 200-byte parts, five slashes and 18 bytes of f give 1000 + 5 + 18 = 1023 bytes.
    const std::string long1023 = std::string(200, 'a') + "/" + std::string(200, 'b') + "/" +
                                 std::string(200, 'c') + "/" + std::string(200, 'd') + "/" +
                                 std::string(200, 'e') + "/" + std::string(18, 'f');
    ASSERT_EQ(long1023.size(), 1023u);
    // long1024 is absent from the expected tree, so a 1024-byte name is passed over while the
    // 1023-byte one is written.
    const std::string long1024 = long1023 + "g";
    ZipBuilder zip;
    zip.Add("word/", "");                                    // folder entry: nothing
    // Neither docProps/ nor any file under it appears in the expected tree.
    zip.Add("docProps/", "not a file", ZipMethod::Stored);   // a folder name with data: nothing
    zip.Add("word/media/image1.png", "png", ZipMethod::Stored);
    // The 22 bytes are the 17 of word/document.xml, a NUL and junk; the expected tree holds
    // word/document.xml, so the name ends at the NUL.
    zip.Add(std::string("word/document.xml\0junk", 22), "doc", ZipMethod::Stored);
    zip.Add("word\\styles.xml", "styles", ZipMethod::Stored);  // into the existing folder word
    zip.Add("theme\\theme1.xml", "theme", ZipMethod::Stored);  // no folder theme: nothing
    zip.Add(long1024, "too long", ZipMethod::Stored);
    zip.Add(long1023, "long", ZipMethod::Stored);
    // For two complete copies of one path, the expected tree keeps the first, stored one.
    zip.Add("dup.txt", "first", ZipMethod::Stored);
    zip.Add("dup.txt", MarkupText(500));
    ZipRun run;
    auto got = run.Run(zip.Build());
    std::map<std::string, std::string> want = Files({{"word/", ""},
                                                     {"word/media/", ""},
                                                     {"word/media/image1.png", "png"},
                                                     {"word/document.xml", "doc"},
                                                     {"word/styles.xml", "styles"},
                                                     {"dup.txt", "first"}});
    std::string folder;
    for (char ch : {'a', 'b', 'c', 'd', 'e'}) {
        folder += std::string(200, ch) + "/";
        want[folder] = "";
    }
    want[long1023] = "long";
    EXPECT_EQ(got.tree, want);
}

TEST(ZipExtract, EmptyFileAndMissingFile) {
    namespace core = platform::core;
    {
        ZipRun run;
        auto got = run.Run("");
        EXPECT_EQ(got.result, 1);
        EXPECT_TRUE(got.tree.empty());
        // Exactly three messages are sent, the first setting the progress range to 0 through 1000,
        // and the positions run from 0 to 1000 even with nothing to read.
        ASSERT_EQ(got.messages.size(), 3u);
        EXPECT_EQ(got.messages[0].msg, core::WM_PROGRESS_RANGE);
        EXPECT_EQ(got.messages[0].wParam, 0u);
        EXPECT_EQ(got.messages[0].lParam, 1000);
        EXPECT_EQ(run.recorder.Positions(), (std::vector<std::uint64_t>{0, 1000}));
    }
    ZipRun run;
    ziptest::ExpectRefused(run, {run.Dir() / "missing.docx", run.Dest()});  // a folder is no archive either
}

TEST(ZipExtract, SecondExtractionOnOneObjectFindsOnlyItsOwnEntries) {
    ZipBuilder first;
    first.Add("one.txt", "1", ZipMethod::Stored);
    first.Add("two.txt", MarkupText(3000));
    ZipBuilder second;
    second.Add("three.txt", "3", ZipMethod::Stored);
    second.SetCentralDirectory(false);
    ZipRun run;
    ASSERT_TRUE(first.WriteFile(run.Dir() / "a.docx"));
    ASSERT_TRUE(second.WriteFile(run.Dir() / "b.docx"));
    Zip zip;
    EXPECT_EQ(zip.ExtractAll(run.Dir() / "a.docx", run.Dest()), 1);
    EXPECT_EQ(zip.EntryOffsets().size(), 3u);
    EXPECT_TRUE(zip.CentralDirFound());
    // The second call on the same object reports only b.docx's single entry at offset 0 and no
    // central directory, so nothing found for a.docx carries over.
    EXPECT_EQ(zip.ExtractAll(run.Dir() / "b.docx", run.Dest()), 1);
    EXPECT_EQ(zip.EntryOffsets(), (std::vector<std::uint64_t>{0}));
    EXPECT_FALSE(zip.CentralDirFound());
    // Both runs write into one destination, and all three files remain, so the second run removes
    // nothing the first wrote.
    EXPECT_EQ(ReadFileTree(run.Dest()).size(), 3u);
}
