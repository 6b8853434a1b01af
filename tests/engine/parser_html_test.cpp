// The HTML preview writer: exact page bytes, progress, Stop and failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/document/HtmlPreviewWriter.h"
#include "parser_test_util.h"
#include "parser_xml.h"
#include "platform/core/Paths.h"

using namespace parsertest;

namespace {

// The writer's page starts and ends with exactly these bytes, including the capital H and the
// space before the closing html tag. Each case therefore compares the whole file as kHead, the
// expected body, then kTail.
const std::string kHead = "<Html><head><meta charset=\"utf-8\"></head><body>";
const std::string kTail = "</body> </html>";

// Formatting that writes no style: absent font, colour, highlight and size.
RunProps Plain() {
    RunProps p;
    // With "NULL" strings and the separator size, the writer emits a bare <span>, as the
    // one-paragraph case shows. Any style seen in a case therefore comes from the field that case
    // changes.
    p.m_strFont = p.m_strColor = p.m_strHighlight = p.m_strAlign = "NULL";
    p.m_nSize = RUN_SEPARATOR_SIZE;
    return p;
}

RunRecord Text(const std::string& text, const RunProps& props = Plain()) {
    RunRecord r;
    // Each call makes a new snapshot, so records built here never share one, unlike records from
    // extraction.
    r.m_pProps = std::make_shared<const RunProps>(props);
    r.m_strText = text;
    return r;
}

// A paragraph-end record. Each one except the last writes a closing </p>, and the next text record
// opens a fresh <p>, as the two-paragraph case shows.
RunRecord Sep() { return MakeSeparatorRecord(0, 0); }

// The first run of its paragraph.
RunRecord First(RunRecord r) {
    // Marks a record as its paragraph's first run. Inside a cell, where no separator stands
    // between paragraphs, this flag is what opens a new <p>, as the cell-paragraph case shows.
    r.m_bParaStart = true;
    return r;
}

// Rows and cells count from 1 here. A record with a new row number makes the writer close the row
// and open another, and a record outside any table closes the table.
RunRecord InCell(const std::string& text, int row, int cell) {
    RunRecord r = Text(text);
    r.m_bInTable = true;
    r.m_nRow = row;
    r.m_nCell = cell;
    return r;
}

// result starts at -1 so that it differs from both the success value 1 and the failure value 0
// that the cases expect.
struct Page {
    int result = -1;
    std::string bytes;
    std::vector<Message> progress;
};

// Puts the records straight into the engine, so the writer is tested without any parsing. The
// optional callback sees each progress message together with the running flag, which lets a case
// call Stop at a chosen position.
Page Write(const std::vector<RunRecord>& runs, std::function<void(const Message&, RunningFlag&)> onMessage = {}) {
    testsupport::TempDir dir;
    RunningFlag running;
    ProgressRecorder recorder;
    if (onMessage) recorder.onMessage = [&](const Message& m) { onMessage(m, running); };
    CDocxParser engine;
    engine.m_hNotifyWnd = recorder.GetSafeHwnd();
    engine.m_arrRuns = runs;
    Page page;
    // The page is read back from the file, so the comparison covers the bytes actually written.
    page.result = WriteHtmlPreview(engine, dir / "output.html");
    platform::core::ReadWholeFile(dir / "output.html", page.bytes);
    page.progress = recorder.messages;
    return page;
}

struct HtmlCase {
    const char* name;
    std::vector<RunRecord> runs;
    std::string body;  // between the head and the tail
};

// Sets every property at once, so the every-style case fixes the order of the output: alignment on
// the <p>, then the numbering mark "->\t", then font, colour, size in points, weight and style in
// one span, then highlight as an inner span and underline as <u>.
RunProps Styled() {
    RunProps p;
    p.m_strFont = "Arial";
    p.m_strColor = "FF0000";
    p.m_nSize = 11;
    p.m_bBold = p.m_bItalic = p.m_bUnderlined = p.m_bNumbered = true;
    p.m_strHighlight = "yellow";
    p.m_strAlign = "center";
    return p;
}

// A captureless lambda converts to this function pointer, so a case can change one field of
// Plain() inline.
RunProps With(void (*change)(RunProps&)) {
    RunProps p = Plain();
    change(p);
    return p;
}

const std::string kTable2x2 =
    "<table border=1><tr><td><p><span>a</span></p></td><td><p><span>b</span></p></td></tr>"
    "<tr><td><p><span>c</span></p></td><td><p><span>d</span></p></td></tr></table>";

// The list-ending-inside-a-table case shows that the writer itself closes the open cell, row and
// table before the tail.
TEST(ParserHtml, PageBytesTable) {
    const HtmlCase cases[] = {
        {"empty list", {}, ""},
        {"one paragraph: last record gets no close", {Text("Hello"), Sep()}, "<p><span>Hello</span>"},
        {"two paragraphs", {Text("a"), Sep(), Text("b"), Sep()}, "<p><span>a</span></p><p><span>b</span>"},
        {"runs of one paragraph share its element", {First(Text("a")), Text("b"), Sep()},
         "<p><span>a</span><span>b</span>"},
        {"paragraph without runs", {Sep(), Sep(), Sep()}, "</p></p>"},
        {"every style", {Text("Hi", Styled()), Text("!", Styled())},
         "<p style=\"text-align:center;\">->\t"
         "<span style=\"font-family:Arial;color:#FF0000;font-size:11pt;font-weight:Bold;font-style:Italic;\">"
         "<span style=\"background-color:yellow;\"><u>Hi</u></span></span>"
         "<span style=\"font-family:Arial;color:#FF0000;font-size:11pt;font-weight:Bold;font-style:Italic;\">"
         "<span style=\"background-color:yellow;\"><u>!</u></span></span>"},
        // An unknown size (0) leaves the size to the page.
        {"empty values are absent", {Text("x", RunProps())}, "<p><span>x</span>"},
        {"separator text values are absent", {Text("x", With([](RunProps& p) { p.m_strFont = "###"; }))},
         "<p><span>x</span>"},
        {"only exact center centres",
         {Text("a", With([](RunProps& p) { p.m_strAlign = "Center"; })), Sep(),
          Text("b", With([](RunProps& p) { p.m_strAlign = "both"; }))},
         "<p><span>a</span></p><p><span>b</span>"},
        {"a run of text ### writes nothing", {Text("###"), Text("z")}, "<p><span>z</span>"},
        {"#### pair", {Text("####"), Text("####"), Sep()}, "<p><span>####</span><p>&nbsp;</p><span>####</span>"},
        {"table then a record",
         {InCell("a", 1, 1), InCell("b", 1, 2), InCell("c", 2, 1), InCell("d", 2, 2), Text("e"), Sep()},
         kTable2x2 + "<p><span>e</span>"},
        {"cell paragraphs start at their first runs",
         {First(InCell("a", 1, 1)), InCell("b", 1, 1), First(InCell("c", 1, 1))},
         "<table border=1><tr><td><p><span>a</span><span>b</span></p><p><span>c</span></p></td></tr></table>"},
        {"list ending inside a table", {Text("x"), Sep(), InCell("a", 1, 1)},
         "<p><span>x</span></p><table border=1><tr><td><p><span>a</span></p></td></tr></table>"},
        {"text bytes pass unchanged but markup", {Text("caf\xC3\xA9 &amp; <b>")},
         "<p><span>caf\xC3\xA9 &amp; &lt;b&gt;</span>"},
    };
    for (const HtmlCase& c : cases) {
        const Page page = Write(c.runs);
        // Every case, even the empty list, must succeed with 1.
        EXPECT_EQ(page.result, 1) << c.name;
        EXPECT_EQ(page.bytes, kHead + c.body + kTail) << c.name;
    }
}

TEST(ParserHtml, ProgressPerRunAndHundredAtTheEnd) {
    // An empty list still sends the range, position 0 and the closing 100. With four records the
    // position rises by 100 / 4 = 25 per record before the final 100.
    EXPECT_EQ(Write({}).progress, (std::vector<Message>{Range(0, 100), Pos(0), Pos(100)}));
    EXPECT_EQ(Write({Text("a"), Sep(), Text("b"), Sep()}).progress,
              (std::vector<Message>{Range(0, 100), Pos(0), Pos(25), Pos(50), Pos(75), Pos(100)}));
}

TEST(ParserHtml, StopAtATableClosesItAndThePage) {
    const Page page = Write({Text("x"), Sep(), InCell("a", 1, 1), InCell("b", 2, 1), Text("y")},
                            [](const Message& m, RunningFlag& running) {
                                // Five records put the positions at 0, 20, 40, 60 and 80. Position
                                // 40 is 2 * 100 / 5, reached at the third record, the first cell,
                                // so the table has been opened but no row yet.
                                if (m == Pos(40)) running.Stop();  // before the table's first row
                            });
    EXPECT_EQ(page.result, 1);
    // After Stop the writer still closes the table, writes the tail and returns 1, and 100 is its
    // last message.
    EXPECT_EQ(page.bytes, kHead + "<p><span>x</span></p><table border=1></table>" + kTail);
    EXPECT_EQ(page.progress.back(), Pos(100));
}

TEST(ParserHtml, UnwritableDestinationReturnsZero) {
    testsupport::TempDir dir;
    RunningFlag running;
    ProgressRecorder recorder;
    CDocxParser engine;
    engine.m_hNotifyWnd = recorder.GetSafeHwnd();
    engine.m_arrRuns = {Text("a"), Sep()};
    // A missing folder: nothing is created, only the range and position 0 are sent.
    EXPECT_EQ(WriteHtmlPreview(engine, dir / "missing/output.html"), 0);
    EXPECT_FALSE(platform::core::PathExists(dir / "missing"));
    EXPECT_EQ(recorder.messages, (std::vector<Message>{Range(0, 100), Pos(0)}));
    // A symbolic link at the destination is not followed.
    const std::string target = dir / "target.html";
    // The link points at a file that does not exist yet. Had the writer followed the link,
    // target.html would now exist.
    ASSERT_EQ(::symlink(target.c_str(), (dir / "link.html").c_str()), 0);
    EXPECT_EQ(WriteHtmlPreview(engine, dir / "link.html"), 0);
    EXPECT_FALSE(platform::core::PathExists(target));
    // Writes that fail.
    if (platform::core::PathExists("/dev/full")) {
        // On Linux every write to /dev/full fails for lack of space, so this checks that the
        // writer reports a failing write, not only a failing open.
        EXPECT_EQ(WriteHtmlPreview(engine, "/dev/full"), 0);
    }
}

TEST(ParserHtml, StandardPipelineEndToEnd) {
    // In the full pipeline, the size of 32 half-points becomes 16pt. The title's own block names
    // no font, so it gives font-family:Default, and runs without a block, in the cells and after
    // the table, get bare spans.
    OpenedEngine fx(Doc(P(R("Title", "<w:b/><w:sz w:val=\"32\"/>"), "<w:jc w:val=\"center\"/>") +
                        Table(Row(Cell(P(R("c1"))) + Cell(P(R("c2"))))) + P(R("end"))));
    fx.ExtractAll();
    ASSERT_EQ(WriteHtmlPreview(fx.engine, fx.dir / "output.html"), 1);
    std::string page;
    platform::core::ReadWholeFile(fx.dir / "output.html", page);
    EXPECT_EQ(page, kHead +
                        "<p style=\"text-align:center;\"><span style=\"font-family:Default;font-size:16pt;"
                        "font-weight:Bold;\">Title</span></p>"
                        "<table border=1><tr><td><p><span>c1</span></p></td><td><p><span>c2</span></p></td></tr></table>"
                        "<p><span>end</span>" +
                        kTail);
}

// Markup and style values from the document never become markup of the
// page: a CDATA section inside a text, brackets and references stay text,
// style values that would end a declaration are left out; a text that holds
// markup other than a whole CDATA section is debris and gives nothing.
const std::string kSize12 = "<w:sz w:val=\"24\"/>";
// 24 half-points make 12pt, and because the block names no font, Default is written.
std::string Style12(const std::string& text) {
    return "<p><span style=\"font-family:Default;font-size:12pt;\">" + text + "</span>";
}

struct InjectionCase {
    const char* name;
    std::string body;       // the part's body
    std::string expected;   // the page's body between the head and the tail
};

// A text holding elements yields nothing, not even its paragraph, while in a table the cell and an
// empty span remain. A style value with a semicolon, quote or parenthesis drops only that one
// declaration.
TEST(ParserHtml, DocumentMarkupAndStyleValuesStayText) {
    const InjectionCase cases[] = {
        {"elements inside a text", P(R("<img src=\"x\" onerror=\"alert(1)\"/><script>alert(2)</script>", kSize12)),
         ""},
        {"a closing bracket", P(R("a > b", kSize12)), Style12("a &gt; b")},
        {"entity references stay", P(R("a &lt;b&gt; &amp; c", kSize12)), Style12("a &lt;b&gt; &amp; c")},
        {"a CDATA section is literal text", P(R("x<![CDATA[<script>1 && 2</script>]]>y", kSize12)),
         Style12("x&lt;script&gt;1 &amp;&amp; 2&lt;/script&gt;y")},
        {"a CDATA section cut short", P(R("x<![CDATA[<a & b", kSize12)), ""},
        {"markup in a table cell: the cell stays, empty", Table(Row(Cell(P(R("<b>bold?</b>"))))),
         "<table border=1><tr><td><p><span></span></p></td></tr></table>"},
        {"a font that would add a declaration",
         P(R("t", "<w:rFonts w:ascii=\"x;background:url(http://127.0.0.1/a)\"/><w:sz w:val=\"22\"/>")),
         "<p><span style=\"font-size:11pt;\">t</span>"},
        {"a colour that would end the attribute", P(R("t", "<w:color w:val=\"red&quot; onmouseover=&quot;x\"/>")),
         "<p><span style=\"font-family:Default;\">t</span>"},
        {"a highlight with a parenthesis", P(R("t", "<w:highlight w:val=\"url(x)\"/>")),
         "<p><span style=\"font-family:Default;\">t</span>"},
        {"safe values are written",
         P(R("t", "<w:rFonts w:ascii=\"Times New Roman, Serif_2.0\"/><w:color w:val=\"#1F-3a\"/>"
                  "<w:highlight w:val=\"darkYellow\"/>")),
         "<p><span style=\"font-family:Times New Roman, Serif_2.0;color:#1F-3a;\">"
         "<span style=\"background-color:darkYellow;\">t</span></span>"},
        {"a font named in another script is letters", P(R("t", "<w:rFonts w:ascii=\"\xE5\xAE\x8B\xE4\xBD\x93\"/>")),
         "<p><span style=\"font-family:\xE5\xAE\x8B\xE4\xBD\x93;\">t</span>"},
    };
    for (const InjectionCase& c : cases) {
        // Each case goes through the whole extraction, from a document part to the page.
        OpenedEngine fx(Doc(c.body));
        fx.ExtractAll();
        ASSERT_EQ(WriteHtmlPreview(fx.engine, fx.dir / "output.html"), 1) << c.name;
        std::string page;
        platform::core::ReadWholeFile(fx.dir / "output.html", page);
        EXPECT_EQ(page, kHead + c.expected + kTail) << c.name;
    }
}

}  // namespace
