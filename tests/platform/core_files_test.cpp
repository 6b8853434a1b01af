/*
 * Tests the core file helpers against a real temporary folder. Whole files are written and read
 * back with an embedded zero byte, and positional reads are checked. A symbolic link is refused
 * for reading and for writing. Directory listings come sorted, and tree removal deletes a link
 * without touching what it names. SendMessage reaches only a target that is still alive.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/ByteFile.h"
#include "platform/core/Messages.h"
#include "platform/core/Paths.h"
#include "support/TempDir.h"

using namespace platform::core;
using testsupport::TempDir;

TEST(ByteFile, WritesReadsAndRefusesLinks) {
    TempDir dir;
    // The explicit length keeps the zero byte; built from a plain C string the value would stop
    // after "abc".
    ASSERT_TRUE(WriteWholeFile(dir / "a.bin", std::string("abc\0def", 7)));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(dir / "a.bin", back));
    EXPECT_EQ(back, std::string("abc\0def", 7));

    ASSERT_EQ(::symlink((dir / "a.bin").c_str(), (dir / "link").c_str()), 0);
    ByteFile file;
    // Opening through the link fails even for reading, though its target is a readable regular
    // file.
    EXPECT_FALSE(file.Open(dir / "link", ByteFile::Mode::Read));
    EXPECT_FALSE(WriteWholeFile(dir / "link", "x"));
    ASSERT_TRUE(ReadWholeFile(dir / "a.bin", back));
    EXPECT_EQ(back.size(), 7u) << "the link's target must stay untouched";

    EXPECT_FALSE(file.Open(dir / "missing", ByteFile::Mode::Read));
    EXPECT_FALSE(file.Open(dir.path(), ByteFile::Mode::Read)) << "a folder is not a file";
    ASSERT_TRUE(file.Open(dir / "a.bin", ByteFile::Mode::Read));
    char buf[3];
    // Three bytes at offset 4 of "abc\0def" are the ones after the zero, so "def" comes back with
    // a count of 3.
    EXPECT_EQ(file.ReadAt(4, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "def");
    // Size reports the whole file, 7 bytes, whatever was read before.
    EXPECT_EQ(file.Size(), 7);
}

TEST(Folders, SortedListingAndRemovalThatNeverFollowsLinks) {
    TempDir dir, outside;
    ASSERT_TRUE(WriteWholeFile(outside / "keep.txt", "keep"));
    ASSERT_TRUE(MakeDirectories(dir / "tree/b/c"));
    ASSERT_TRUE(WriteWholeFile(dir / "tree/z.txt", "z"));
    ASSERT_TRUE(WriteWholeFile(dir / "tree/a.txt", "a"));
    // The link sits inside the tree and names the outside folder, so removing the tree must delete
    // the link itself and leave keep.txt where it is.
    ASSERT_EQ(::symlink(outside.path().c_str(), (dir / "tree/b/out").c_str()), 0);

    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDirectory(dir / "tree", entries));
    // The listing is one level only and sorted by name: z.txt was written before a.txt yet comes
    // last, and nothing under b appears.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_EQ(entries[1].name, "b");
    EXPECT_EQ(entries[1].type, EntryType::Directory);
    EXPECT_EQ(entries[2].name, "z.txt");

    EXPECT_TRUE(RemoveTree(dir / "tree"));
    EXPECT_FALSE(PathExists(dir / "tree"));
    EXPECT_TRUE(IsRegularFile(outside / "keep.txt"));
    // Listing a folder that no longer exists reports false.
    EXPECT_FALSE(ListDirectory(dir / "tree", entries));
}

namespace {
struct EchoTarget : MessageTarget {
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The answer is msg + wParam + lParam, so a real dispatch of (2, 3) gives WM_PROGRESS_POS
        // + 5, which cannot be mistaken for the 0 of a dead target.
        return static_cast<LRESULT>(msg) + static_cast<LRESULT>(wParam) + lParam;
    }
};
}  // namespace

TEST(Messages, SendReachesLiveTargetsOnly) {
    HWND stale;
    {
        EchoTarget target;
        stale = target.GetSafeHwnd();
        EXPECT_EQ(SendMessage(stale, WM_PROGRESS_POS, 2, 3), static_cast<LRESULT>(WM_PROGRESS_POS) + 5);
    }
    // Once the target has left its scope its handle is stale: SendMessage gives 0, as it does for
    // a null handle, and PostMessage refuses with false.
    EXPECT_EQ(SendMessage(stale, WM_PROGRESS_POS, 2, 3), 0);
    EXPECT_EQ(SendMessage(0, WM_PROGRESS_POS, 2, 3), 0);
    EXPECT_FALSE(PostMessage(stale, WM_QUIT, 0, 0));
}
