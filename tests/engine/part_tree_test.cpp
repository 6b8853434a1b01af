// Part look-ups in an extracted package without regard to letter case: the
// order in which the levels are tried, where a missing part would go, and
// the tree's answers after its own moves, removals and new folders.
#include <gtest/gtest.h>

#include "engine/rebuild/PartTree.h"
#include "platform/core/Paths.h"
#include "support/TempDir.h"
#include "support/TreeFixture.h"

using namespace testsupport;
namespace core = platform::core;

namespace {

// A package whose parts are spread over "word/", "Word/" and "WORD/".
const FileTree kSpread = {
    {"word/document.xml", "d"},
    {"word/_rels/document.xml.rels", "r"},
    {"Word/styles.xml", "s"},
    {"Word/_RELS/header1.xml.rels", "h"},
    {"WORD/media/image1.png", "1"},
    {"word/media/image2.png", "2"},
    {"customXml/item1.xml", "i"},
};

// Every answer that a look-up gives, as one text.
std::string Answer(const PartPath& p) {
    return p.relative + (p.exists ? " found" : " missing");
}

}  // namespace

TEST(PartTree, ExactNameFirstThenCaseVariantsInNameOrder) {
    TempDir dir;
    ASSERT_TRUE(WriteTree(dir / "p", kSpread));
    struct Case {
        const char* part;
        const char* answer;
    };
    const Case cases[] = {
        {"word/document.xml", "word/document.xml found"},
        // Not below the exact "word/": the variants, "WORD/" before "Word/".
        {"word/styles.xml", "Word/styles.xml found"},
        {"word/media/image1.png", "WORD/media/image1.png found"},
        {"word/media/image2.png", "word/media/image2.png found"},
        {"word/_rels/header1.xml.rels", "Word/_RELS/header1.xml.rels found"},
        {"WORD/Document.XML", "word/document.xml found"},
        {"CUSTOMXML/ITEM1.XML", "customXml/item1.xml found"},
        {"/word//document.xml", "word/document.xml found"},
        // Missing: each level that exists in some letter case, then the rest
        // as written (the levels are not tried again as when looking up).
        {"word/footnotes.xml", "word/footnotes.xml missing"},
        {"Word/MEDIA/image9.png", "Word/MEDIA/image9.png missing"},
        {"WORD/MEDIA/image9.png", "WORD/media/image9.png missing"},
        {"wORD/new/x.xml", "WORD/new/x.xml missing"},
        {"customxml/_rels/item1.xml.rels", "customXml/_rels/item1.xml.rels missing"},
        {"word/document.xml/x", "word/document.xml/x missing"},
    };
    PartTree tree(dir / "p/");
    for (const Case& c : cases) {
        const PartPath p = tree.Resolve(c.part);
        EXPECT_EQ(Answer(p), c.answer) << c.part;
        EXPECT_EQ(p.path, core::JoinPath(dir / "p", p.relative)) << c.part;
    }
    // A look-up below a folder found first.
    const PartPath media = tree.Find("word/MEDIA");
    EXPECT_EQ(Answer(tree.Resolve(media, "IMAGE2.png")), "word/media/image2.png found");
    EXPECT_EQ(Answer(tree.Resolve(media, "image1.png")), "word/media/image1.png missing");
    // Without a folder nothing is looked for.
    PartTree none("");
    EXPECT_EQ(Answer(none.Resolve("word/document.xml")), "word/document.xml missing");
}

TEST(PartTree, StaysCurrentThroughItsOwnChanges) {
    TempDir dir;
    ASSERT_TRUE(WriteTree(dir / "from", kSpread));
    ASSERT_TRUE(WriteTree(dir / "to", {{"word/document.xml", "t"}, {"word/media/old.png", "o"}}));
    PartTree from(dir / "from"), to(dir / "to");
    const char* const parts[] = {"word/document.xml", "word/styles.xml",        "word/media/image1.png",
                                 "word/media/image2.png", "word/media/old.png", "customXml/item1.xml",
                                 "word/_rels/header1.xml.rels", "word/new/deep/x.xml"};
    // Every folder listed before the changes.
    for (const char* part : parts) {
        from.Resolve(part);
        to.Resolve(part);
    }

    // A folder over a folder, a file into a folder made for it, a removal.
    const PartPath media = to.Resolve("word/media");
    EXPECT_EQ(MovePart(from, from.Find("word/media"), to, media), 1);
    const PartPath deep = to.Resolve("word/new/deep/x.xml");
    ASSERT_TRUE(to.MakeParentFolders(deep));
    EXPECT_EQ(MovePart(from, from.Find("customXml/item1.xml"), to, deep), 1);
    EXPECT_TRUE(from.RemoveFile(from.Find("word/styles.xml")));
    // A move that fails (its source is gone) changes nothing.
    EXPECT_EQ(MovePart(from, from.Resolve("word/gone.xml"), to, to.Resolve("word/gone.xml")), 0);

    // The kept trees answer as trees listed afresh.
    PartTree freshFrom(dir / "from"), freshTo(dir / "to");
    for (const char* part : parts) {
        EXPECT_EQ(Answer(from.Resolve(part)), Answer(freshFrom.Resolve(part))) << part;
        EXPECT_EQ(Answer(to.Resolve(part)), Answer(freshTo.Resolve(part))) << part;
        EXPECT_EQ(to.Resolve(part).type, freshTo.Resolve(part).type) << part;
    }
    EXPECT_EQ(ReadTree(dir / "to"), (FileTree{{"word/document.xml", "t"},
                                              {"word/media/image2.png", "2"},
                                              {"word/new/deep/x.xml", "i"}}));
}
