/*
 * Checks the path string helpers, what a path names once links are followed, and case handling
 * that touches ASCII letters only. Joining and splitting work on strings alone. The type test
 * builds a real folder with a file, a FIFO and a folder, a link to each of them, and one dangling
 * link.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/AsciiCase.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "support/TempDir.h"

using namespace platform::core;

TEST(Paths, JoinAndSplit) {
    EXPECT_EQ(JoinPath("/a/b", "c"), "/a/b/c");
    // A trailing slash on the base and a leading slash on the part collapse into one separator.
    EXPECT_EQ(JoinPath("/a/b/", "/c"), "/a/b/c");
    EXPECT_EQ(FileNameOf("/a/b/c.docx"), "c.docx");
    EXPECT_EQ(FileNameOf("c.docx"), "c.docx");
    EXPECT_EQ(ParentOf("/a/b/c.docx"), "/a/b");
    // A top-level entry's parent is the root "/", not an empty string.
    EXPECT_EQ(ParentOf("/c"), "/");
    EXPECT_EQ(WithTrailingSlash("/a"), "/a/");
    // Every trailing slash goes, not just the last one.
    EXPECT_EQ(WithoutTrailingSlash("/a//"), "/a");
}

// What a path names through its links: only a regular file (or a link to
// one) counts as a regular file; a FIFO does not, a gone target is missing.
TEST(Paths, TypeThroughLinks) {
    testsupport::TempDir dir;
    const std::string file = dir / "a.docx", fifo = dir / "x.docx", folder = dir / "f.docx";
    ASSERT_TRUE(WriteWholeFile(file, "PK"));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(MakeDirectory(folder));
    const std::pair<std::string, std::string> links[] = {
        {"to-file", "a.docx"}, {"to-fifo", "x.docx"}, {"to-folder", "f.docx"}, {"gone", "nowhere"}};
    // The link targets are relative names, so each one resolves inside dir, beside its link.
    for (const auto& [name, target] : links) ASSERT_EQ(::symlink(target.c_str(), (dir / name).c_str()), 0);

    const std::pair<std::string, EntryType> cases[] = {
        {file, EntryType::File},          {dir / "to-file", EntryType::File},
        {fifo, EntryType::Other},         {dir / "to-fifo", EntryType::Other},
        {folder, EntryType::Directory},   {dir / "to-folder", EntryType::Directory},
        {dir / "gone", EntryType::Missing}, {dir / "absent", EntryType::Missing},
    };
    for (const auto& [path, type] : cases) {
        EXPECT_EQ(TypeOfFollowing(path), type) << path;
        // IsRegularFileFollowing is true exactly where the type is File, so a link to a FIFO or to
        // a folder does not count.
        EXPECT_EQ(IsRegularFileFollowing(path), type == EntryType::File) << path;
    }
}

TEST(AsciiCase, OnlyAsciiLettersChange) {
    // Only the ASCII letters change case; the two non-ASCII bytes pass through as they are.
    EXPECT_EQ(ToUpperAscii("a\xc3\xa9z.docx"), "A\xc3\xa9Z.DOCX");
    // The part may sit anywhere in the text, not only at its end, so ".DOCX.bak" still matches.
    EXPECT_TRUE(ContainsNoCase("/x/Report.DOCX.bak", ".docx"));
    EXPECT_FALSE(ContainsNoCase("/x/report.doc", ".docx"));
    EXPECT_TRUE(EndsWithNoCase("a.DocX", ".docx"));
    EXPECT_TRUE(EqualsNoCase("ABC", "abc"));
    EXPECT_FALSE(EqualsNoCase("ABC", "abd"));
}
