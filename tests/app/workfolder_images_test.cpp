// The image walk: which names are images, the sorted depth-first walk that
// follows no link, collection and the flat copy.
#include <gtest/gtest.h>

#include <unistd.h>

#include "app/application/CVeskaroApp.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "support/TempDir.h"
#include "workfolder_env.h"

using namespace platform;
using workfoldertest::ReadAll;

namespace {

// Writes each named file under root after making its parent folders, so a name may hold
// subfolders. An ASSERT_TRUE that fails here ends only this helper, and the calling test carries
// on.
void WriteFiles(const std::string& root, std::initializer_list<std::pair<const char*, const char*>> files) {
    for (const auto& [name, content] : files) {
        std::string path = core::JoinPath(root, name);
        ASSERT_TRUE(core::MakeDirectories(core::ParentOf(path)));
        ASSERT_TRUE(core::WriteWholeFile(path, content));
    }
}

}  // namespace

TEST(ImageFiles, ImagesAreKnownByTheirLastExtensionInAnyLetterCase) {
    const struct {
        const char* name;
        bool image;
    } cases[] = {
        {"image1.PNG", true},  {"image2.jpeg", true},  {"thumbnail.wmf", true},
        {"a.b.gif", true},     {"x.JpG", true},        {"y.bmp", true},
        {"z.Emf", true},       {"chart.xml", false},   {"photo", false},
        {"photo.jpe", false},  {"photo.tif", false},   {"archive.png.zip", false},
        {"png", false},        {"trailing.", false},   {"jpeg.svg", false},
    };
    testsupport::TempDir dir;
    std::vector<std::string> expected{"earlier entry"};
    // Each case becomes its own file holding "x", so the folder holds fifteen files and no
    // subfolder.
    for (const auto& c : cases) WriteFiles(dir.path(), {{c.name, "x"}});
    std::vector<core::DirEntry> sorted;
    ASSERT_TRUE(core::ListDirectory(dir.path(), sorted));
    // Builds the expected list in the order ListDirectory gives, not in table order, and keeps
    // only the names the table marks as images. For example, "archive.png.zip" drops out because
    // only its last extension counts.
    for (const core::DirEntry& entry : sorted)
        for (const auto& c : cases)
            if (entry.name == c.name && c.image) expected.push_back(dir / c.name);

    CVeskaroApp app;
    app.m_arrImageFiles = {"earlier entry"};  // appended to, not emptied
    // The trailing slash must not change the paths, which are expected as dir / name; the call
    // gives 1.
    EXPECT_EQ(app.CollectImageFiles(dir.path() + "/"), 1);
    EXPECT_EQ(app.m_arrImageFiles, expected);
}

TEST(ImageFiles, CollectionWalksEveryFolderDepthFirstInSortedOrderWithoutLinks) {
    testsupport::TempDir outside;
    // secret.png lies outside the walked folder and can be reached only through the two links made
    // below.
    WriteFiles(outside.path(), {{"secret.png", "s"}});
    testsupport::TempDir dir;
    WriteFiles(dir.path(), {{"word/media/image2.jpeg", "2"},
                            {"word/media/image1.PNG", "1"},
                            {"word/media/chart.xml", "c"},
                            {"docProps/thumbnail.wmf", "t"},
                            {"b.gif", "b"},
                            {"word/z.emf", "z"}});
    // Neither link shows up in the expected list: the folder link "linked" is not entered, and
    // "link.png" is not collected even though it has an image extension.
    ASSERT_EQ(::symlink(outside.path().c_str(), (dir / "linked").c_str()), 0);
    ASSERT_EQ(::symlink((outside / "secret.png").c_str(), (dir / "link.png").c_str()), 0);

    CVeskaroApp app;
    EXPECT_EQ(app.CollectImageFiles(dir.path()), 1);
    // A sorted depth-first walk puts b.gif before docProps and word, and puts word/media's
    // pictures before word/z.emf; chart.xml is skipped.
    EXPECT_EQ(app.m_arrImageFiles,
              (std::vector<std::string>{dir / "b.gif", dir / "docProps/thumbnail.wmf",
                                        dir / "word/media/image1.PNG",
                                        dir / "word/media/image2.jpeg", dir / "word/z.emf"}));

    app.m_arrImageFiles.clear();
    // A folder that does not exist still gives 1 and adds nothing.
    EXPECT_EQ(app.CollectImageFiles(dir / "missing"), 1);
    EXPECT_TRUE(app.m_arrImageFiles.empty());
}

TEST(ImageFiles, CopyIsFlatAndTheLaterFileOfANameWins) {
    testsupport::TempDir source;
    // a/x.png and b/x.png share a name, so both land on one destination file, and b's, copied
    // later, is the one that stays.
    WriteFiles(source.path(), {{"a/x.png", "first"},
                               {"b/x.png", "second"},
                               {"b/c/y.GIF", "y"},
                               {"readme.txt", "r"}});
    testsupport::TempDir outside;
    WriteFiles(outside.path(), {{"target.png", "outside"}});
    // z.png sits in the source's root, so it is the last picture the walk reaches, and it meets
    // the destination's link of the same name.
    WriteFiles(source.path(), {{"z.png", "z"}});
    testsupport::TempDir dest;
    // The stale file is longer than "y", so reading back exactly "y" shows the whole file is
    // replaced.
    WriteFiles(dest.path(), {{"y.GIF", "stale content that is longer"}});
    // A link in the destination is not written through.
    ASSERT_EQ(::symlink((outside / "target.png").c_str(), (dest / "z.png").c_str()), 0);

    CVeskaroApp app;
    app.m_strImageFolder = dest.path();
    // The picture refused at the link (the last of the walk) fails the copy.
    EXPECT_EQ(app.CopyImageFiles(source.path()), 0);
    std::vector<core::DirEntry> copied;
    ASSERT_TRUE(core::ListDirectory(dest.path(), copied));
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_EQ(copied[0].name, "x.png");
    EXPECT_EQ(copied[1].name, "y.GIF");
    EXPECT_EQ(copied[2].name, "z.png");
    EXPECT_EQ(ReadAll(dest / "x.png"), "second");
    EXPECT_EQ(ReadAll(dest / "y.GIF"), "y");
    // The link's target keeps its content, and the source's x.png is left untouched.
    EXPECT_EQ(ReadAll(outside / "target.png"), "outside");
    EXPECT_EQ(ReadAll(source / "a/x.png"), "first");
}

TEST(ImageFiles, CopyIntoAMissingFolderCopiesNothingAndFails) {
    testsupport::TempDir source;
    WriteFiles(source.path(), {{"m/p.png", "p"}});
    testsupport::TempDir base;
    CVeskaroApp app;
    // This folder does not exist; the copy neither creates it nor writes anything into base.
    app.m_strImageFolder = base / "Images";
    EXPECT_EQ(app.CopyImageFiles(source.path()), 0);
    EXPECT_FALSE(core::PathExists(base / "Images"));
    std::vector<core::DirEntry> left;
    ASSERT_TRUE(core::ListDirectory(base.path(), left));
    EXPECT_TRUE(left.empty());
}
