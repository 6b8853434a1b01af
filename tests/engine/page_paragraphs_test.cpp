// The saved page of small packages, whole: each document paragraph is one
// paragraph element holding its runs, each run with its own formatting only.
#include <gtest/gtest.h>

#include "engine/document/HtmlPreviewWriter.h"
#include "engine/salvage/Zip.h"
#include "parser_test_util.h"
#include "parser_xml.h"
#include "platform/core/Paths.h"
#include "support/ZipBuilder.h"

using namespace parsertest;

namespace {

const std::string kHead = "<Html><head><meta charset=\"utf-8\"></head><body>";
const std::string kTail = "</body> </html>";

// The page that the Standard steps make of a package holding word/document.xml
// with this body: extraction, scan, pruning, run extraction and the writer.
std::string PageOfPackage(const std::string& body) {
    testsupport::TempDir dir;
    RunningFlag running;
    testsupport::ZipBuilder zip;
    zip.Add("[Content_Types].xml", "<Types/>");
    zip.Add("word/document.xml", Doc(body));
    const std::string package = dir / "input.docx";
    const std::string folder = dir / "input";
    if (!zip.WriteFile(package) || !platform::core::MakeDirectory(folder)) return "no package";
    Zip extractor;
    if (extractor.ExtractAll(package, folder) != 1) return "not extracted";
    CDocxParser engine;
    if (engine.OpenDocumentXml(platform::core::JoinPath(folder, "word/document.xml")) != 1) return "not opened";
    if (engine.ScanTags() == 1) {
        engine.PruneTableTags();
        engine.ExtractRuns();
    }
    const std::string page = platform::core::JoinPath(folder, "output.html");
    if (WriteHtmlPreview(engine, page) != 1) return "not written";
    std::string bytes;
    platform::core::ReadWholeFile(page, bytes);
    return bytes;
}

const std::string kBold = "<w:b/>";
const std::string kItalic = "<w:i/>";
// The span of a run whose block gives no font: the block's "Default" name.
std::string Span(const std::string& style, const std::string& text) {
    return "<span style=\"font-family:Default;" + style + "\">" + text + "</span>";
}
std::string PlainSpan(const std::string& text) { return "<span>" + text + "</span>"; }

struct PageCase {
    const char* name;
    std::string body;      // the part's body
    std::string expected;  // the page between its head and its tail
};

TEST(PageParagraphs, WholePageTable) {
    const std::string numbered = "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>";
    const PageCase cases[] = {
        {"bold, plain, italic, plain: one paragraph, only the first bold",
         P(R("Bold ", kBold) + R("plain ") + R("italic ", kItalic) + R("plain.")),
         "<p>" + Span("font-weight:Bold;", "Bold ") + PlainSpan("plain ") + Span("font-style:Italic;", "italic ") +
             PlainSpan("plain.")},
        {"a run after a bold paragraph mark is plain",
         P(R("Heading", kBold), "<w:rPr><w:b/></w:rPr>") + P(R("Body"), "<w:rPr><w:b/></w:rPr>"),
         "<p>" + Span("font-weight:Bold;", "Heading") + "</p><p>" + PlainSpan("Body")},
        {"a title split by revision ids",
         P("<w:r w:rsidRPr=\"00C1\"><w:rPr><w:b/></w:rPr><w:t>Annual</w:t></w:r>"
           "<w:r w:rsidR=\"00C2\"><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> report</w:t></w:r>"),
         "<p>" + Span("font-weight:Bold;", "Annual") + Span("font-weight:Bold;", " report")},
        {"a centred paragraph of two runs",
         P(R("Centred ") + R("title", "<w:color w:val=\"FF0000\"/>"), "<w:jc w:val=\"center\"/>"),
         "<p style=\"text-align:center;\">" + PlainSpan("Centred ") + Span("color:#FF0000;", "title")},
        {"a numbered paragraph of three runs: one mark",
         P(R("one ") + R("two ", kBold) + R("three"), numbered) + P(R("next")),
         "<p>->\t" + PlainSpan("one ") + Span("font-weight:Bold;", "two ") + PlainSpan("three") + "</p><p>" +
             PlainSpan("next")},
        {"a table cell of two paragraphs of two runs each",
         Table(Row(Cell(P(R("a1") + R("a2", kItalic)) + P(R("b1", kBold) + R("b2"))) + Cell(P(R("c"))))) +
             P(R("after")),
         "<table border=1><tr><td><p>" + PlainSpan("a1") + Span("font-style:Italic;", "a2") + "</p><p>" +
             Span("font-weight:Bold;", "b1") + PlainSpan("b2") + "</p></td><td><p>" + PlainSpan("c") +
             "</p></td></tr></table><p>" + PlainSpan("after")},
        {"highlight and underline inside a coloured span",
         P(R("plain ") + R("marked", "<w:color w:val=\"0000FF\"/><w:highlight w:val=\"yellow\"/><w:u w:val=\"single\"/>")),
         "<p>" + PlainSpan("plain ") +
             Span("color:#0000FF;", "<span style=\"background-color:yellow;\"><u>marked</u></span>")},
    };
    for (const PageCase& c : cases) EXPECT_EQ(PageOfPackage(c.body), kHead + c.expected + kTail) << c.name;
}

// A run's text elements and gaps, as producers write them.
std::string RunOf(const std::string& content, const std::string& rPr = "") {
    return "<w:r>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + content + "</w:r>";
}
std::string T(const std::string& text) { return "<w:t xml:space=\"preserve\">" + text + "</w:t>"; }
const std::string kTabGap = "<span style=\"white-space:pre;\">\t</span>";

// What stands between two texts of a paragraph keeps them apart: a tab as a
// tab's gap, a break as a line break, wherever they stand between the two
// (in one run, in a run of their own, however written). Before the first
// text or after the last they give nothing.
TEST(PageParagraphs, GapsBetweenTextsTable) {
    const PageCase cases[] = {
        {"tabs inside one run", P(RunOf(T("T00045") + "<w:tab/>" + T("judge") + "<w:tab/>" + T("7909"))),
         "<p>" + PlainSpan("T00045") + kTabGap + PlainSpan("judge") + kTabGap + PlainSpan("7909")},
        {"a tab in a run of its own, with a space before />",
         P(RunOf(T("a")) + RunOf("<w:tab />") + RunOf(T("b"))), "<p>" + PlainSpan("a") + kTabGap + PlainSpan("b")},
        {"two tabs in a row", P(RunOf(T("a") + "<w:tab/><w:tab/>" + T("b"))),
         "<p>" + PlainSpan("a") + kTabGap + kTabGap + PlainSpan("b")},
        {"a line break inside a run", P(RunOf(T("a line") + "<w:br/>" + T("break"))),
         "<p>" + PlainSpan("a line") + "<br>" + PlainSpan("break")},
        {"a line break between runs", P(RunOf(T("values and a line")) + RunOf("<w:br />") + RunOf(T("break"))),
         "<p>" + PlainSpan("values and a line") + "<br>" + PlainSpan("break")},
        {"a page break and a carriage return",
         P(RunOf(T("a") + "<w:br w:type=\"page\"/>" + T("b") + "<w:cr/>" + T("c"))),
         "<p>" + PlainSpan("a") + "<br>" + PlainSpan("b") + "<br>" + PlainSpan("c")},
        {"between bold texts: the gap takes no formatting",
         P(RunOf(T("bold") + "<w:tab/>" + T("still"), kBold)),
         "<p>" + Span("font-weight:Bold;", "bold") + kTabGap + Span("font-weight:Bold;", "still")},
        {"before the first text and after the last: nothing",
         P(RunOf("<w:tab/><w:br/>" + T("only") + "<w:br/><w:tab/>")) + P(RunOf(T("next"))),
         "<p>" + PlainSpan("only") + "</p><p>" + PlainSpan("next")},
        {"a tab stop of the paragraph properties is no gap",
         P(RunOf(T("a")), "<w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs>"), "<p>" + PlainSpan("a")},
        {"a text element's own tab stays as it is", P(RunOf(T("a\tb"))), "<p>" + PlainSpan("a\tb")},
        {"in a table cell",
         Table(Row(Cell(P(RunOf(T("c1") + "<w:tab/>" + T("c2") + "<w:br/>" + T("c3")))))) + P(R("after")),
         "<table border=1><tr><td><p>" + PlainSpan("c1") + kTabGap + PlainSpan("c2") + "<br>" + PlainSpan("c3") +
             "</p></td></tr></table><p>" + PlainSpan("after")},
    };
    for (const PageCase& c : cases) EXPECT_EQ(PageOfPackage(c.body), kHead + c.expected + kTail) << c.name;
}

// Bold and italic however a producer writes them, and every colour and
// highlight of six hexadecimal digits with "#" (a browser drops bare digits
// that read as a number); named values as they stand.
TEST(PageParagraphs, EmphasisAndColoursTable) {
    const PageCase cases[] = {
        {"pandoc's bold and italic", P(R("nectar ") + R("fiber", "<w:b />") + R(" and ", "<w:i />")),
         "<p>" + PlainSpan("nectar ") + Span("font-weight:Bold;", "fiber") + Span("font-style:Italic;", " and ")},
        {"switched off", P(R("a", "<w:b w:val=\"0\"/><w:i w:val=\"false\"/>")), "<p>" + Span("", "a")},
        {"colours that read as numbers",
         P(R("ember", "<w:color w:val=\"674E82\"/>") + R("sky", "<w:color w:val=\"2E74B5\"/>")),
         "<p>" + Span("color:#674E82;", "ember") + Span("color:#2E74B5;", "sky")},
        {"lower-case digits", P(R("a", "<w:color w:val=\"2e74b5\"/>")), "<p>" + Span("color:#2e74b5;", "a")},
        {"named and automatic colours as they stand",
         P(R("a", "<w:color w:val=\"red\"/>") + R("b", "<w:color w:val=\"auto\"/>")),
         "<p>" + Span("color:red;", "a") + Span("color:auto;", "b")},
        {"not six digits", P(R("a", "<w:color w:val=\"2E74B\"/>") + R("b", "<w:color w:val=\"2E74B5F\"/>")),
         "<p>" + Span("color:2E74B;", "a") + Span("color:2E74B5F;", "b")},
        {"highlights", P(R("a", "<w:highlight w:val=\"FFFF00\"/>") + R("b", "<w:highlight w:val=\"yellow\"/>")),
         "<p>" + Span("", "<span style=\"background-color:#FFFF00;\">a</span>") +
             Span("", "<span style=\"background-color:yellow;\">b</span>")},
    };
    for (const PageCase& c : cases) EXPECT_EQ(PageOfPackage(c.body), kHead + c.expected + kTail) << c.name;
}

}  // namespace
