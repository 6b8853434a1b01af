// Debris that a damaged stream decoded into the document part is not text:
// a run whose own markup is not well-formed, or whose text holds markup,
// gives nothing in either mode, while everything around it, and every run
// that only lost an end tag or stands in a hyperlink, field, smart tag or
// text box, keeps its text. In Advanced mode the repaired document holds
// only the kept text and stays well-formed.
#include <gtest/gtest.h>

#include "engine/document/XmlCheck.h"
#include "parser_xml.h"
#include "recovery_harness.h"

using namespace parsertest;
using namespace recoverytest;

namespace {

struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> kept;  // each once in either output
    std::vector<std::string> gone;  // in neither
    PartDecoding decoding = PartDecoding::InStep;  // what the engine is told of the part
};

const std::vector<Case> kCases = {
    // Inflate went on after a changed bit: the run's markup turns into
    // bytes that are no XML, up to an end tag copied from elsewhere.
    {"a run cut by debris",
     P(R("before") + "<w:r><w:rPr><w:b/></w:rPr><w:t>Harbo\x8e\x01:hAnsiAblast 7:ascii=\"Arial\"</w:t></w:r>" +
       R("after")),
     {"before", "after"},
     {"Harbo", "hAnsiAblast", "ascii"}},
    {"a text that runs into a tag",
     P(R("before") + "<w:r><w:t>Lodge sK<w:sz w:val=\"24\"/>rnt wca</w:t></w:r>" + R("after")),
     {"before", "after"},
     {"Lodge", "rnt wca"}},
    {"a text whose start tag was changed",
     P(R("before") + "<w:r><w:t xml4space=\"preserve\">Railing</w:t></w:r>" + R("after")),
     {"before", "after"},
     {"Railing", "xml4space"}},
    {"an unbalanced tag in a run of a whole paragraph",
     P(R("before") + "<w:r><w:rPr><w:b></w:rPr><w:t>unbalanced</w:t></w:r>" + R("after")),
     {"before", "after"},
     {"unbalanced"}},
    {"a paragraph left with no run", P(R("spent<w:b/>")) + P(R("next")), {"next"}, {"spent"}},
    // Markup copied to a wrong place can stay well-formed, but a run holds
    // elements only.
    {"a run holding character data of its own",
     P(R("before") + "<w:r>w:rsidRPr=\"00B5CDE39><w:t>Hoit vafety</w:t></w:r>" + R("after")),
     {"before", "after"},
     {"Hoit", "rsidRPr"}},
    {"white space between a run's elements", P("<w:r>\n  <w:rPr><w:b/></w:rPr>\n  <w:t>spaced</w:t>\n</w:r>"),
     {"spaced"},
     {}},
    // What a lost end tag, or markup around runs, leaves: every run's text.
    {"a paragraph that lost its end tag", OpenP(R("lostA") + R("lostB")) + P(R("next")),
     {"lostA", "lostB", "next"},
     {}},
    {"a run that lost its end tag", P(OpenRun("openRun") + R("closedRun")) + P(R("next")),
     {"openRun", "closedRun", "next"},
     {}},
    {"a table that lost its end", "<w:tbl><w:tr><w:tc>" + P(R("cellText")) + P(R("after")),
     {"cellText", "after"},
     {}},
    {"a CDATA text", P(R("x<![CDATA[a < b]]>y")), {"a &lt; b"}, {}},
    {"a hyperlink run", P(R("before") + "<w:hyperlink w:anchor=\"top\">" + R("linked") + "</w:hyperlink>"),
     {"before", "linked"},
     {}},
    {"field runs",
     P("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + R("fieldResult") +
       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:fldSimple w:instr=\"NUMPAGES\">" + R("simpleField") +
       "</w:fldSimple>"),
     {"fieldResult", "simpleField"},
     {}},
    {"a smart tag run", P("<w:smartTag w:uri=\"urn:places\" w:element=\"place\">" + R("Harbour") + "</w:smartTag>"),
     {"Harbour"},
     {}},
    {"a text box run", TextBoxP("boxed"), {"boxed"}, {}},
};

// Recovers the case's body in mode: each kept text once in the output, each
// gone text not at all, and in Advanced mode a well-formed document.
void ExpectTexts(const Case& c, Mode mode) {
    SCOPED_TRACE(std::string(c.name) + (mode == Mode::Standard ? " (Standard)" : " (Advanced)"));
    const Outcome out = Recover(kPartHead + c.body + kPartTail, mode, {}, {}, nullptr, c.decoding);
    ASSERT_TRUE(out.written);
    for (const std::string& text : c.kept) {
        // A CDATA section stays one in a copied piece.
        const std::string shown = mode == Mode::Advanced && text == "a &lt; b" ? "<![CDATA[a < b]]>" : text;
        EXPECT_EQ(Occurrences(out.output, shown), 1u) << shown << "\n" << out.output;
    }
    for (const std::string& text : c.gone) EXPECT_EQ(Occurrences(out.output, text), 0u) << text;
    if (mode == Mode::Advanced) {
        EXPECT_TRUE(xmlcheck::IsWellFormedDocument(out.output)) << out.output;
    }
}

}  // namespace

TEST(RunDebris, BrokenRunsGiveNothingAndEveryOtherRunItsText) {
    for (const Case& c : kCases)
        for (const Mode mode : {Mode::Standard, Mode::Advanced}) ExpectTexts(c, mode);
}

// Where a stream lost its step, everything it decoded after is debris, even
// where it happens to form whole runs: in a part whose decoding may have
// shifted, two debris texts in a row end what the part gives. One debris
// text alone is the mark of a changed byte that kept the step, and a part
// decoded in step keeps every whole run whatever comes before it.
TEST(RunDebris, TwoDebrisTextsInARowEndAShiftedPart) {
    const std::string debris = "<w:r><w:t>wca<w:sz/>rnt</w:t></w:r>";
    const std::string oneSpot = P(R("first")) + P(debris) + P(R("between"));
    const std::string lostStep = P(R("before")) + P(debris + debris) + P(R("lookalike")) + P(R("more"));
    const Case cases[] = {
        {"one debris text, shifted", oneSpot, {"first", "between"}, {"wca"}, PartDecoding::Shifted},
        {"two in a row, shifted", lostStep, {"before"}, {"wca", "lookalike", "more"}, PartDecoding::Shifted},
        {"two in a row, in step", lostStep, {"before", "lookalike", "more"}, {"wca"}, PartDecoding::InStep},
    };
    for (const Case& c : cases)
        for (const Mode mode : {Mode::Standard, Mode::Advanced}) ExpectTexts(c, mode);
}
