// The rebuilt word/document.xml, byte for byte: the template's header, the
// damaged document's paragraphs and tables as the tag tokens give them, and
// the fixed closing tags; and the rebuild's results and failures.
#include <gtest/gtest.h>

#include "engine/document/CDocxParser.h"
#include "engine/rebuild/BodyPieces.h"
#include "engine/document/MemoryAllowance.h"
#include "engine/rebuild/PackageRebuild.h"
#include "engine/rebuild/PartNames.h"
#include "parser_test_util.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "support/TreeFixture.h"
#include "support/TempDir.h"

using namespace testsupport;
namespace core = platform::core;

namespace {

// Builds two package folders per test, a damaged one and a template, opens the damaged
// word/document.xml in CDocxParser, runs ScanTags and then PruneTableTags on its tokens, and calls
// RebuildDocxFolder, which writes its output into the template folder. Expected outputs are
// assembled from the fixed strings here: Rebuilt wraps pieces in the template's header and fixed
// closing tags, Copied gives a paragraph with its end tag rewritten, and Plain gives the text-only
// form of a piece that fails its check. The fixture's paths all hang off one temporary directory,
// and Prepare keeps the order open, scan, prune. A few tests call PlanBodyPieces and
// JudgeAndWriteBodyPieces directly. This header is kept verbatim in every rebuilt document, and it
// declares the w, w14 and r prefixes that the copied pieces use.
const std::string kTemplateHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
// The template's own paragraph and sectPr never reach the output, because the rebuild replaces the
// whole body and Rebuilt shows a body holding only the copied pieces.
const std::string kTemplateDocument =
    kTemplateHeader + "<w:body><w:p w:rsidR=\"00AA\"/><w:sectPr><w:pgSz w:w=\"12240\"/></w:sectPr></w:body></w:document>";
// The damaged root binds w and r to other URIs than the template and declares no w14. Even so,
// kP2's w14 attribute is copied whole, while w15, declared in neither root, makes a piece fail its
// check.
const std::string kDamagedHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:document xmlns:w=\"urn:w\" xmlns:r=\"urn:r\"><w:body>";
// The damaged sectPr, with its header reference, gives no tokens, and no expected output contains
// it.
const std::string kDamagedSection = "<w:sectPr><w:headerReference r:id=\"rId8\"/></w:sectPr></w:body></w:document>";

// What the rebuilt document holds around its copied pieces.
std::string Rebuilt(const std::string& pieces) {
    // No sectPr from either document is written, so a rebuild from an empty token list leaves only
    // "<w:body></w:body>".
    return kTemplateHeader + "<w:body>" + pieces + "</w:body></w:document>";
}

// A paragraph as the rebuild copies it: its end tag written as " </w:p>".
std::string Copied(const std::string& paragraph) {
    // The suffix is checked so that a self-closing paragraph or a table passed here by mistake
    // fails the test instead of giving a wrong expectation.
    EXPECT_EQ(paragraph.substr(paragraph.size() - 6), "</w:p>");
    // Only the last six bytes are rewritten, so an inner paragraph's "</w:p>" stays as it is. For
    // example, kP1's "...</w:r></w:p>" becomes "...</w:r> </w:p>".
    return paragraph.substr(0, paragraph.size() - 6) + " </w:p>";
}

// Each test gets a fresh temporary directory, so the damaged and template folders of one test
// never see another test's files.
class Rebuild : public ::testing::Test {
protected:
    // Writes both packages' document parts and opens the engine on the
    // damaged one; scan and prune when asked.
    void Prepare(const std::string& damagedDocument, bool scanAndPrune = true) {
        // WriteTree is also called again after Prepare in several tests, and the document written
        // here is still there afterwards, so it adds files to a folder without clearing it.
        ASSERT_TRUE(WriteTree(m_damaged, {{"word/document.xml", damagedDocument}}));
        ASSERT_TRUE(WriteTree(m_template, {{"word/document.xml", kTemplateDocument}}));
        // The engine opens only the damaged document part, and a result of 1 means the open
        // succeeded.
        ASSERT_EQ(m_engine.OpenDocumentXml(m_damaged + "/word/document.xml"), 1);
        if (scanAndPrune) {
            // Pruning works on the list that the scan leaves, so the two calls must come in this
            // order. Tests that pass false either build the list by hand or scan without pruning.
            m_engine.ScanTags();
            m_engine.PruneTableTags();
        }
    }

    std::string RebuiltDocument() {
        std::string text;
        // The rebuild writes into the template folder, so the rebuilt document is read from there
        // and not from the damaged folder.
        EXPECT_TRUE(core::ReadWholeFile(m_template + "/word/document.xml", text));
        return text;
    }

    // Token at the first byte of the tag that begins at the first match of
    // pattern at or after from.
    DocTag TagAt(DocTagKind kind, const std::string& document, const std::string& pattern, std::size_t from = 0) {
        const std::size_t at = document.find(pattern, from);
        EXPECT_NE(at, std::string::npos) << pattern;
        // The match offset is turned into the token's stored position by subtracting the kind's
        // skew, so hand-built tokens line up with the ones ScanTags records.
        return DocTag{kind, static_cast<std::int64_t>(at) - DocTagSkew(kind)};
    }

    TempDir m_dir;
    // These paths are built from m_dir, so m_dir must stay declared above them for its
    // construction to come first.
    const std::string m_damaged = m_dir / "report.docx";
    const std::string m_template = m_dir / "Sample docx";
    parsertest::RunningFlag m_running;
    // Constructed after m_running, in declaration order.
    CDocxParser m_engine;
};

const std::string kP1 = "<w:p w:rsidR=\"00B1\"><w:r><w:t>one</w:t></w:r></w:p>";
// The w14 attribute and the trailing space kept by xml:space show that a copied paragraph's bytes
// are not altered anywhere except at its end tag.
const std::string kP2 = "<w:p w14:paraId=\"3C5E\" w:rsidR=\"00B2\"><w:r><w:t xml:space=\"preserve\">two </w:t></w:r></w:p>";
// The cell paragraph's tokens are removed by pruning, which is why the test below expects only six
// tokens for three pieces.
const std::string kTable =
    "<w:tbl><w:tblPr/><w:tr><w:tc><w:p w:rsidR=\"00C1\"><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";

}  // namespace

TEST_F(Rebuild, ParagraphTableParagraph) {
    Prepare(kDamagedHead + kP1 + kTable + kP2 + kDamagedSection);
    // The pruned list holds one start and one end per body-level piece. The paragraph inside the
    // table cell has no tokens left here.
    const std::vector<DocTagKind> kinds = {DocTagKind::ParaStart,  DocTagKind::ParaEnd,   DocTagKind::TableStart,
                                           DocTagKind::TableEnd,   DocTagKind::ParaStart, DocTagKind::ParaEnd};
    ASSERT_EQ(m_engine.m_arrTags.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(m_engine.m_arrTags[i].m_kind, kinds[i]) << i;

    EXPECT_EQ(RebuildDocxFolder(m_engine, m_damaged, m_template), 1);
    // Cutting off the last eight bytes ("</w:tbl>") and adding them back gives kTable unchanged: a
    // table's end tag is written as it stands, unlike a paragraph's.
    const std::string tableCopy = kTable.substr(0, kTable.size() - 8) + "</w:tbl>";
    EXPECT_EQ(RebuiltDocument(), Rebuilt(Copied(kP1) + tableCopy + Copied(kP2)));
    // After a successful rebuild the token list is emptied. The failing cases below keep it.
    EXPECT_TRUE(m_engine.m_arrTags.empty());
    EXPECT_TRUE(core::IsRegularFile(m_damaged + "/word/document.xml")) << "the damaged document is not moved";
}

TEST_F(Rebuild, ParagraphCutInsideItsTextGivesNothing) {
    // PS PS PE: the first paragraph lost its end tag and its text's; a
    // self-closing paragraph has no end tag to lose.
    Prepare(kDamagedHead + "<w:p w:rsidR=\"00B0\"><w:r><w:t>cut" + "<w:p/>" + kP1 + kDamagedSection);
    ASSERT_EQ(m_engine.m_arrTags.size(), 4u);
    EXPECT_EQ(RebuildDocxFolder(m_engine, m_damaged, m_template), 1);
    EXPECT_EQ(RebuiltDocument(), Rebuilt(Copied(kP1)));
}

TEST_F(Rebuild, NestedTableIsCopiedWhole) {
    const std::string nested = "<w:tbl><w:tr><w:tc>" + kP1 + kTable + kP2 + "</w:tc></w:tr></w:tbl>";
    Prepare(kDamagedHead + nested + kP1 + kDamagedSection);
    EXPECT_EQ(RebuildDocxFolder(m_engine, m_damaged, m_template), 1);
    // The whole outer table, with the inner table and both inner paragraphs, is written byte for
    // byte. No end tag inside it is rewritten.
    EXPECT_EQ(RebuiltDocument(), Rebuilt(nested + Copied(kP1)));
}

TEST_F(Rebuild, ParagraphHoldingTextBoxParagraphsIsCopiedWhole) {
    // A text box's paragraphs (one of them self-closing) inside a body
    // paragraph: the body paragraph is one piece, its own end tag rewritten.
    const std::string withBox =
        "<w:p w:rsidR=\"00D1\"><w:r><w:txbxContent><w:p w:rsidR=\"00D2\"><w:r><w:t>in box</w:t></w:r></w:p>"
        "<w:p/></w:txbxContent></w:r><w:r><w:t>outside</w:t></w:r></w:p>";
    Prepare(kDamagedHead + withBox + kP1 + kDamagedSection);
    ASSERT_EQ(m_engine.m_arrTags.size(), 7u);
    EXPECT_EQ(RebuildDocxFolder(m_engine, m_damaged, m_template), 1);
    // The text box's paragraphs are not written as pieces of their own. Only the last "</w:p>" of
    // the outer paragraph becomes " </w:p>".
    EXPECT_EQ(RebuiltDocument(), Rebuilt(Copied(withBox) + Copied(kP1)));
}

TEST_F(Rebuild, UnprunedListStillPairsTablesByNesting) {
    // The token list as a scan leaves it when the pruning was stopped.
    const std::string nested = "<w:tbl><w:tr><w:tc>" + kP1 + kTable + "</w:tc></w:tr></w:tbl>";
    const std::string document = kDamagedHead + nested + kP2 + kDamagedSection;
    Prepare(document, /*scanAndPrune=*/false);
    // Scanned but not pruned, so the table's inner paragraph and inner table keep their tokens.
    m_engine.ScanTags();
    ASSERT_EQ(m_engine.m_arrTags.size(), 10u);
    EXPECT_EQ(RebuildDocxFolder(m_engine, m_damaged, m_template), 1);
    // The output equals the pruned case: the outer table start is paired with its own end by
    // nesting depth, and the tokens inside it give no separate pieces.
    EXPECT_EQ(RebuiltDocument(), Rebuilt(nested + Copied(kP2)));
}

TEST_F(Rebuild, TableWithoutEndGivesNothingButItsParagraphsStay) {
    // Unpruned [TS, PS, PE]: the table has no end; its paragraph is copied as
    // a body paragraph of its own.
    const std::string document = kDamagedHead + "<w:tbl><w:tr><w:tc>" + kP1;
    Prepare(document, /*scanAndPrune=*/false);
    // Since nothing was scanned, this hand-built list is the engine's only token input. The
    // document simply stops after kP1, with no table end.
    m_engine.m_arrTags = {TagAt(DocTagKind::TableStart, document, "<w:tbl>"),
                          TagAt(DocTagKind::ParaStart, document, "<w:p "),
                          TagAt(DocTagKind::ParaEnd, document, "</w:p>")};
    EXPECT_EQ(RebuildDocxFolder(m_engine, m_damaged, m_template), 1);
    // The table with no end is dropped, and its cell paragraph is still copied as a body
    // paragraph.
    EXPECT_EQ(RebuiltDocument(), Rebuilt(Copied(kP1)));
}

TEST_F(Rebuild, FewerThanTwoTokensGiveAnEmptyBody) {
    struct Case {
        const char* what;
        std::string document;
    };
    const Case cases[] = {
        {"no tokens", kDamagedHead + "<w:sectPr/></w:body></w:document>"},
        {"a lone table start", kDamagedHead + "<w:tbl><w:tblPr><w:tblW w:w=\"0\""},
        {"a lone paragraph start", kDamagedHead + "<w:p w:rsidR=\"00B1\"><w:r><w:t>cut off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own folders and engine, so one case's files and tokens cannot carry
        // over into the next.
        TempDir dir;
        const std::string damaged = dir / "d";
        const std::string tmpl = dir / "t";
        ASSERT_TRUE(WriteTree(damaged, {{"word/document.xml", c.document}}));
        ASSERT_TRUE(WriteTree(tmpl, {{"word/document.xml", kTemplateDocument}}));
        CDocxParser engine;
        ASSERT_EQ(engine.OpenDocumentXml(damaged + "/word/document.xml"), 1);
        engine.ScanTags();
        engine.PruneTableTags();
        // A single start token, or none, cannot form a piece.
        EXPECT_LE(engine.m_arrTags.size(), 1u);
        // The rebuild still reports success and writes an empty body, dropping the template's
        // paragraph and sectPr as well.
        EXPECT_EQ(RebuildDocxFolder(engine, damaged, tmpl), 1);
        std::string text;
        ASSERT_TRUE(core::ReadWholeFile(tmpl + "/word/document.xml", text));
        EXPECT_EQ(text, Rebuilt(""));
    }
}

TEST_F(Rebuild, MissingTemplateDocumentChangesNothing) {
    Prepare(kDamagedHead + kP1 + kDamagedSection);
    // These extra parts show that the failed rebuild moves nothing out of the damaged folder.
    ASSERT_TRUE(WriteTree(m_damaged, {{"word/styles.xml", "D"}, {"[Content_Types].xml", "D"}}));
    ASSERT_TRUE(core::RemoveFile(m_template + "/word/document.xml"));
    const FileTree damagedBefore = ReadTree(m_damaged);
    const std::size_t tokens = m_engine.m_arrTags.size();

    EXPECT_EQ(RebuildDocxFolder(m_engine, m_damaged, m_template), 0);
    EXPECT_EQ(ReadTree(m_damaged), damagedBefore);
    // Once its document was removed the template folder held no files, and it still holds none, so
    // nothing was written there.
    EXPECT_TRUE(ReadTree(m_template).empty());
    // Unlike a successful run, a failure leaves the token list as it was.
    EXPECT_EQ(m_engine.m_arrTags.size(), tokens);
}

TEST_F(Rebuild, TemplateDocumentWithoutBodyChangesNothing) {
    Prepare(kDamagedHead + kP1 + kDamagedSection);
    // Only the lower-case "<w:body>" counts as a body, so "<w:Body/>" leaves the template with
    // none.
    ASSERT_TRUE(WriteTree(m_template, {{"word/document.xml", kTemplateHeader + "<w:Body/></w:document>"}}));
    ASSERT_TRUE(WriteTree(m_damaged, {{"word/styles.xml", "D"}}));
    EXPECT_EQ(RebuildDocxFolder(m_engine, m_damaged, m_template), 0);
    EXPECT_TRUE(core::IsRegularFile(m_damaged + "/word/styles.xml"));
    // Two tokens remain, the start and end of kP1.
    EXPECT_EQ(m_engine.m_arrTags.size(), 2u);
}

TEST_F(Rebuild, TemplateHeaderThatIsNotWellFormedChangesNothing) {
    // The rebuilt document could not be well-formed: its prefixes are not declared.
    Prepare(kDamagedHead + kP1 + kDamagedSection);
    const std::string badTemplate = "<?xml version=\"1.0\"?>\r\n<w:document><w:body><w:p/></w:body></w:document>";
    ASSERT_TRUE(WriteTree(m_template, {{"word/document.xml", badTemplate}}));
    ASSERT_TRUE(WriteTree(m_damaged, {{"word/styles.xml", "<D/>"}}));
    EXPECT_EQ(RebuildDocxFolder(m_engine, m_damaged, m_template), 0);
    // The template is left byte for byte, though its body could have taken the pieces.
    EXPECT_EQ(RebuiltDocument(), badTemplate);
    EXPECT_TRUE(core::IsRegularFile(m_damaged + "/word/styles.xml"));
    EXPECT_EQ(m_engine.m_arrTags.size(), 2u);
}

TEST_F(Rebuild, DocumentThatCannotBeWrittenKeepsTheOldOne) {
    Prepare(kDamagedHead + kP1 + kDamagedSection);
    // The temporary file's name is taken by a folder, so the write fails.
    ASSERT_TRUE(core::MakeDirectories(m_template + "/word/.document.xml.new/x"));
    EXPECT_EQ(RebuildDocxFolder(m_engine, m_damaged, m_template), 0);
    // The old document survives the failed write, so the new one reaches word/document.xml only
    // through the temporary name.
    EXPECT_EQ(RebuiltDocument(), kTemplateDocument);
    EXPECT_EQ(m_engine.m_arrTags.size(), 2u);
}

TEST_F(Rebuild, MissingDamagedDocumentStillMovesThePartsAndEmptiesTheTokens) {
    Prepare(kDamagedHead + kP1 + kDamagedSection);
    ASSERT_TRUE(WriteTree(m_damaged, {{"word/styles.xml", "<D/>"}}));
    // The engine opened this file before it was removed.
    ASSERT_TRUE(core::RemoveFile(m_damaged + "/word/document.xml"));
    EXPECT_EQ(RebuildDocxFolder(m_engine, m_damaged, m_template), 1);
    // With the damaged document gone, the template's document is not rewritten, and still the
    // rebuild reports success.
    EXPECT_EQ(RebuiltDocument(), kTemplateDocument);
    std::string styles;
    EXPECT_TRUE(core::ReadWholeFile(m_template + "/word/styles.xml", styles));
    // The damaged folder's styles part is still moved into the template folder.
    EXPECT_EQ(styles, "<D/>");
    EXPECT_TRUE(m_engine.m_arrTags.empty());
}

namespace {

// A piece replaced by its text.
std::string Plain(const std::string& text) {
    // The replacement paragraph carries none of the piece's attributes, only one run with one
    // preserved text.
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}
// A tab and a break between two texts of that paragraph.
const std::string kTabBetween = "</w:t><w:tab/><w:t xml:space=\"preserve\">";
// Each separator closes the current text, adds the tab or break, and opens a new preserved text
// within the same run of Plain.
const std::string kBreakBetween = "</w:t><w:br/><w:t xml:space=\"preserve\">";

}  // namespace

TEST_F(Rebuild, PiecesThatAreNotWellFormedKeepOnlyTheirText) {
    struct Case {
        const char* what;
        std::string piece;
        std::string written;
    };
    const Case cases[] = {
        {"a tag cut in half", "<w:p w:rsidR=\"1\"><w:r><w:t>kept &amp; text</w:t></w:r><w:r><w: </w:p>",
         Plain("kept &amp; text")},
        {"an end tag whose start was lost", "<w:p w:rsidR=\"1\"><w:t>a</w:t></w:r></w:p>", Plain("a")},
        {"an undeclared prefix", "<w:p w:rsidR=\"1\"><w15:x/><w:r><w:t>b</w:t></w:r></w:p>", Plain("b")},
        // A run that is not well-formed itself is debris: none of its text.
        {"bytes that are no characters", "<w:p w:rsidR=\"1\"><w:r><w:t>c\x01" "d\xC3(</w:t></w:r><w:r><w:t>f</w:t></w:r></w:p>",
         Plain("f")},
        {"a bare ampersand and brackets", "<w:p w:rsidR=\"1\"><w:r><w:t>x & y <z></w:t></w:r><w:r><w:t>g</w:t></w:r></w:p>",
         Plain("g")},
        {"an unterminated comment", "<w:p w:rsidR=\"1\"><!-- <w:r><w:t>e</w:t></w:r></w:p>", Plain("e")},
        {"no text", "<w:p w:rsidR=\"1\"><w:r><w:br/></w:r><w:r></w:p>", ""},
        // What stands between two kept texts keeps them apart.
        {"tabs and breaks between texts",
         "<w:p w:rsidR=\"1\"><w:r><w:t>T1</w:t><w:tab/><w:t>judge</w:t></w:r><w:r><w:tab /></w:r><w:r><w:t>7909"
         "</w:t><w:br/><w:t>line</w:t></w:r><w:r><w:br w:type=\"page\"/></w:r><w:r><w:t>page</w:t><w:cr/>"
         "<w:t>end</w:t></w:r><w:r><w: </w:p>",
         Plain("T1" + kTabBetween + "judge" + kTabBetween + "7909" + kBreakBetween + "line" + kBreakBetween + "page" +
               kBreakBetween + "end")},
        {"gaps before the first text, after the last and around debris give nothing",
         "<w:p w:rsidR=\"1\"><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr><w:r><w:tab/>"
         "<w:br/><w:t>a</w:t><w:tab/></w:r><w:r><w:t>x & y</w:t></w:r><w:r><w:br/></w:r><w: </w:p>",
         Plain("a")},
        {"two tabs between texts of a table cell",
         "<w:tbl><w:tr><w:tc><w:p w:rsidR=\"1\"><w:r><w:t>c1</w:t><w:tab/><w:tab/><w:t>c2</w:t></w:r></w:p><w:bad>"
         "</w:tc></w:tr></w:tbl>",
         Plain("c1</w:t><w:tab/><w:tab/><w:t xml:space=\"preserve\">c2")},
        {"a table: one paragraph per paragraph of its cells",
         "<w:tbl><w:tr><w:tc><w:p w:rsidR=\"1\"><w:r><w:t>c1</w:t></w:r></w:p></w:tc><w:tc><w:p w:rsidR=\"2\"><w:r>"
         "<w:t>c2</w:t></w:r></w:p><w:p w:rsidR=\"3\"/><w:bad></w:tc></w:tr></w:tbl>",
         Plain("c1") + Plain("c2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string damaged = dir / "d";
        const std::string tmpl = dir / "t";
        // kP1 goes before each piece, so every case also shows that a good neighbour is still
        // copied.
        ASSERT_TRUE(WriteTree(damaged, {{"word/document.xml", kDamagedHead + kP1 + c.piece + kDamagedSection}}));
        ASSERT_TRUE(WriteTree(tmpl, {{"word/document.xml", kTemplateDocument}}));
        CDocxParser engine;
        ASSERT_EQ(engine.OpenDocumentXml(damaged + "/word/document.xml"), 1);
        engine.ScanTags();
        engine.PruneTableTags();
        EXPECT_EQ(RebuildDocxFolder(engine, damaged, tmpl), 1);
        std::string text;
        ASSERT_TRUE(core::ReadWholeFile(tmpl + "/word/document.xml", text));
        EXPECT_EQ(text, Rebuilt(Copied(kP1) + c.written));
    }
}

TEST_F(Rebuild, PieceWhoseCheckOutgrowsTheBudgetKeepsOnlyItsText) {
    // Its start tag carries 200,000 attributes: within a budget of 4 MiB
    // its check cannot have the memory it needs, so it is written as a
    // piece that could not be checked; the pieces around it are copied.
    std::string large = "<w:p w:rsidR=\"1\"";
    // The attributes total 2,288,890 bytes: 1,088,890 digits plus six fixed bytes for each of the
    // 200,000. That is over half of the 4,194,304-byte budget.
    for (int i = 0; i < 200000; ++i) large += " n" + std::to_string(i) + "=\"1\"";
    large += "><w:r><w:t>many</w:t></w:r></w:p>";
    // The override is static, and it is in force only while Prepare opens and scans. It is cleared
    // before the rebuild so that later tests do not inherit it.
    CDocxParser::SetMemoryBudgetOverride(std::size_t(4) << 20);
    Prepare(kDamagedHead + kP1 + large + kP2 + kDamagedSection);
    CDocxParser::SetMemoryBudgetOverride(0);
    EXPECT_EQ(RebuildDocxFolder(m_engine, m_damaged, m_template), 1);
    // A piece that outgrows its check does not mark the engine itself as over budget.
    EXPECT_FALSE(m_engine.MemoryBudgetExceeded());
    // The large piece becomes its text alone, while kP1 and kP2 on either side are copied as
    // usual.
    EXPECT_EQ(RebuiltDocument(), Rebuilt(Copied(kP1) + Plain("many") + Copied(kP2)));
}

TEST(BodyPieces, WritingEndsWhenTheWriterWantsNoMore) {
    // More pieces than one batch, so that helpers judge ahead of the writer.
    std::string body;
    for (int i = 0; i < 10000; ++i) body += kP1;
    TempDir dir;
    ASSERT_TRUE(WriteTree(dir.path(), {{"document.xml", kDamagedHead + body + kDamagedSection}}));
    parsertest::RunningFlag running;
    CDocxParser engine;
    ASSERT_EQ(engine.OpenDocumentXml(dir / "document.xml"), 1);
    engine.ScanTags();
    engine.PruneTableTags();
    std::vector<BodyPiece> pieces = PlanBodyPieces(engine);
    // Each kP1 keeps one start and one end token after pruning, so each copy gives exactly one
    // piece.
    ASSERT_EQ(pieces.size(), 10000u);
    MemoryAllowance allowance(std::size_t(64) << 20);
    int written = 0;
    JudgeAndWriteBodyPieces(pieces, engine.m_arrTags, engine.DocumentBytes(), {}, PackageTargets{}, allowance, true,
                            [&](const BodyPiece&) { return ++written < 3000; });
    // Exactly 3000 calls show that the writer is not called again after it refuses, even though
    // pieces were judged ahead of it.
    EXPECT_EQ(written, 3000);
    // The bytes that the planned pieces account for are handed back to the engine once writing is
    // done.
    engine.GiveBackBytes(PiecesBytes(pieces));
}

TEST_F(Rebuild, ReferencesToWhatThePackageLacksAreTakenOut) {
    const std::string rels =
        "<Relationships xmlns=\"urn:rels\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"media/image1.png\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
        "Target=\"https://example.org/\" TargetMode=\"External\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes\" "
        "Target=\"footnotes.xml\"/></Relationships>";
    const std::string drawing = "<w:drawing><a:blip xmlns:a=\"urn:a\" r:embed=\"rId1\"/></w:drawing>";
    const std::string lostDrawing = "<w:drawing><wp:inline xmlns:wp=\"urn:wp\"><a:blip xmlns:a=\"urn:a\" r:embed=\"rId9\"/>"
                                    "</wp:inline></w:drawing>";
    const std::string piece = "<w:p w:rsidR=\"1\"><w:r>" + drawing + lostDrawing +
                              "<w:t>pic</w:t><w:footnoteReference w:id=\"1\"/><w:endnoteReference w:id=\"1\"/></w:r>"
                              "<w:hyperlink r:id=\"rId2\"><w:r><w:t>kept</w:t></w:r></w:hyperlink>"
                              "<w:hyperlink r:id=\"rId7\" w:history=\"1\"><w:r><w:t>unlinked</w:t></w:r></w:hyperlink>"
                              "<w:r><w:pict><v:shape xmlns:v=\"urn:v\"><v:imagedata r:id=\"rId8\"/></v:shape></w:pict></w:r>"
                              "</w:p>";
    // The footnotes part is lost, so its relationship goes too.
    ASSERT_TRUE(WriteTree(m_damaged, {{"word/_rels/document.xml.rels", rels}, {"word/media/image1.png", "png"}}));
    Prepare(kDamagedHead + piece + kDamagedSection);
    EXPECT_EQ(RebuildDocxFolder(m_engine, m_damaged, m_template), 1);
    // Kept: the drawing whose rId1 target exists and the external hyperlink rId2. Removed: the
    // drawing with rId9, which has no relationship; both note references; and the pict with rId8,
    // which leaves an empty run. The hyperlink with the unknown rId7 is unwrapped and keeps its
    // run.
    EXPECT_EQ(RebuiltDocument(),
              Rebuilt("<w:p w:rsidR=\"1\"><w:r>" + drawing + "<w:t>pic</w:t></w:r>"
                      "<w:hyperlink r:id=\"rId2\"><w:r><w:t>kept</w:t></w:r></w:hyperlink>"
                      "<w:r><w:t>unlinked</w:t></w:r><w:r></w:r> </w:p>"));
}

TEST(RebuildParts, OnlyWholePartsReplaceTheTemplatesAndNamesMatchInAnyCase) {
    TempDir dir;
    const std::string damaged = dir / "d";
    const std::string tmpl = dir / "t";
    const std::string types = "<Types xmlns=\"urn:ct\"><Override PartName=\"/word/document.xml\" ContentType=\"d\"/>"
                              "<Override PartName=\"/word/footnotes.xml\" ContentType=\"f\"/>"
                              "<Override PartName=\"/Word/Styles.xml\" ContentType=\"s\"/></Types>";
    ASSERT_TRUE(WriteTree(damaged, {
                                       {"Word/Document.xml", kDamagedHead + kP1 + kDamagedSection},
                                       {"[Content_Types].xml", types},
                                       {"Word/styles.xml", "<w:styles><w:style"},  // cut
                                       {"word/Settings.xml", "<settings>damaged</settings>"},
                                       {"DocProps/core.xml", ""},  // empty
                                       {"DocProps/app.xml", "<app>damaged</app>"},
                                       {"word/theme/theme1.xml", "<theme>"},  // cut; the template has one
                                       {"word/media/image1.png", ""},         // empty; the template has none
                                       {"word/media/image2.png", "png"},
                                   }));
    ASSERT_TRUE(WriteTree(tmpl, {
                                    {"word/document.xml", kTemplateDocument},
                                    {"[Content_Types].xml", "<Types/>"},
                                    {"word/styles.xml", "<styles>template</styles>"},
                                    {"word/settings.xml", "<settings>template</settings>"},
                                    {"docProps/core.xml", "<core>template</core>"},
                                    {"word/theme/theme1.xml", "<theme>template</theme>"},
                                }));
    parsertest::RunningFlag running;
    CDocxParser engine;
    ASSERT_EQ(engine.OpenDocumentXml(DocumentPartPath(damaged)), 1);
    // The part is found although its folder and file names differ in case from
    // "word/document.xml".
    EXPECT_EQ(DocumentPartPath(damaged), damaged + "/Word/Document.xml");
    engine.ScanTags();
    engine.PruneTableTags();
    EXPECT_EQ(RebuildDocxFolder(engine, damaged, tmpl), 1);
    // The template folder ends up holding exactly these eight files. Moved parts take the
    // template's lower-case names, the empty image1 is dropped, and the "/Word/Styles.xml"
    // override stays even though the template's styles part is the one kept.
    const FileTree expected = {
        {"word/document.xml", Rebuilt(Copied(kP1))},
        // Whole: the content types (less the override of a part that is not there) ...
        {"[Content_Types].xml", "<Types xmlns=\"urn:ct\"><Override PartName=\"/word/document.xml\" ContentType=\"d\"/>"
                                "<Override PartName=\"/Word/Styles.xml\" ContentType=\"s\"/></Types>"},
        {"word/settings.xml", "<settings>damaged</settings>"},
        // ... and of the folders the whole files, the template's where the damaged ones are not.
        {"docProps/app.xml", "<app>damaged</app>"},
        {"docProps/core.xml", "<core>template</core>"},
        {"word/theme/theme1.xml", "<theme>template</theme>"},
        {"word/media/image2.png", "png"},
        // Not whole: the template's stays.
        {"word/styles.xml", "<styles>template</styles>"},
    };
    EXPECT_EQ(ReadTree(tmpl), expected);
}
