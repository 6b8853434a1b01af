// The parts that the rebuild moves from the damaged package into the template
// folder, the parts that the moved relationship files name, and the path
// helpers ReplacePath and DeleteFolderTree.
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/document/CDocxParser.h"
#include "engine/rebuild/PackageRebuild.h"
#include "engine/rebuild/PartTree.h"
#include "engine/rebuild/RelatedParts.h"
#include "engine/rebuild/Relationships.h"
#include "engine/rebuild/StopSignal.h"
#include "parser_test_util.h"
#include "platform/core/ByteFile.h"
#include "platform/core/PathReplace.h"
#include "platform/core/Paths.h"
#include "support/TreeFixture.h"
#include "support/TempDir.h"

using namespace testsupport;
namespace core = platform::core;

namespace {

const std::string kRelsHead = "<?xml version=\"1.0\"?>\r\n<Relationships xmlns=\"urn:rels\">";
const std::string kRelsTail = "</Relationships>";

// Builds one self-closing Relationship with a fixed Type; TargetMode is written only for a
// non-empty mode, so Rel("rId7", url, "External") ends in TargetMode="External"/>. The target goes
// in as given, which is why callers write &amp; themselves.
std::string Rel(const std::string& id, const std::string& target, const std::string& mode = "") {
    return "<Relationship Id=\"" + id + "\" Type=\"urn:t\" Target=\"" + target + "\"" +
           (mode.empty() ? "" : " TargetMode=\"" + mode + "\"") + "/>";
}

const std::string kDocumentHead = "<?xml version=\"1.0\"?>\r\n<w:document xmlns:w=\"urn:w\">";
const std::string kTemplateDocument = kDocumentHead + "<w:body><w:p/></w:body></w:document>";
// The damaged document differs from the template's by its rsidR attribute and its text x, so the
// rebuilt word/document.xml can be told apart from either source.
const std::string kDamagedDocument = kDocumentHead + "<w:body><w:p w:rsidR=\"1\">x</w:p></w:body></w:document>";

// The XML parts' contents as well-formed documents, so that they count as whole.
FileTree Wrapped(FileTree tree) {
    // Only names ending in .xml, and longer than that suffix, whose content does not begin with <
    // are wrapped: T styles becomes <x>T styles</x>. The .rels, .png and .xlsx contents, and
    // relationship files built from kRelsHead, stay as they are.
    for (auto& [name, content] : tree)
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0 && content[0] != '<')
            content = "<x>" + content + "</x>";
    return tree;
}

// A template package with the usual parts, plus _rels/template-only.rels, which no relationship
// names and which neither rebuild expectation keeps.
FileTree TemplateTree() {
    return Wrapped({
        {"[Content_Types].xml", "T types"},
        {"_rels/.rels", kRelsHead + Rel("rId1", "word/document.xml") + kRelsTail},
        {"_rels/template-only.rels", "T"},
        {"docProps/app.xml", "T app"},
        {"docProps/core.xml", "T core"},
        {"word/document.xml", kTemplateDocument},
        {"word/_rels/document.xml.rels", kRelsHead + Rel("rId1", "styles.xml") + kRelsTail},
        {"word/styles.xml", "T styles"},
        {"word/settings.xml", "T settings"},
        {"word/fontTable.xml", "T fonts"},
        {"word/webSettings.xml", "T web"},
        {"word/theme/theme1.xml", "T theme"},
    });
}

// Relationship file of the damaged document: the usual parts, media, a
// header and footnotes, custom XML, an external link, and targets that exist
// nowhere or outside the package.
const std::string kDamagedDocumentRels =
    kRelsHead + Rel("rId1", "styles.xml") + Rel("rId2", "theme/theme1.xml") + Rel("rId3", "media/image1.png") +
    Rel("rId4", "header1.xml") + Rel("rId5", "/word/footnotes.xml") + Rel("rId6", "comments.xml") +
    Rel("rId7", "http://example.com/a?b=1&amp;c=2", "External") + Rel("rId8", "../customXml/item1.xml") +
    Rel("rId9", "../../../outside.xml") + Rel("rId10", "settings.xml") + Rel("rId11", "embeddings/My%20Sheet.xlsx") +
    "<Relationship Id='rId12' Type='urn:t' Target='fontTable.xml'></Relationship>" + kRelsTail;

// Besides the parts the relationships name, word/footer9.xml is named by none. outside.xml is
// reached only by rId9's target, which climbs out of the package. Both are expected to stay
// behind.
FileTree DamagedTree() {
    return Wrapped({
        {"[Content_Types].xml", "D types"},
        {"_rels/.rels", kRelsHead + Rel("rId1", "word/document.xml") + Rel("rId2", "docProps/core.xml") +
                            Rel("rId3", "docProps/app.xml") + kRelsTail},
        {"docProps/core.xml", "D core"},
        {"word/document.xml", kDamagedDocument},
        {"word/_rels/document.xml.rels", kDamagedDocumentRels},
        {"word/_rels/header1.xml.rels", kRelsHead + Rel("rId1", "media/image2.png") + kRelsTail},
        {"word/styles.xml", "D styles"},
        {"word/media/image1.png", "D png1"},
        {"word/media/image2.png", "D png2"},
        {"word/header1.xml", "D header"},
        {"word/footer9.xml", "D footer not named"},
        {"word/footnotes.xml", "D footnotes"},
        {"word/theme/theme1.xml", "D theme"},
        {"word/embeddings/My Sheet.xlsx", "D sheet"},
        {"customXml/item1.xml", "D item"},
        {"customXml/_rels/item1.xml.rels", kRelsHead + Rel("rId1", "itemProps1.xml") + kRelsTail},
        {"customXml/itemProps1.xml", "D props"},
        {"outside.xml", "D outside"},
    });
}

// SetUp brings the engine to the state RebuildDocxFolder starts from: the damaged document opened,
// its tags scanned and its table tags pruned, as the recovery harness does before an Advanced
// rebuild.
class RebuildMoves : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteTree(m_damaged, DamagedTree()));
        ASSERT_TRUE(WriteTree(m_template, TemplateTree()));
        ASSERT_EQ(m_engine.OpenDocumentXml(m_damaged + "/word/document.xml"), 1);
        m_engine.ScanTags();
        m_engine.PruneTableTags();
    }

    // m_dir comes first because members are initialised in declaration order and the two paths
    // below are built from it. Likewise m_running is constructed before m_engine and destroyed
    // after it.
    TempDir m_dir;
    const std::string m_damaged = m_dir / "report.docx";
    const std::string m_template = m_dir / "Sample docx";
    parsertest::RunningFlag m_running;
    CDocxParser m_engine;
};

}  // namespace

TEST_F(RebuildMoves, DamagedPartsAndTheirRelatedPartsReplaceTheTemplates) {
    ASSERT_EQ(RebuildDocxFolder(m_engine, m_damaged, m_template), 1);
    const FileTree damaged = DamagedTree();
    const FileTree templ = TemplateTree();
    // These are the damaged document's relationships without rId6 and rId9. comments.xml exists in
    // neither package, and ../../../outside.xml climbs above the package root, so both elements
    // are removed. The external rId7, and rId12 with its separate end tag, are kept untouched.
    const std::string documentRels =
        kRelsHead + Rel("rId1", "styles.xml") + Rel("rId2", "theme/theme1.xml") + Rel("rId3", "media/image1.png") +
        Rel("rId4", "header1.xml") + Rel("rId5", "/word/footnotes.xml") +
        Rel("rId7", "http://example.com/a?b=1&amp;c=2", "External") + Rel("rId8", "../customXml/item1.xml") +
        Rel("rId10", "settings.xml") + Rel("rId11", "embeddings/My%20Sheet.xlsx") +
        "<Relationship Id='rId12' Type='urn:t' Target='fontTable.xml'></Relationship>" + kRelsTail;
    // The template's _rels/template-only.rels and docProps/app.xml are absent from the result.
    // word/embeddings/My Sheet.xlsx is found from My%20Sheet.xlsx, so the percent escape is
    // decoded before the lookup. footnotes.xml comes through the absolute target
    // /word/footnotes.xml. itemProps1.xml moves only because customXml/_rels/item1.xml.rels, which
    // moved along with item1.xml, names it.
    const FileTree expected = {
        // The eleven parts where the damaged package has them ...
        {"[Content_Types].xml", damaged.at("[Content_Types].xml")},
        // (docProps/app.xml is in neither docProps folder: its relationship goes)
        {"_rels/.rels", kRelsHead + Rel("rId1", "word/document.xml") + Rel("rId2", "docProps/core.xml") + kRelsTail},
        {"docProps/core.xml", damaged.at("docProps/core.xml")},
        {"word/styles.xml", damaged.at("word/styles.xml")},
        {"word/_rels/document.xml.rels", documentRels},
        {"word/_rels/header1.xml.rels", damaged.at("word/_rels/header1.xml.rels")},
        {"word/media/image1.png", damaged.at("word/media/image1.png")},
        {"word/media/image2.png", damaged.at("word/media/image2.png")},
        {"word/theme/theme1.xml", damaged.at("word/theme/theme1.xml")},
        // ... the template's where it does not (no numbering.xml in either) ...
        {"word/settings.xml", templ.at("word/settings.xml")},
        {"word/fontTable.xml", templ.at("word/fontTable.xml")},
        {"word/webSettings.xml", templ.at("word/webSettings.xml")},
        // ... the parts the moved relationship files name ...
        {"word/header1.xml", damaged.at("word/header1.xml")},
        {"word/footnotes.xml", damaged.at("word/footnotes.xml")},
        {"word/embeddings/My Sheet.xlsx", damaged.at("word/embeddings/My Sheet.xlsx")},
        {"customXml/item1.xml", damaged.at("customXml/item1.xml")},
        {"customXml/_rels/item1.xml.rels", damaged.at("customXml/_rels/item1.xml.rels")},
        {"customXml/itemProps1.xml", damaged.at("customXml/itemProps1.xml")},
        // ... and the rebuilt document.
        {"word/document.xml", kDocumentHead + "<w:body><w:p w:rsidR=\"1\">x </w:p></w:body></w:document>"},
    };
    EXPECT_EQ(ReadTree(m_template), expected);
    // What stays behind in the damaged folder: its document, a part no
    // relationship names, and a file that a target outside the package names.
    const FileTree left = {
        {"word/document.xml", damaged.at("word/document.xml")},
        {"word/footer9.xml", damaged.at("word/footer9.xml")},
        {"outside.xml", damaged.at("outside.xml")},
    };
    // The damaged folder keeps its own word/document.xml because the rebuilt one is written into
    // the template; every moved part is gone from it.
    EXPECT_EQ(ReadTree(m_damaged), left);
    // A successful rebuild leaves the engine's tag list empty.
    EXPECT_TRUE(m_engine.m_arrTags.empty());
}

// The damaged parts are split between word/ and Word/, each with media and one with a rels folder.
// Each named part is found in whichever folder holds it and lands under the lowercase word/ of the
// template. With no damaged docProps here, the template's app.xml and core.xml survive, unlike in
// the fixture test.
TEST(RebuildParts, PartsSpreadOverWordAndWordInCapitalsAreFoundWhereTheyAre) {
    TempDir dir;
    const std::string damaged = dir / "d";
    const std::string tmpl = dir / "t";
    const std::string documentRels = kRelsHead + Rel("rId1", "styles.xml") + Rel("rId2", "media/image1.png") +
                                     Rel("rId3", "header1.xml") + kRelsTail;
    const std::string headerRels = kRelsHead + Rel("rId1", "media/image2.png") + kRelsTail;
    ASSERT_TRUE(WriteTree(damaged, Wrapped({
                                       {"_rels/.rels", kRelsHead + Rel("rId1", "word/document.xml") + kRelsTail},
                                       {"word/document.xml", kDamagedDocument},
                                       {"word/_rels/document.xml.rels", documentRels},
                                       {"word/media/image2.png", "D png2"},
                                       {"Word/styles.xml", "D styles"},
                                       {"Word/header1.xml", "D header"},
                                       {"Word/_rels/header1.xml.rels", headerRels},
                                       {"Word/media/image1.png", "D png1"},
                                   })));
    ASSERT_TRUE(WriteTree(tmpl, TemplateTree()));
    parsertest::RunningFlag running;
    CDocxParser engine;
    ASSERT_EQ(engine.OpenDocumentXml(damaged + "/word/document.xml"), 1);
    engine.ScanTags();
    engine.PruneTableTags();
    ASSERT_EQ(RebuildDocxFolder(engine, damaged, tmpl), 1);
    FileTree expected = TemplateTree();
    expected.erase("_rels/template-only.rels");
    expected.insert_or_assign("_rels/.rels", kRelsHead + Rel("rId1", "word/document.xml") + kRelsTail);
    expected.insert_or_assign("word/document.xml",
                              kDocumentHead + "<w:body><w:p w:rsidR=\"1\">x </w:p></w:body></w:document>");
    expected.insert_or_assign("word/_rels/document.xml.rels", documentRels);
    expected.insert_or_assign("word/styles.xml", "<x>D styles</x>");
    expected.insert_or_assign("word/header1.xml", "<x>D header</x>");
    expected.insert_or_assign("word/_rels/header1.xml.rels", headerRels);
    expected.insert_or_assign("word/media/image1.png", "D png1");
    expected.insert_or_assign("word/media/image2.png", "D png2");
    EXPECT_EQ(ReadTree(tmpl), expected);
    // Only the damaged document is left behind: every file under Word/ has moved out.
    EXPECT_EQ(ReadTree(damaged), (FileTree{{"word/document.xml", kDamagedDocument}}));
}

TEST(RelatedParts, RelationshipsOfAPartAreFoundInARelsFolderInCapitals) {
    TempDir dir;
    const std::string headerRels = kRelsHead + Rel("rId1", "media/image1.png") + kRelsTail;
    ASSERT_TRUE(WriteTree(dir / "t", {{"_rels/.rels", kRelsHead + Rel("rId1", "word/document.xml") + kRelsTail},
                                      {"word/document.xml", "d"},
                                      {"word/_rels/document.xml.rels", kRelsHead + Rel("rId1", "header1.xml") + kRelsTail}}));
    ASSERT_TRUE(WriteTree(dir / "d", {{"word/header1.xml", "<hdr/>"},
                                      {"word/_RELS/header1.xml.rels", headerRels},
                                      {"word/media/image1.png", "png"}}));
    PartTree damaged(dir / "d"), rebuilt(dir / "t");
    parsertest::RunningFlag running;
    // The walk starts from the rebuilt tree's relationships. word/_rels/document.xml.rels names
    // header1.xml, which only the damaged tree has. The header's relationships are read from
    // word/_RELS/ and written to word/_rels/, and the image they name follows in turn, leaving the
    // damaged tree empty.
    MoveRelatedParts(damaged, rebuilt);
    const FileTree expected = {
        {"_rels/.rels", kRelsHead + Rel("rId1", "word/document.xml") + kRelsTail},
        {"word/document.xml", "d"},
        {"word/_rels/document.xml.rels", kRelsHead + Rel("rId1", "header1.xml") + kRelsTail},
        {"word/header1.xml", "<hdr/>"},
        {"word/_rels/header1.xml.rels", headerRels},
        {"word/media/image1.png", "png"},
    };
    EXPECT_EQ(ReadTree(dir / "t"), expected);
    EXPECT_TRUE(ReadTree(dir / "d").empty());
}

TEST(RelatedParts, MissingTargetIsDroppedFromThePackageRelationships) {
    TempDir dir;
    const std::string rels = kRelsHead + Rel("rId1", "word/document.xml") + Rel("rId2", "docProps/app.xml") +
                             Rel("rId3", "docProps/thumbnail.jpeg") + kRelsTail;
    ASSERT_TRUE(WriteTree(dir / "t", {{"_rels/.rels", rels}, {"word/document.xml", "d"}, {"docProps/app.xml", "a"}}));
    // The damaged folder exists but is empty, so nothing can move and only the dropping of missing
    // targets is exercised. thumbnail.jpeg is in neither tree, so rId3 goes. rId2's app.xml is
    // already in the rebuilt tree, so rId2 stays.
    ASSERT_TRUE(core::MakeDirectories(dir / "d"));
    PartTree damaged(dir / "d"), rebuilt(dir / "t");
    MoveRelatedParts(damaged, rebuilt);
    const FileTree expected = {
        {"_rels/.rels", kRelsHead + Rel("rId1", "word/document.xml") + Rel("rId2", "docProps/app.xml") + kRelsTail},
        {"word/document.xml", "d"},
        {"docProps/app.xml", "a"},
    };
    EXPECT_EQ(ReadTree(dir / "t"), expected);
}

TEST(RelatedParts, AfterAStopDuringTheWalkNothingMoreIsMovedAndMissingTargetsAreDropped) {
    const std::string rels = kRelsHead + Rel("rId1", "word/document.xml") + Rel("rId2", "docProps/app.xml") + kRelsTail;
    // Stopped while the walk runs, or before it began (then it runs as usual).
    for (const bool stopDuringTheWalk : {true, false}) {
        SCOPED_TRACE(stopDuringTheWalk);
        TempDir dir;
        ASSERT_TRUE(WriteTree(dir / "t", {{"_rels/.rels", rels}, {"word/document.xml", "d"}}));
        ASSERT_TRUE(WriteTree(dir / "d", {{"docProps/app.xml", "<app/>"}}));
        parsertest::RunningFlag running;
        // In the false case the flag stops before the StopSignal is made; in the true case only
        // after. The expectations show that only the later stop halts the walk. The walk then
        // moves nothing, and drops rId2 because app.xml never reached the rebuilt tree.
        if (!stopDuringTheWalk) running.Stop();
        const StopSignal stop;
        running.Stop();
        PartTree damaged(dir / "d"), rebuilt(dir / "t");
        MoveRelatedParts(damaged, rebuilt, nullptr, &stop);
        if (stopDuringTheWalk) {
            EXPECT_EQ(ReadTree(dir / "t"),
                      (FileTree{{"_rels/.rels", kRelsHead + Rel("rId1", "word/document.xml") + kRelsTail},
                                {"word/document.xml", "d"}}));
            EXPECT_EQ(ReadTree(dir / "d"), (FileTree{{"docProps/app.xml", "<app/>"}}));
        } else {
            EXPECT_EQ(ReadTree(dir / "t"),
                      (FileTree{{"_rels/.rels", rels}, {"word/document.xml", "d"}, {"docProps/app.xml", "<app/>"}}));
        }
    }
}

TEST(RelatedParts, ParsesCompleteElementsOnly) {
    // Two complete Relationship elements survive. Entities in attribute values are decoded, so
    // &amp; and &#x41; give x&yA.xml. Attributes may be single-quoted and separated by newlines,
    // tabs and spaces around =. RelationshipX is skipped as another element. The last element, cut
    // inside its Target value, is dropped.
    const std::string xml = "<Relationships><Relationship Id=\"a\" Target=\"x&amp;y&#x41;.xml\"/>"
                            "<Relationship\nTarget = 'b.xml'\tTargetMode='External' ></Relationship >"
                            "<RelationshipX Target=\"no\"/><Relationship Target=\"cut";
    const std::vector<RelationshipElement> elements = ParseRelationships(xml);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].target, "x&yA.xml");
    EXPECT_FALSE(elements[0].external);
    // begin and end are offsets into the parsed text spanning the whole element. For the second
    // element, end falls after its separate end tag, whose 16 characters are </Relationship >.
    EXPECT_EQ(xml.substr(elements[0].begin, elements[0].end - elements[0].begin),
              "<Relationship Id=\"a\" Target=\"x&amp;y&#x41;.xml\"/>");
    EXPECT_EQ(elements[1].target, "b.xml");
    EXPECT_TRUE(elements[1].external);
    EXPECT_EQ(xml.substr(elements[1].end - 16, 16), "</Relationship >");
}

TEST(RelatedParts, TargetsResolveInsideThePackageOnly) {
    struct Case {
        const char* base;
        const char* target;
        const char* part;
    };
    // Targets resolve against the base folder, or against the package root when they begin with /.
    // The . and .. segments fold away and a #fragment is cut. An empty result means no part: a
    // target that climbs above the root, one with a scheme such as http or file, one ending in /,
    // or an empty target.
    const Case cases[] = {
        {"word", "media/image1.png", "word/media/image1.png"},
        {"word", "../customXml/item1.xml", "customXml/item1.xml"},
        {"word", "/word/styles.xml", "word/styles.xml"},
        {"word", "./a/../b.xml", "word/b.xml"},
        {"", "word/document.xml#part", "word/document.xml"},
        {"", "../x.xml", ""},
        {"word", "../../etc/passwd", ""},
        {"word", "/../x.xml", ""},
        {"word", "http://host/x.xml", ""},
        {"word", "file:///etc/passwd", ""},
        {"word", "media/", ""},
        {"word", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePartTarget(c.base, c.target), c.part) << c.base << " " << c.target;
}

TEST(ReplacePath, FolderTargetIsReplacedWhole) {
    TempDir dir;
    ASSERT_TRUE(WriteTree(dir / "d", {{"_rels/.rels", "D"}}));
    ASSERT_TRUE(WriteTree(dir / "t", {{"_rels/.rels", "T"}, {"_rels/extra.rels", "T"}, {"_rels/sub/x", "T"}}));
    // The source _rels folder takes the target's place whole: the template's extra.rels and sub/x
    // go, the call returns 1, and the source is gone from d.
    EXPECT_EQ(core::ReplacePath(dir / "d/_rels", dir / "t/_rels"), 1);
    EXPECT_EQ(ReadTree(dir / "t"), (FileTree{{"_rels/.rels", "D"}}));
    EXPECT_TRUE(ReadTree(dir / "d").empty());
    std::vector<core::DirEntry> left;
    ASSERT_TRUE(core::ListDirectory(dir / "d", left));
    EXPECT_TRUE(left.empty()) << "the old target is deleted, not left aside";
    // Again: the source is gone, so nothing happens.
    EXPECT_EQ(core::ReplacePath(dir / "d/_rels", dir / "t/_rels"), 0);
    EXPECT_EQ(ReadTree(dir / "t"), (FileTree{{"_rels/.rels", "D"}}));
}

TEST(ReplacePath, FailedMovePutsTheOldTargetBack) {
    TempDir dir;
    // Moving a folder into itself fails after the target was moved aside.
    ASSERT_TRUE(WriteTree(dir / "a", {{"b", "old target"}, {"c", "source content"}}));
    // Moving a into its own child a/b cannot succeed. ReplacePath returns 0, b is back under its
    // name with its old content, and the temporary folder's listing holds only a.
    EXPECT_EQ(core::ReplacePath(dir / "a", dir / "a/b"), 0);
    EXPECT_EQ(ReadTree(dir / "a"), (FileTree{{"b", "old target"}, {"c", "source content"}}));
    std::vector<core::DirEntry> entries;
    ASSERT_TRUE(core::ListDirectory(dir.path(), entries));
    ASSERT_EQ(entries.size(), 1u) << "no leftover beside the source";
}

TEST(DeleteFolderTree, DeletesFilesAndTreesWithoutFollowingLinks) {
    TempDir dir;
    ASSERT_TRUE(WriteTree(dir / "keep", {{"k", "kept"}}));
    ASSERT_TRUE(WriteTree(dir / "tree", {{"a/b/c", "x"}, {"d", "y"}}));
    // tree/a/link points at keep; deleting tree must remove the link and leave keep's file in
    // place.
    ASSERT_EQ(::symlink((dir / "keep").c_str(), (dir / "tree/a/link").c_str()), 0);
    ASSERT_TRUE(core::WriteWholeFile(dir / "file", "z"));
    EXPECT_EQ(core::DeleteFolderTree(dir / "tree"), 1);
    // DeleteFolderTree also removes a plain file, and returns 0 for a path that does not exist.
    EXPECT_EQ(core::DeleteFolderTree(dir / "file"), 1);
    EXPECT_EQ(core::DeleteFolderTree(dir / "missing"), 0);
    EXPECT_FALSE(core::PathExists(dir / "tree"));
    EXPECT_FALSE(core::PathExists(dir / "file"));
    EXPECT_EQ(ReadTree(dir / "keep"), (FileTree{{"k", "kept"}}));
}
