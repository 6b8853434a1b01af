// The folder-tree walk: its order, what it enters, and how a visitor ends it,
// passes a folder by, or meets a folder that cannot be listed or an error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/ByteFile.h"
#include "platform/core/FolderWalk.h"
#include "platform/core/Paths.h"
#include "support/TempDir.h"

using namespace platform::core;
using testsupport::TempDir;

namespace {

// root: a/b/y, a/x.txt, e/ (empty), fifo, link (to a folder outside), z.txt
void MakeTree(const TempDir& dir, const TempDir& outside) {
    // MakeDirectories creates the missing a on the way to a/b.
    ASSERT_TRUE(MakeDirectories(dir / "root/a/b"));
    ASSERT_TRUE(MakeDirectories(dir / "root/e"));
    ASSERT_TRUE(WriteWholeFile(dir / "root/a/b/y", "y"));
    ASSERT_TRUE(WriteWholeFile(dir / "root/a/x.txt", "x"));
    ASSERT_TRUE(WriteWholeFile(dir / "root/z.txt", "z"));
    ASSERT_TRUE(WriteWholeFile(outside / "never", "n"));
    // The FIFO is visited as an entry, but it is no folder and is never entered.
    ASSERT_EQ(::mkfifo((dir / "root/fifo").c_str(), 0600), 0);
    // The link names a folder holding "never", and no expected list contains link/never, so the
    // walk does not go through links.
    ASSERT_EQ(::symlink(outside.path().c_str(), (dir / "root/link").c_str()), 0);
}

// Each action names at most one entry by its relative path, and nullptr means that action never
// fires; visited, errors and allListed are what the walk should produce.
struct WalkCase {
    const char* what;
    const char* skipAt;    // the visit of this entry answers Skip
    const char* stopAt;    // ... Stop
    const char* throwAt;   // ... throws
    const char* removeAt;  // ... removes the folder it names first
    bool handleErrors;     // an error handler is given
    std::vector<std::string> visited;
    std::vector<std::string> errors;
    bool allListed;
};

}  // namespace

TEST(FolderWalk, OrderEntriesStepsAndFailures) {
    // Depth first: a folder's contents come right after the folder itself, and siblings come in
    // sorted order.
    const std::vector<std::string> all = {"a", "a/b", "a/b/y", "a/x.txt", "e", "fifo", "link", "z.txt"};
    // When a/b is removed during its own visit, its listing fails, so a/b/y is never seen and the
    // walk returns false with no error reported. A throw at a/b/y reports "a/b", the folder being
    // walked, and the walk goes on with a/x.txt. A throw at e, a root entry, reports "" and ends
    // everything.
    const WalkCase cases[] = {
        {"depth first, sorted, links not entered", nullptr, nullptr, nullptr, nullptr, false, all, {}, true},
        {"a skipped folder is not entered", "a", nullptr, nullptr, nullptr, false,
         {"a", "e", "fifo", "link", "z.txt"}, {}, true},
        {"stop ends every level", nullptr, "a/b/y", nullptr, nullptr, false, {"a", "a/b", "a/b/y"}, {}, true},
        {"a folder that cannot be listed is passed", nullptr, nullptr, nullptr, "a/b", false,
         {"a", "a/b", "a/x.txt", "e", "fifo", "link", "z.txt"}, {}, false},
        {"an error ends only its own folder", nullptr, nullptr, "a/b/y", nullptr, true,
         {"a", "a/b", "a/b/y", "a/x.txt", "e", "fifo", "link", "z.txt"}, {"a/b"}, true},
        {"an error in the walked folder ends the walk", nullptr, nullptr, "e", nullptr, true,
         {"a", "a/b", "a/b/y", "a/x.txt", "e"}, {""}, true},
    };
    for (const WalkCase& c : cases) {
        // Fresh folders for each case, since the removal case deletes part of the tree.
        TempDir dir, outside;
        MakeTree(dir, outside);
        const std::string root = dir / "root";
        std::vector<std::string> visited, errors;
        // A null name never matches, so an action left unset cannot fire.
        const auto is = [](const char* name, const WalkEntry& entry) { return name && entry.relative == name; };
        const bool listed = WalkFolderTree(
            root,
            [&](const WalkEntry& entry) {
                visited.push_back(entry.relative);
                // Every entry must agree with itself: its path is root joined with the relative
                // name, its name is the last part, and its type is what TypeOf reports for the
                // path.
                EXPECT_EQ(entry.path, JoinPath(root, entry.relative)) << c.what;
                EXPECT_EQ(entry.name, FileNameOf(entry.relative)) << c.what;
                EXPECT_EQ(entry.type, TypeOf(entry.path)) << c.what;
                // The removal comes before the throw, skip and stop checks, so the folder is
                // already gone when the walk tries to list it.
                if (is(c.removeAt, entry)) RemoveTree(entry.path);
                if (is(c.throwAt, entry)) throw std::runtime_error("visit failed");
                if (is(c.skipAt, entry)) return WalkStep::Skip;
                return is(c.stopAt, entry) ? WalkStep::Stop : WalkStep::Continue;
            },
            c.handleErrors ? WalkError([&](const std::string& relative) { errors.push_back(relative); }) : nullptr);
        EXPECT_EQ(visited, c.visited) << c.what;
        EXPECT_EQ(errors, c.errors) << c.what;
        EXPECT_EQ(listed, c.allListed) << c.what;
    }
}

TEST(FolderWalk, UnhandledErrorLeavesTheWalkAndMissingFolderHasNothing) {
    TempDir dir, outside;
    MakeTree(dir, outside);
    int visits = 0;
    EXPECT_THROW(WalkFolderTree(dir / "root",
                                [&](const WalkEntry& entry) {
                                    ++visits;
                                    if (entry.relative == "a/b/y") throw std::runtime_error("visit failed");
                                    return WalkStep::Continue;
                                }),
                 std::runtime_error);
    // Only a, a/b and a/b/y are visited: with no handler the throw leaves the walk at once and
    // reaches the caller.
    EXPECT_EQ(visits, 3);

    // A missing root returns false without calling the visitor at all.
    EXPECT_FALSE(WalkFolderTree(dir / "missing", [&](const WalkEntry&) {
        ADD_FAILURE() << "a missing folder has no entries";
        return WalkStep::Continue;
    }));
}

TEST(FolderWalk, ListedFolderWalksTheGivenListing) {
    TempDir dir, outside;
    MakeTree(dir, outside);
    // The caller's listing replaces the read of the top level, so e, fifo and link are never
    // visited. Folders named in it are still read from disk, which is why a's contents appear.
    const std::vector<DirEntry> listing = {{"a", EntryType::Directory}, {"z.txt", EntryType::File}};
    std::vector<std::string> visited;
    EXPECT_TRUE(WalkListedFolder(dir / "root", listing, [&](const WalkEntry& entry) {
        visited.push_back(entry.relative);
        return WalkStep::Continue;
    }));
    EXPECT_EQ(visited, (std::vector<std::string>{"a", "a/b", "a/b/y", "a/x.txt", "z.txt"}));
}
