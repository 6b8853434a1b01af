// Folder packing and the ZIP writer: entry names and order, what is left out,
// stored and deflated entries, replaced archives and failures.
#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "engine/rebuild/FolderPacking.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "platform/core/ZipWriter.h"
#include "support/TreeFixture.h"
#include "support/TempDir.h"
#include "support/ZipListing.h"
#include "zip_test_util.h"

using namespace testsupport;
namespace core = platform::core;

namespace {

// Packs root into archive and lists it; fails the test when the archive is
// not a well-formed ZIP.
ZipListing PackAndList(const std::string& root, const std::string& archive) {
    // Uses EXPECT rather than ASSERT, so a failed pack or listing still returns the listing and
    // the caller's own checks show what went wrong.
    EXPECT_EQ(PackFolder(archive, root), 1);
    ZipListing listing;
    std::string error;
    EXPECT_TRUE(ReadZipListingFile(archive, listing, error)) << error;
    return listing;
}

}  // namespace

TEST(PackFolder, OneEntryPerFileSortedDepthFirstWithSlashNames) {
    TempDir dir;
    // The root's name holds a space, and it never appears in entry names, which are relative to
    // the root.
    const std::string root = dir / "Sample docx";
    const FileTree tree = {
        {"[Content_Types].xml", "<Types/>"},
        {"_rels/.rels", "<Relationships/>"},
        {"docProps/app.xml", "<Properties/>"},
        {"docProps/core.xml", "<cp:coreProperties/>"},
        {"word/_rels/document.xml.rels", "<Relationships/>"},
        {"word/document.xml", std::string(5000, 'x')},
        {"word/theme/theme1.xml", "<a:theme/>"},
    };
    ASSERT_TRUE(WriteTree(root, tree));
    // Nothing of these reaches the archive: empty folders, a folder holding
    // only an empty folder, and symbolic links to a file and to a folder.
    ASSERT_TRUE(core::MakeDirectories(root + "/empty"));
    // word/nested holds only an empty folder, so it adds no entry either.
    ASSERT_TRUE(core::MakeDirectories(root + "/word/nested/deeper"));
    ASSERT_EQ(::symlink((root + "/word/document.xml").c_str(), (root + "/link.xml").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/word").c_str(), (root + "/linkdir").c_str()), 0);

    // The archive is written beside root, not inside it, so it is never packed into itself.
    ZipListing listing = PackAndList(root, dir / "out.docx");
    // Byte order puts "[" before "_" before lowercase letters, so [Content_Types].xml comes first
    // and word/_rels comes before word/document.xml.
    const std::vector<std::string> expected = {
        "[Content_Types].xml", "_rels/.rels",           "docProps/app.xml",      "docProps/core.xml",
        "word/_rels/document.xml.rels", "word/document.xml", "word/theme/theme1.xml",
    };
    EXPECT_EQ(ZipEntryNames(listing), expected);
    for (const ZipEntryInfo& e : listing.entries) {
        SCOPED_TRACE(e.central.name);
        // Method 8 is deflate, used here even for tiny files, since none of these names has an
        // archive suffix.
        EXPECT_EQ(e.central.method, 8);
        EXPECT_EQ(e.local.method, 8);
        EXPECT_EQ(e.local.name, e.central.name);
        // Version 20 means ZIP 2.0, which is enough for deflate.
        EXPECT_EQ(e.central.versionNeeded, 20);
        // Bit 3 would mean the CRC and sizes follow the data. Here the local header must carry
        // them itself, matching the central directory.
        EXPECT_EQ(e.local.flags & 0x8, 0) << "no data descriptor";
        EXPECT_EQ(e.local.crc, e.central.crc);
        EXPECT_EQ(e.local.compressedSize, e.central.compressedSize);
        EXPECT_EQ(e.local.uncompressedSize, e.central.uncompressedSize);
        EXPECT_EQ(e.local.extraLength, 0) << "no ZIP64 field for small files";
        std::string data;
        ASSERT_TRUE(ZipEntryData(listing, e, data));
        // Each entry's inflated data must equal the file it came from.
        EXPECT_EQ(data, tree.at(e.central.name));
    }
}

TEST(PackFolder, EmptyFolderGivesAnEmptyArchive) {
    TempDir dir;
    ASSERT_TRUE(core::MakeDirectories(dir / "src/only/empty"));
    ZipListing listing = PackAndList(dir / "src", dir / "out.zip");
    EXPECT_TRUE(listing.entries.empty());
    // 22 bytes is the end-of-central-directory record alone, with no comment.
    EXPECT_EQ(listing.bytes.size(), 22u);
}

TEST(PackFolder, MissingFolderGivesZeroAndNoArchive) {
    TempDir dir;
    // A missing source folder leaves no archive file behind.
    EXPECT_EQ(PackFolder(dir / "out.zip", dir / "missing"), 0);
    EXPECT_FALSE(core::PathExists(dir / "out.zip"));
}

TEST(PackFolder, ArchiveThatCannotBeCreatedGivesZero) {
    TempDir dir;
    ASSERT_TRUE(WriteTree(dir / "src", {{"a.xml", "a"}}));
    // The archive's parent folder does not exist, so the archive cannot be created.
    EXPECT_EQ(PackFolder(dir / "no/such/folder/out.zip", dir / "src"), 0);
    // A link at the archive path is not written through.
    ASSERT_TRUE(core::WriteWholeFile(dir / "victim", "keep"));
    ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / "link.zip").c_str()), 0);
    // The link's target must keep its content, so the writer does not follow a link at the archive
    // path.
    EXPECT_EQ(PackFolder(dir / "link.zip", dir / "src"), 0);
    std::string victim;
    ASSERT_TRUE(core::ReadWholeFile(dir / "victim", victim));
    EXPECT_EQ(victim, "keep");
}

TEST(PackFolder, ExistingArchiveIsReplaced) {
    TempDir dir;
    ASSERT_TRUE(WriteTree(dir / "src", {{"a.xml", "<a/>"}}));
    // The old file is far larger than the new archive, so a size under 1000 shows it was replaced
    // rather than written over, and the one entry starts at offset 0.
    ASSERT_TRUE(core::WriteWholeFile(dir / "out.zip", std::string(100000, 'P')));
    ZipListing listing = PackAndList(dir / "src", dir / "out.zip");
    ASSERT_EQ(ZipEntryNames(listing), std::vector<std::string>{"a.xml"});
    EXPECT_LT(listing.bytes.size(), 1000u);
    EXPECT_EQ(listing.entries[0].localHeaderOffset, 0u);
}

TEST(PackFolder, ArchiveSuffixesAreStoredOthersDeflated) {
    struct Case {
        const char* name;
        bool stored;
    };
    // Only the last extension counts, in any letter case. "c.xml.gz" is stored and "d.gz.xml" is
    // deflated, "l.zipx" matches no suffix, "dir.zip/in" ends in a component with no extension,
    // and ".gz" alone counts as a suffix.
    const Case cases[] = {
        {"a.ZIP", true},  {"b.Gz", true},        {"c.xml.gz", true},  {"d.gz.xml", false},
        {"e.Z", true},    {"f.z", true},        {"g.zoo", true},     {"h.ARC", true},
        {"i.lzh", true},  {"j.arj", true},       {"k.TGZ", true},     {"l.zipx", false},
        {"noext", false}, {"dir.zip/in", false}, {"m.xml", false},    {".gz", true},
    };
    for (const Case& c : cases) EXPECT_EQ(core::ZipWriterStoresEntry(c.name), c.stored) << c.name;

    TempDir dir;
    // 4000 repeated bytes deflate to far less, so equal sizes mark a stored entry and unequal
    // sizes a deflated one.
    const std::string content(4000, 'q');
    FileTree tree;
    for (const char* name : {"a.ZIP", "b.Gz", "c.xml.gz", "d.gz.xml"}) tree[name] = content;
    ASSERT_TRUE(WriteTree(dir / "src", tree));
    ZipListing listing = PackAndList(dir / "src", dir / "out.zip");
    ASSERT_EQ(listing.entries.size(), 4u);
    for (const ZipEntryInfo& e : listing.entries) {
        SCOPED_TRACE(e.central.name);
        const bool stored = e.central.name != "d.gz.xml";
        EXPECT_EQ(e.central.method, stored ? 0 : 8);
        EXPECT_EQ(e.central.compressedSize == e.central.uncompressedSize, stored);
        std::string data;
        ASSERT_TRUE(ZipEntryData(listing, e, data));
        EXPECT_EQ(data, content);
    }
}

TEST(PackFolder, NameBytesAreKeptAsGiven) {
    TempDir dir;
    const std::string accented = "r\xc3\xa9sum\xc3\xa9.xml";     // UTF-8
    // These bytes are not valid UTF-8, and they must reach the entry name unchanged.
    const std::string latin1 = "caf\xe9 \x80\xff.bin";            // not UTF-8
    const std::string backslash = "back\\slash.xml";              // a plain byte on Linux
    ASSERT_TRUE(WriteTree(dir / "src", {{accented, "1"}, {"d\xc3\xbcr/" + latin1, "2"}, {backslash, "3"}}));
    ZipListing listing = PackAndList(dir / "src", dir / "out.zip");
    // Sorted by bytes, "b" comes before "d", which comes before "r".
    const std::vector<std::string> expected = {backslash, "d\xc3\xbcr/" + latin1, accented};
    EXPECT_EQ(ZipEntryNames(listing), expected);
    // Bit 11 is the UTF-8 name flag; it stays clear even for the valid UTF-8 name.
    for (const ZipEntryInfo& e : listing.entries) EXPECT_EQ(e.central.flags & 0x800, 0);
}

TEST(PackFolder, EntryTakesTimeAndModeOfItsFile) {
    TempDir dir;
    ASSERT_TRUE(WriteTree(dir / "src", {{"a.xml", "<a/>"}}));
    const std::string file = dir / "src/a.xml";
    std::tm local {};
    local.tm_year = 2021 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = 15;
    local.tm_min = 9;
    local.tm_sec = 26;
    // -1 lets mktime decide daylight saving, so the entry must record the file's local time.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);

    ZipListing listing = PackAndList(dir / "src", dir / "out.zip");
    ASSERT_EQ(listing.entries.size(), 1u);
    const ZipEntryInfo& e = listing.entries[0];
    // The DOS date holds the year less 1980 from bit 9, the month from bit 5, and then the day.
    // tm_mon 2 becomes month 3 because tm_mon counts from 0.
    EXPECT_EQ(e.central.date, ((2021 - 1980) << 9) | (3 << 5) | 14);
    // DOS time keeps seconds in two-second units, so 26 seconds is stored as 13.
    EXPECT_EQ(e.central.time, (15 << 11) | (9 << 5) | 13);
    EXPECT_EQ(e.local.date, e.central.date);
    // The high byte of version-made-by names the host system, and 3 is Unix, which makes the
    // external attributes a Unix mode.
    EXPECT_EQ(e.versionMadeBy >> 8, 3) << "Unix attributes";
    // The upper 16 bits of the external attributes hold the file's mode, with its type bits
    // included.
    EXPECT_EQ(e.externalAttributes >> 16, static_cast<std::uint32_t>(S_IFREG | 0640));
}

TEST(ZipWriter, NullHandleDoesNothing) {
    TempDir dir;
    ASSERT_TRUE(core::WriteWholeFile(dir / "a.xml", "a"));
    // With a null writer both calls give 0.
    EXPECT_EQ(core::ZipWriterAddFile(nullptr, "a.xml", dir / "a.xml"), 0);
    EXPECT_EQ(core::ZipWriterClose(nullptr), 0);
}

TEST(ZipWriter, UnreadableSourceIsLeftOutAndReported) {
    TempDir dir;
    ASSERT_TRUE(core::WriteWholeFile(dir / "a.xml", "<a/>"));
    core::ZipWriter* writer = core::ZipWriterCreate(dir / "out.zip");
    ASSERT_NE(writer, nullptr);
    // An unreadable source gives 0 but leaves the writer usable: the next file is still added, and
    // close gives 1.
    EXPECT_EQ(core::ZipWriterAddFile(writer, "missing.xml", dir / "missing.xml"), 0);
    EXPECT_EQ(core::ZipWriterAddFile(writer, "a.xml", dir / "a.xml"), 1);
    EXPECT_EQ(core::ZipWriterClose(writer), 1);
    ZipListing listing;
    std::string error;
    ASSERT_TRUE(ReadZipListingFile(dir / "out.zip", listing, error)) << error;
    EXPECT_EQ(ZipEntryNames(listing), std::vector<std::string>{"a.xml"});
}

TEST(PackFolder, RoundTripThroughOurExtractorGivesTheSameTree) {
    TempDir dir;
    std::string big;
    // Multiplying i by 7919 modulo 100003 varies the numbers, so the part is large without being
    // one repeated pattern.
    for (int i = 0; i < 20000; ++i) big += "<w:p><w:r><w:t>" + std::to_string(i * 7919 % 100003) + "</w:t></w:r></w:p>";
    // archive.zip is stored because of its suffix, the PNG holds nul bytes, and the accented name
    // carries non-ASCII bytes through extraction.
    const FileTree tree = {
        {"[Content_Types].xml", "<Types/>"},
        {"_rels/.rels", "<Relationships/>"},
        {"word/document.xml", big},
        {"word/media/image1.png", std::string("\x89PNG\r\n\x1a\n") + std::string(3000, '\0')},
        {"word/media/archive.zip", "PK\x03\x04 stored as it is"},
        {"word/theme/theme1.xml", "<a:theme/>"},
        {"docProps/r\xc3\xa9sum\xc3\xa9.xml", "<x/>"},
    };
    ASSERT_TRUE(WriteTree(dir / "src", tree));
    ASSERT_EQ(PackFolder(dir / "out.docx", dir / "src"), 1);

    ziptest::ZipRun run;
    std::string archive;
    ASSERT_TRUE(core::ReadWholeFile(dir / "out.docx", archive));
    const ziptest::Extraction extraction = run.Run(archive);
    EXPECT_EQ(extraction.result, 1);
    // Extracting the archive with ziptest::ZipRun must give back exactly the source tree.
    EXPECT_EQ(extraction.tree, ReadFileTree(dir / "src"));
}
