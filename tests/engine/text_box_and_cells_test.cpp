// What a text box, a paragraph around it, a lost start tag and a table's
// empty cells give: a text box's text once (its drawing and its fallback
// picture hold the same paragraphs), the paragraph that holds the box its
// own text in order, two paragraphs' texts never in one paragraph of the
// page, and every row of the page with the source's number of cells.
#include <gtest/gtest.h>

#include "engine/document/XmlCheck.h"
#include "parser_xml.h"
#include "recovery_harness.h"

using namespace parsertest;
using namespace recoverytest;

namespace {

// A part whose root also declares the prefixes of alternate content and of
// a drawing's shape.
std::string Part(const std::string& body) {
    std::string head = kPartHead;
    head.insert(head.find("><w:body>"),
                " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
                " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"");
    return head + body + kPartTail;
}

// A text box's paragraphs inside a run, as a drawing and as a picture.
std::string Alternate(const std::string& choice, const std::string& fallback) {
    return "<w:r><mc:AlternateContent>" + choice + "<mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent>" +
           fallback + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}
std::string Choice(const std::string& paragraphs) {
    return "<mc:Choice Requires=\"wps\"><w:drawing><wps:wsp><wps:txbx><w:txbxContent>" + paragraphs +
           "</w:txbxContent></wps:txbx></wps:wsp></w:drawing></mc:Choice>";
}
std::string WordBox(const std::string& paragraphs) { return Alternate(Choice(paragraphs), paragraphs); }
// A text box as a picture only.
std::string VmlBox(const std::string& paragraphs) {
    return "<w:r><w:pict><v:shape><v:textbox><w:txbxContent>" + paragraphs +
           "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
}
// Paragraph content that is not well-formed outside its runs: the rebuild
// replaces such a paragraph by its text.
const std::string kBroken = "<w:proofErr w:type=\"spellStart\">";

struct BoxCase {
    const char* name;
    std::string body;
    std::vector<std::string> once;  // each once in either mode's output
    std::string paragraphs;         // the page's paragraphs, in order: "<p>" + ... + "</p>"
};

std::string Para(const std::string& spans) { return "<p>" + spans + "</p>"; }
std::string Span(const std::string& text) { return "<span>" + text + "</span>"; }

}  // namespace

// Each case's host paragraph also holds a broken element, so that the
// rebuild writes its text as a plain paragraph (a text box's text
// once there too); the page is not concerned by it.
TEST(TextBoxes, TextOnceAndTheHostsOwnTextInOrder) {
    const std::string box = P(R("boxed"));
    const BoxCase cases[] = {
        {"a Word text box: drawing and fallback", P(kBroken + R("Before ") + WordBox(box) + R(" after")) + P(R("next")),
         {"Before", "boxed", "after", "next"},
         Para(Span("Before ") + Span(" after")) + Para(Span("boxed")) + "<p>" + Span("next")},
        {"two paragraphs in a box, two boxes in a host",
         P(kBroken + R("alpha ") + WordBox(P(R("firstA")) + P(R("firstB"))) + R("beta ") + WordBox(P(R("second"))) +
           R("gamma")),
         {"alpha", "beta", "gamma", "firstA", "firstB", "second"},
         Para(Span("alpha ") + Span("beta ") + Span("gamma")) + Para(Span("firstA")) + Para(Span("firstB")) + "<p>" +
             Span("second")},
        {"damage took the drawing's text: the fallback's stands",
         P(kBroken + R("host") + Alternate(Choice("<w:p w:rsidR=\"1\"><w:r>\x8e\x01garbled</w:r></w:p>"), box)),
         {"host", "boxed"},
         // The drawing's paragraph, left without text, closes as an empty one.
         Para(Span("host")) + "</p><p>" + Span("boxed")},
        {"the drawing's text is debris: the fallback's stands",
         P(kBroken + R("host") + Alternate(Choice(P(R("bo<w:sz>xed"))), box)),
         {"host", "boxed"},
         Para(Span("host")) + "</p><p>" + Span("boxed")},
        {"damage took the drawing's start tag: its text still counts",
         P(kBroken + R("host") + Alternate("<mc:Chqice Requires=\"wps\"><w:drawing><wps:wsp><wps:txbx><w:txbxContent>" +
                                               P(R("drawn")) + "</w:txbxContent></wps:txbx></wps:wsp></w:drawing></mc:Choice>",
                                           P(R("pictured"))) +
           R(" tail")),
         {"host", "drawn", "tail"},
         Para(Span("host") + Span(" tail")) + "<p>" + Span("drawn")},
        {"a Word text box in a table cell",
         Table(Row(Cell(P(kBroken + R("cellhost ") + WordBox(box) + R(" end"))) + Cell(P(R("beside"))))),
         {"cellhost", "boxed", "end", "beside"},
         "<td>" + Para(Span("cellhost ") + Span(" end")) + Para(Span("boxed")) + "</td><td>" + Para(Span("beside")) +
             "</td>"},
        {"a text box holding a table", P(kBroken + R("host ") + WordBox(Table(Row(Cell(P(R("tabled"))))) + box) + R("tail")),
         {"host", "tabled", "boxed", "tail"},
         Para(Span("host ") + Span("tail")) + "<table border=1><tr><td>" + Para(Span("tabled")) + "</td></tr></table>" +
             "<p>" + Span("boxed") + "</body>"},  // and no second table
        {"a centred, numbered box paragraph leaves its host as it is",
         P(kBroken + R("host") + WordBox(P(R("boxed"), "<w:numPr><w:numId w:val=\"1\"/></w:numPr><w:jc w:val=\"center\"/>"))),
         {"host", "boxed"},
         Para(Span("host")) + "<p style=\"text-align:center;\">->\t" + Span("boxed")},
        {"a text box inside a text box", P(kBroken + R("outer ") + WordBox(P(R("middle ") + WordBox(P(R("deep"))) + R("tail")))),
         {"outer", "middle", "deep", "tail"},
         Para(Span("outer ")) + Para(Span("middle ") + Span("tail")) + "<p>" + Span("deep")},
        {"a text box as a picture only", P(kBroken + R("left ") + VmlBox(box) + R(" right")),
         {"left", "boxed", "right"},
         Para(Span("left ") + Span(" right")) + "<p>" + Span("boxed")},
    };
    for (const BoxCase& c : cases) {
        for (const Mode mode : {Mode::Standard, Mode::Advanced}) {
            SCOPED_TRACE(std::string(c.name) + (mode == Mode::Standard ? " (Standard)" : " (Advanced)"));
            const Outcome out = Recover(Part(c.body), mode);
            ASSERT_TRUE(out.written);
            for (const std::string& text : c.once) EXPECT_EQ(Occurrences(out.output, text), 1u) << text << "\n" << out.output;
            if (mode == Mode::Standard) {
                EXPECT_NE(out.output.find(c.paragraphs), std::string::npos) << out.output;
            } else {
                EXPECT_TRUE(xmlcheck::IsWellFormedDocument(out.output)) << out.output;
            }
        }
    }
    // In the fallback only when the drawing gave nothing.
    for (const BoxCase& c : cases) {
        if (std::string(c.name).find("start tag") != std::string::npos) {
            EXPECT_EQ(Occurrences(Recover(Part(c.body), Mode::Standard).output, "pictured"), 0u) << c.name;
        }
    }
}

// The plain paragraph that the rebuild writes for a broken host keeps each
// of its text box's paragraphs apart from the next: a line break where a
// box paragraph ends.
TEST(TextBoxes, StandInKeepsTheBoxsParagraphsApart) {
    const Outcome out = Recover(
        Part(P(kBroken + R("alpha ") + WordBox(P(R("firstA")) + P(R("firstB"))) + R("beta"))), Mode::Advanced);
    ASSERT_TRUE(out.written);
    EXPECT_TRUE(xmlcheck::IsWellFormedDocument(out.output)) << out.output;
    EXPECT_NE(out.output.find("firstA</w:t><w:br/><w:t xml:space=\"preserve\">firstB</w:t><w:br/>"), std::string::npos)
        << out.output;
}

// A paragraph end ends the page's paragraph, also when the paragraph after
// it lost its start tag (its text, found by no start, stays out), and also
// when the paragraph before it lost its own end tag and so pairs with that
// later end: the texts of two paragraphs never share one.
TEST(LostStartTags, TwoParagraphsNeverShareOne) {
    const std::string lostStart = "<w:r><w:t>Valve</w:t></w:r></w:p>";
    const struct {
        const char* name;
        std::string body;
        std::string page;  // the page's paragraphs, in order
    } cases[] = {
        {"after a whole paragraph", P(R("timber.")) + lostStart + P(R("next")),
         Para(Span("timber.")) + "<p>" + Span("next")},
        {"after one whose own end was lost too", OpenP(R("first")) + P(R("timber.")) + lostStart + P(R("next")),
         Para(Span("first")) + Para(Span("timber.")) + "<p>" + Span("next")},
        {"as the last paragraph", P(R("timber.")) + lostStart, "<p>" + Span("timber.") + "</body>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome page = Recover(Part(c.body), Mode::Standard);
        ASSERT_TRUE(page.written);
        EXPECT_NE(page.output.find(c.page), std::string::npos) << page.output;
        // The rebuild copies whole paragraphs: the one before keeps its text once.
        const Outcome rebuilt = Recover(Part(c.body), Mode::Advanced);
        ASSERT_TRUE(rebuilt.written);
        EXPECT_EQ(Occurrences(rebuilt.output, "timber."), 1u) << rebuilt.output;
        EXPECT_TRUE(xmlcheck::IsWellFormedDocument(rebuilt.output)) << rebuilt.output;
    }
}

// Every row of the page has as many cells as the source's: an empty cell,
// and a cell that continues a vertically merged one, stand as empty cells.
TEST(TableCells, EveryRowKeepsTheSourcesCells) {
    const std::string empty = Cell("<w:p w:rsidR=\"00A1\"/>");
    const std::string emptyParagraph = Cell("<w:p w:rsidR=\"00A1\"><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:p>");
    const std::string continues = "<w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p w:rsidR=\"00A1\"/></w:tc>";
    const std::string restarts = "<w:tc><w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr>" + P(R("merged")) + "</w:tc>";
    const std::string emptyCell = "<td><p><span></span></p></td>";
    const auto cell = [](const std::string& text) { return "<td><p><span>" + text + "</span></p></td>"; };
    const struct {
        const char* name;
        std::string rows;
        std::string page;  // the table's rows
    } cases[] = {
        {"an empty first, middle and last cell",
         Row(empty + Cell(P(R("b1"))) + Cell(P(R("c1")))) + Row(Cell(P(R("a2"))) + emptyParagraph + Cell(P(R("c2")))) +
             Row(Cell(P(R("a3"))) + Cell(P(R("b3"))) + empty),
         "<tr>" + emptyCell + cell("b1") + cell("c1") + "</tr><tr>" + cell("a2") + emptyCell + cell("c2") +
             "</tr><tr>" + cell("a3") + cell("b3") + emptyCell + "</tr>"},
        {"a cell merged down two rows", Row(restarts + Cell(P(R("b1")))) + Row(continues + Cell(P(R("b2")))),
         "<tr>" + cell("merged") + cell("b1") + "</tr><tr>" + emptyCell + cell("b2") + "</tr>"},
        {"a row of empty cells", Row(Cell(P(R("a1"))) + Cell(P(R("b1")))) + Row(empty + continues),
         "<tr>" + cell("a1") + cell("b1") + "</tr><tr>" + emptyCell + emptyCell + "</tr>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome page = Recover(Part(Table(c.rows) + P(R("after"))), Mode::Standard);
        ASSERT_TRUE(page.written);
        EXPECT_NE(page.output.find("<table border=1>" + c.page + "</table><p>" + Span("after")), std::string::npos)
            << page.output;
    }
}
