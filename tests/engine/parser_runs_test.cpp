// Run extraction: properties, separators, numbering, alignment, text rules.
#include <gtest/gtest.h>

#include "engine/document/HtmlPreviewWriter.h"
#include "parser_test_util.h"
#include "parser_xml.h"

using namespace parsertest;

namespace {

// One field of a record as text.
std::string Field(const RunRecord& r, const std::string& name) {
    // Every field, separators included, is read through Props(). As the expected values below
    // show, separator records hold "###" in their strings and 9999 as their size.
    const RunProps& p = r.Props();
    if (name == "text") return r.m_strText;
    if (name == "font") return p.m_strFont;
    if (name == "color") return p.m_strColor;
    if (name == "theme") return p.m_strThemeColor + "/" + p.m_strThemeShade;
    if (name == "size") return std::to_string(p.m_nSize);
    if (name == "highlight") return p.m_strHighlight;
    // Value and flag are joined, so "none/0" shows a value that is kept while the underline is
    // off.
    if (name == "underline") return p.m_strUnderline + "/" + std::to_string(p.m_bUnderlined);
    if (name == "lang") return p.m_strLanguage;
    // Two digits, bold then italic: "10" means bold only.
    if (name == "bi") return std::to_string(p.m_bBold) + std::to_string(p.m_bItalic);
    if (name == "numbered") return std::to_string(p.m_bNumbered);
    if (name == "align") return p.m_strAlign;
    if (name == "paraEnd") return std::to_string(r.m_bParaEnd);
    if (name == "first") return std::to_string(r.m_bParaStart);
    // Table flag, row and cell, giving "0:0:0" outside tables; rows and cells count from 1.
    if (name == "where") return std::to_string(r.m_bInTable) + ":" + std::to_string(r.m_nRow) + ":" + std::to_string(r.m_nCell);
    // An unknown name fails the test instead of quietly matching an empty expected string.
    ADD_FAILURE() << "unknown field " << name;
    return {};
}

// The field of every record, joined by "|".
std::string Fields(const std::vector<RunRecord>& runs, const std::string& name) {
    std::string out;
    // No bar goes before the first record, so an empty list gives an empty string.
    for (std::size_t i = 0; i < runs.size(); ++i) out += (i ? "|" : "") + Field(runs[i], name);
    return out;
}

// A failed open is recorded but extraction still runs, so the case's own comparison shows what
// came out.
std::vector<RunRecord> Extract(const std::string& xml) {
    OpenedEngine fx(xml);
    EXPECT_TRUE(fx.opened);
    fx.ExtractAll();
    return fx.engine.m_arrRuns;
}

struct RunCase {
    const char* name;
    std::string xml;
    const char* field;
    std::string expected;
};

// The space before <w:lang is needed: the language-needs-a-space case shows that without it the
// language reads as Default. The size of 23 half-points halves to 11, dropping the odd half.
const std::string kAllProps =
    "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:b/><w:i/>"
    "<w:color w:val=\"FF0000\" w:themeColor=\"accent1\" w:themeShade=\"BF\"/><w:sz w:val=\"23\"/>"
    "<w:highlight w:val=\"yellow\"/><w:u w:val=\"single\"/> <w:lang w:val=\"en-US\"/>";
const std::string kHello = Doc(P(R("Hello")));
const std::string kStyled = Doc(P(R("a", kAllProps)));
// Run b has no block at all and gets empty strings and size 0. Run c has a block holding only a
// colour, so its font reads Default while its size is still 0.
const std::string kInherit = Doc(P(R("a", kAllProps) + R("b")) + P(R("c", "<w:color w:val=\"00FF00\"/>")));
// Only the first paragraph names a numbering id. The third paragraph's empty numPr is not
// numbering, so the flag reads 1, then 0 for every other record.
const std::string kNumbered =
    Doc(P(R("one"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>") + P(R("two")) +
        P(R("three"), "<w:numPr></w:numPr>"));

// Outside tables, each paragraph adds one separator record after its runs, which is why so many
// expected lists end in "###" or 9999.
TEST(ParserRuns, PropertiesAndSeparatorsTable) {
    const RunCase cases[] = {
        {"plain text", kHello, "text", "Hello|###"},
        {"no block yet: empty strings", kHello, "font", "|###"},
        {"no block yet: size 0", kHello, "size", "0|9999"},
        {"no alignment", kHello, "align", "NULL|###"},
        {"outside tables", kHello, "where", "0:0:0|0:0:0"},
        {"separator flags", kHello, "paraEnd", "0|1"},
        {"font", kStyled, "font", "Arial|###"},
        {"colour", kStyled, "color", "FF0000|###"},
        {"theme colour and shade", kStyled, "theme", "accent1/BF|###/###"},
        {"size halved", kStyled, "size", "11|9999"},
        {"highlight", kStyled, "highlight", "yellow|###"},
        {"underline", kStyled, "underline", "single/1|###/0"},
        {"language", kStyled, "lang", "en-US|###"},
        {"bold and italic", kStyled, "bi", "11|00"},
        // A run's formatting is its own block's: a run without one has none.
        {"size is the run's own", kInherit, "size", "11|0|9999|0|9999"},
        {"missing colour is NULL", kInherit, "color", "FF0000||###|00FF00|###"},
        {"missing font is Default", kInherit, "font", "Arial||###|Default|###"},
        {"plain after bold", Doc(P(R("a", "<w:b/>") + R("b") + R("c", "<w:i/>") + R("d"))), "bi", "10|00|01|00|00"},
        {"the paragraph mark formats no run", Doc(P(R("a"), "<w:rPr><w:b/><w:sz w:val=\"40\"/></w:rPr>")), "bi",
         "00|00"},
        {"the paragraph mark's size neither", Doc(P(R("a"), "<w:rPr><w:sz w:val=\"40\"/></w:rPr>")), "size", "0|9999"},
        {"nothing carries into the next paragraph", Doc(P(R("a", "<w:i/>")) + P(R("b"))), "bi", "01|00|00|00"},
        {"nor into a table", Doc(P(R("a", "<w:b/>")) + Table(Row(Cell(P(R("b")))))), "bi", "10|00|00"},
        {"a text without its run start after the paragraph mark",
         Doc("<w:p><w:pPr><w:rPr><w:b/></w:rPr></w:pPr><w:t>x</w:t></w:p>"), "bi", "00|00"},
        {"a text after its run's end", Doc(P(R("a", "<w:b/>") + "<w:t>b</w:t>")), "bi", "10|00|00"},
        {"first run of each paragraph",
         Doc(P(R("a") + R("b")) + Table(Row(Cell(P(R("c") + R("d")) + P(R("e"))))) + P("") + P(R("f"))), "first",
         "1|0|0|1|0|1|0|1|0"},
        {"language needs a space before", Doc(P(R("a", "<w:b/><w:lang w:val=\"de\"/>"))), "lang", "Default|###"},
        {"underline none", Doc(P(R("a", "<w:u w:val=\"none\"/>"))), "underline", "none/0|###/0"},
        {"bold and italic however written", Doc(P(R("a", "<w:b w:val=\"1\"/><w:i />"))), "bi", "11|00"},
        {"size saturates", Doc(P(R("a", "<w:sz w:val=\"99999999999\"/>"))), "size", "1073741823|9999"},
        {"size without digits", Doc(P(R("a", "<w:sz w:val=\"x\"/>"))), "size", "0|9999"},
        {"alignment", Doc(P(R("a") + R("b"), "<w:jc w:val=\"center\"/>") + P(R("c"))), "align",
         "center|center|###|NULL|###"},
        {"numbering", kNumbered, "numbered", "1|0|0|0|0|0"},
        {"preserved leading space", Doc(P("<w:r><w:t xml:space=\"preserve\"> Hello</w:t></w:r>")), "text",
         " Hello|###"},
        {"xml:space= in plain text drops 21 bytes", Doc(P(R("0123456789xml:space=0123456789"))), "text",
         "123456789|###"},
        {"entities and UTF-8 stay", Doc(P(R("a&amp;b \xC3\xA9"))), "text", "a&amp;b \xC3\xA9|###"},
        // A zero byte is no character of XML: a run holding one is debris.
        {"a zero byte: the run gives no text", Doc(P(R(std::string("ab\0cd", 5)))), "text", "###"},
        {"empty text element", Doc(P("<w:r><w:t></w:t></w:r>")), "text", "###"},
        {"empty preserved text", Doc(P("<w:r><w:t xml:space=\"preserve\"></w:t></w:r>")), "text", "|###"},
        {"widened paragraph starts", Doc("<w:p>" + R("a") + "</w:p><w:p w14:paraId=\"1\">" + R("b") + "</w:p>"),
         "text", "a|###|b|###"},
        {"self-closing and empty paragraphs", Doc("<w:p/><w:p></w:p>" + P(R("a"))), "text", "###|###|a|###"},
        // Outside the run: inside it they would make the run debris.
        {"unmatched end tags are ignored",
         Doc("<w:p w:rsidR=\"1\"></w:rPr></w:t><w:r><w:t>x</w:t></w:r></w:p>"), "font", "|###"},
        {"unmatched text end gives no run",
         Doc("<w:p w:rsidR=\"1\"></w:t><w:r><w:t>x</w:t></w:r></w:p>"), "text", "x|###"},
        {"tracked change: the earlier formatting is not the run's",
         Doc(P(R("a", "<w:b/><w:rPrChange w:id=\"1\"><w:rPr><w:i/></w:rPr></w:rPrChange>") + R("b", "<w:i/>"))),
         "bi", "10|01|00"},
        {"paragraph start without end before a table",
         Doc("<w:p w:rsidR=\"1\"><w:r><w:t>lost" + Table(Row(Cell(P(R("t"))))) + P(R("after"))), "text",
         "###|t|after|###"},
    };
    // Worked numbers from the cases: 99999999999 saturates and halves to 1073741823, which is
    // 2147483647 / 2. The plain text holding xml:space= keeps 9 of its 30 bytes. In the first-run
    // case, the empty paragraph adds only a separator, marked 0.
    for (const RunCase& c : cases) EXPECT_EQ(Fields(Extract(c.xml), c.field), c.expected) << c.name;
}

// Bold and italic are on/off properties of the run's own block, read however
// a producer writes them; the underline's value is read with white space
// before "/>" too.
TEST(ParserRuns, OnOffPropertiesHoweverWrittenTable) {
    // The entries vary spacing, quoting and values, and include look-alike names such as w:bCs
    // that must not read as w:b.
    const struct {
        const char* rPr;
        const char* bi;  // bold, italic
    } cases[] = {
        {"<w:b/><w:i/>", "11"},
        {"<w:b /><w:i />", "11"},
        {"<w:b\n/><w:i\t/>", "11"},
        {"<w:b></w:b><w:i></w:i>", "11"},
        {"<w:b w:val=\"1\"/><w:i w:val=\"1\"/>", "11"},
        {"<w:b w:val=\"true\"/><w:i w:val=\"on\" />", "11"},
        {"<w:b w:val='on'/><w:i w:val = 'true'/>", "11"},
        {"<w:b w:val=\"0\"/><w:i w:val=\"0\"/>", "00"},
        {"<w:b w:val=\"false\"/><w:i w:val=\"off\"/>", "00"},
        {"<w:b w:val=\"off\"/><w:i w:val=\"false\" />", "00"},
        {"<w:b w:val=\"maybe\"/><w:i w:val=\"\"/>", "00"},
        // Other elements whose names begin alike.
        {"<w:bCs/><w:iCs/><w:bdr w:val=\"single\"/>", "00"},
        {"<w:bCs/><w:b/><w:iCs w:val=\"1\"/>", "10"},
        // Only the first of each counts, as for every property.
        {"<w:b w:val=\"0\"/><w:b/>", "00"},
        // The earlier formatting of a tracked change is not the run's.
        {"<w:rPrChange w:id=\"1\"><w:rPr><w:b /><w:i /></w:rPr></w:rPrChange>", "00"},
    };
    // Each run is alone in its paragraph, so the separator's "00" follows its digits.
    for (const auto& c : cases)
        EXPECT_EQ(Fields(Extract(Doc(P(R("a", c.rPr)))), "bi"), std::string(c.bi) + "|00") << c.rPr;
    EXPECT_EQ(Fields(Extract(Doc(P(R("a", "<w:u w:val=\"single\" />")))), "underline"), "single/1|###/0");
}

TEST(ParserRuns, RunsOfOneFormattingShareOneSnapshot) {
    // a, b and d share bold formatting; c and e have no block.
    const auto runs = Extract(Doc(P(R("a", "<w:b/>") + R("b", "<w:b/>") + R("c")) + P(R("d", "<w:b/>") + R("e"))));
    ASSERT_EQ(Fields(runs, "text"), "a|b|c|###|d|e|###");
    EXPECT_EQ(runs[0].m_pProps, runs[1].m_pProps);
    // Sharing crosses paragraphs: d reuses a's snapshot, and the block-less c and e share another
    // snapshot.
    EXPECT_EQ(runs[0].m_pProps, runs[4].m_pProps);
    EXPECT_EQ(runs[2].m_pProps, runs[5].m_pProps);
    EXPECT_NE(runs[0].m_pProps, runs[2].m_pProps);
}

// After the range and position 0, the messages are k * 100 / 6 in integer division for k from 1 to
// 3: 16, 33 and 50, one per start. Unlike the writer, extraction sends no closing 100 here.
TEST(ParserRuns, ProgressCountsParagraphAndTableStarts) {
    // Tokens: ParaStart ParaEnd TableStart TableEnd ParaStart ParaEnd.
    OpenedEngine fx(Doc(P(R("a")) + Table(Row(Cell(P(R("b"))))) + P(R("c"))));
    fx.engine.ScanTags();
    fx.engine.PruneTableTags();
    ASSERT_EQ(fx.engine.m_arrTags.size(), 6u);
    // Clears the messages from the scan and the pruning, so only extraction's messages are
    // compared.
    fx.progress.messages.clear();
    fx.engine.ExtractRuns();
    EXPECT_EQ(fx.progress.messages, (std::vector<Message>{Range(0, 100), Pos(0), Pos(16), Pos(33), Pos(50)}));
}

TEST(ParserRuns, StopDuringAParagraphKeepsItsSeparator) {
    // Three paragraphs give six tokens, so Pos(33), which is 2 * 100 / 6, arrives with the second
    // paragraph's start.
    OpenedEngine fx(Doc(P(R("a")) + P(R("b") + R("c")) + P(R("d"))));
    fx.engine.ScanTags();
    fx.engine.PruneTableTags();
    fx.progress.onMessage = [&](const Message& m) {
        if (m == Pos(33)) fx.running.Stop();  // sent before the second paragraph is parsed
    };
    fx.engine.ExtractRuns();
    // The stopped paragraph keeps its separator but none of its runs, and the third paragraph is
    // never read.
    EXPECT_EQ(Fields(fx.engine.m_arrRuns, "text"), "a|###|###");
}

TEST(ParserRuns, ReleaseBuffersEmptiesTheLists) {
    OpenedEngine fx(kHello);
    fx.engine.ReleaseBuffers();  // a fresh engine: nothing to do
    fx.ExtractAll();
    // Makes sure there is something to release, so the emptiness checks that follow mean
    // something.
    ASSERT_FALSE(fx.engine.m_arrRuns.empty());
    fx.engine.ReleaseBuffers();
    EXPECT_TRUE(fx.engine.m_arrTags.empty());
    EXPECT_TRUE(fx.engine.m_arrRuns.empty());
}

// Table walk.
const std::string kTwoByTwo = Table(Row(Cell(P(R("a"))) + Cell(P(R("b")))) + Row(Cell(P(R("c"))) + Cell(P(R("d")))));

// The nested table's records all carry the outer cell's place, 1:1:1, while the texts keep
// document order. A lost end tag on the last cell loses that cell's text, and table cells never
// carry numbering.
TEST(ParserTables, WalkTable) {
    const RunCase cases[] = {
        {"two by two", Doc(kTwoByTwo + P(R("e")) + kTwoByTwo), "where",
         "1:1:1|1:1:2|1:2:1|1:2:2|0:0:0|0:0:0|1:1:1|1:1:2|1:2:1|1:2:2"},
        {"widened rows and cell paragraphs",
         Doc(Table("<w:tr>" + Cell("<w:p>" + R("a") + "</w:p>") + "</w:tr><w:tr w14:paraId=\"2\">" +
                   Cell("<w:p/>" + P(R("b"))) + "</w:tr>")),
         "where", "1:1:1|1:2:1"},
        {"cell with three runs", Doc(Table(Row(Cell(P(R("a") + R("b")) + P(R("c")))))), "text", "a|b|c"},
        {"last cell's end tag lost", Doc(Table(Row(Cell(P(R("a"))) + "<w:tc>" + P(R("b"))))), "text", "a"},
        {"nested table stays in its cell",
         Doc(Table(Row(Cell(P(R("a")) + kTwoByTwo + P(R("b"))) + Cell(P(R("c")))) + Row(Cell(P(R("f"))))) +
             P(R("g"))),
         "where", "1:1:1|1:1:1|1:1:1|1:1:1|1:1:1|1:1:1|1:1:2|1:2:1|0:0:0|0:0:0"},
        {"nested table texts in document order",
         Doc(Table(Row(Cell(P(R("a")) + kTwoByTwo + P(R("b"))) + Cell(P(R("c")))) + Row(Cell(P(R("f"))))) +
             P(R("g"))),
         "text", "a|a|b|c|d|b|c|f|g|###"},
        {"table cells are never numbered",
         Doc(Table(Row(Cell(P(R("a"), "<w:numPr><w:numId w:val=\"1\"/></w:numPr>"))))), "numbered", "0"},
    };
    for (const RunCase& c : cases) EXPECT_EQ(Fields(Extract(c.xml), c.field), c.expected) << c.name;
}

}  // namespace

namespace {

// Every prefix of a document (a part cut anywhere) goes through the scan,
// the pruning, the extraction and the HTML writer without reading outside
// the part, and yields only texts that the part holds.
TEST(ParserRuns, PartsCutAtEveryLength) {
    // Built so that cuts fall inside each construct the extractor handles: numbering, alignment, a
    // nested table, an empty paragraph and a tracked change.
    const std::string full =
        Doc(P(R("first", "<w:b/><w:sz w:val=\"24\"/>") + R(" run"), "<w:numPr><w:numId w:val=\"1\"/></w:numPr><w:jc w:val=\"center\"/>") +
            Table(Row(Cell(P(R("a")) + kTwoByTwo) + Cell("<w:p/>" + P(R("b")))) + Row(Cell(P(R("c"))))) +
            "<w:p>" + R("last", "<w:i/><w:rPrChange><w:rPr><w:b/></w:rPr></w:rPrChange>") + "</w:p>");
    // One directory serves every length, and each length writes to the same output.html.
    testsupport::TempDir dir;
    // Lengths run from 0 up to the full size inclusive, so both the empty part and the whole
    // document are among the cuts.
    for (std::size_t length = 0; length <= full.size(); ++length) {
        const std::string part = full.substr(0, length);
        OpenedEngine fx(part);
        ASSERT_TRUE(fx.opened);
        fx.ExtractAll();
        for (const RunRecord& run : fx.engine.m_arrRuns) {
            // Separators are skipped because their "###" is not text of the part.
            if (!run.m_bParaEnd) {
                // Every text must be a substring of the part; an empty text always passes.
                ASSERT_NE(part.find(run.m_strText), std::string::npos) << length;
            }
        }
        // The writer must succeed on whatever records each cut leaves.
        ASSERT_EQ(WriteHtmlPreview(fx.engine, dir / "output.html"), 1) << length;
    }
}

}  // namespace

namespace {

// The texts of the runs that are no separators, joined by "|", with the
// table cells marked as "[text]".
std::string Texts(const std::vector<RunRecord>& runs) {
    std::string out;
    for (const RunRecord& r : runs) {
        if (r.m_bParaEnd) continue;
        // Cell texts are bracketed, so a case shows whether its table was still recognised. In the
        // garbled and cut-off cases, "a" comes out unbracketed.
        out += (out.empty() ? "" : "|") + (r.m_bInTable ? "[" + r.m_strText + "]" : r.m_strText);
    }
    return out;
}

// A table whose end tag was damaged, or an empty table, costs only itself:
// the paragraphs and tables after it are still extracted.
TEST(ParserRuns, DamagedOrEmptyTablesLoseNothingAfterThem) {
    const std::string tableA = Table(Row(Cell(P(R("a")))));
    const std::string tableB = Table(Row(Cell(P(R("b")))));
    std::string garbled = tableA;
    // Swaps the last end tag for one of the same length, 8 bytes, so only the tag name is damaged.
    garbled.replace(garbled.rfind("</w:tbl>"), 8, "</w:tbX>");
    const struct {
        const char* name;
        std::string body;
        std::string texts;
    } cases[] = {
        {"table end garbled", P(R("1")) + garbled + P(R("2")) + tableB + P(R("3")) + P(R("4")) + tableB + P(R("5")),
         "1|a|2|[b]|3|4|[b]|5"},
        {"table end cut off", P(R("1")) + tableA.substr(0, tableA.size() - 3) + P(R("2")) + tableB + P(R("3")),
         "1|a|2|[b]|3"},
        {"outer table end garbled", P(R("1")) + garbled.substr(0, garbled.size() - 8) + tableB + "</w:tbX>" + P(R("2")),
         "1|a|[b]|2"},
        {"empty table", P(R("1")) + "<w:tbl/>" + P(R("2")) + tableB + P(R("3")), "1|2|[b]|3"},
        {"empty table with a space", P(R("1")) + "<w:tbl />" + P(R("2")) + tableB + P(R("3")), "1|2|[b]|3"},
        {"empty table with attributes", P(R("1")) + "<w:tbl w:x=\"/>\" />" + P(R("2")), "1|2"},
        {"empty table in a cell", Table(Row(Cell(P(R("a")) + "<w:tbl />")) + Row(Cell(P(R("b"))))) + P(R("3")),
         "[a]|[b]|3"},
    };
    // Each body becomes a document through Doc and goes through the full extraction; only texts
    // that are not separators are compared.
    for (const auto& c : cases) EXPECT_EQ(Texts(Extract(Doc(c.body))), c.texts) << c.name;
}

}  // namespace
