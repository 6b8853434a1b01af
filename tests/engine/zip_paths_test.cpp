// Entry names never lead out of the destination folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/salvage/ZipEntryName.h"
#include "support/ZipBuilder.h"
#include "zip_test_util.h"

using namespace testsupport;
using ziptest::Files;
using ziptest::ZipRun;

// Each case gives a raw entry name, whether SplitEntryName accepts it, the parts it should yield
// and the makeFolders value it should report.
TEST(ZipEntryName, SplitsAtBothSeparatorsAndRefusesUnsafeNames) {
    struct Case {
        std::string name;
        bool ok;
        std::vector<std::string> parts;
        // Expected true only for the names that hold a '/' before any NUL; names whose only
        // separator is a backslash still split but expect false.
        bool makeFolders;
    };
    const Case cases[] = {
        {"word/document.xml", true, {"word", "document.xml"}, true},
        {"word\\media/image1.png", true, {"word", "media", "image1.png"}, true},
        {"word\\document.xml", true, {"word", "document.xml"}, false},
        {"[Content_Types].xml", true, {"[Content_Types].xml"}, false},
        {std::string("a.xml\0/../x", 11), true, {"a.xml"}, false},
        {"..x/y..", true, {"..x", "y.."}, true},
        {"", false, {}, false},
        {std::string("\0a", 2), false, {}, false},
        {"../x", false, {}, false},
        {"a/../../x", false, {}, false},
        {"..\\..\\x", false, {}, false},
        {"/abs/x", false, {}, false},
        {"\\abs\\x", false, {}, false},
        {"./x", false, {}, false},
        {"a//b", false, {}, false},
        {"word/", false, {}, false},
        {"..", false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs start with values that cannot be right ("stale" and the inverted flag), so
        // the checks prove SplitEntryName overwrites them, even when it refuses a name.
        std::vector<std::string> parts{"stale"};
        bool makeFolders = !c.makeFolders;
        EXPECT_EQ(SplitEntryName(c.name, parts, makeFolders), c.ok);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(makeFolders, c.makeFolders);
    }
}

TEST(ZipPaths, NamesLeadingOutOfTheDestinationWriteNothing) {
    ZipRun probe;  // only for the absolute name's target
    // The absolute name points into the probe's own folder, so an escaping write would show up
    // there instead of in the run's folder.
    const std::string names[] = {"../x", "a/../../x", "..\\..\\x", "../out/../x", probe.Dir() / "abs/x"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ZipRun run;
        ZipBuilder zip;
        // The unsafe entry comes first, so the safe entry after it shows that a refused name skips
        // only that entry.
        zip.Add(name, "escaped", ZipMethod::Stored);
        zip.Add("a/ok.txt", "ok", ZipMethod::Stored);
        auto got = run.Run(zip.Build());
        EXPECT_EQ(got.tree, Files({{"a/", ""}, {"a/ok.txt", "ok"}}));
        // The destination's parent holds what it held before: the archive
        // and the destination.
        auto parent = ReadFileTree(run.Dir().path());
        EXPECT_EQ(parent.count("x"), 0u);
        EXPECT_EQ(parent.size(), 4u);  // in.docx, out/, out/a/, out/a/ok.txt
    }
    // The probe holds only the out/ folder its constructor made: nothing arrived through the
    // absolute name.
    EXPECT_TRUE(ReadFileTree(probe.Dir().path()).count("out/") == 1);
    EXPECT_EQ(ReadFileTree(probe.Dir().path()).size(), 1u);
}

TEST(ZipPaths, SymbolicLinksInTheDestinationAreNotFollowed) {
    ZipRun run;
    const std::string outside = run.Dir() / "outside";
    ASSERT_TRUE(platform::core::MakeDirectory(outside));
    ASSERT_TRUE(platform::core::WriteWholeFile(outside + "/target.txt", "unchanged"));
    // A folder link and a file link planted in the destination.
    ASSERT_EQ(::symlink("../outside", (run.Dest() + "/word").c_str()), 0);
    ASSERT_EQ(::symlink("../outside/target.txt", (run.Dest() + "/target.txt").c_str()), 0);

    ZipBuilder zip;
    zip.Add("word/document.xml", "through the folder link", ZipMethod::Stored);
    zip.Add("word/media/image1.png", "through the folder link", ZipMethod::Stored);
    zip.Add("target.txt", "through the file link", ZipMethod::Stored);
    zip.Add("docProps/app.xml", "fine", ZipMethod::Stored);
    auto got = run.Run(zip.Build());
    // The entries behind the links are skipped without failing the run: the links stay in place
    // and only docProps is written.
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.tree, Files({{"docProps/", ""}, {"docProps/app.xml", "fine"}, {"target.txt@", ""}, {"word@", ""}}));
    EXPECT_EQ(ReadFileTree(outside), Files({{"target.txt", "unchanged"}}));
}
