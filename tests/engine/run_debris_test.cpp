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
    // A run that lost its end tag ends at the next paragraph tag: a text
    // after it is not judged with that run, however many paragraphs the
    // piece that holds both spans (here an outer paragraph around them).
    {"a text in no run after a paragraph whose run lost its end tag",
     P(P(OpenRun("lost run")) + P("<w:t>orphan</w:t>")) + P(R("next")),
     {"lost run", "orphan", "next"},
     {}},
    {"a text in no run after a paragraph start inside a run that lost its end tag",
     P("<w:r><w:t>lost run</w:t></w:rl" + P("<w:t>orphan</w:t>")) + P(R("next")),
     {"orphan", "next"},
     {}},
    // A text box's paragraphs belong to the run that holds the box: the run
    // goes on after them, and is judged whole.
    {"a run around a text box, broken after the box",
     P("<w:r><w:t>before box</w:t><w:pict><v:shape><v:textbox><w:txbxContent>" + P(R("boxed")) +
       "</w:txbxContent></v:textbox></v:shape></w:pict><w:b><w:t>after box</w:t></w:r>") +
         P(R("next")),
     {"boxed", "next"},
     {"before box", "after box"}},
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

// Recovers the case's body, after head, in mode: each kept text once in the
// output, each gone text not at all, and in Advanced mode a well-formed
// document.
void ExpectTexts(const Case& c, Mode mode, const std::string& head = kPartHead) {
    SCOPED_TRACE(std::string(c.name) + (mode == Mode::Standard ? " (Standard)" : " (Advanced)"));
    const Outcome out = Recover(head + c.body + kPartTail, mode, {}, {}, nullptr, c.decoding);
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
    // The paragraph that holds the debris goes as its plain text, which the
    // rebuild makes twice (for its check and for the file): both makings
    // keep the text that stands before the lost step.
    const std::string lostInParagraph = P(R("before") + debris + debris + R("lookalike")) + P(R("more"));
    const Case cases[] = {
        {"one debris text, shifted", oneSpot, {"first", "between"}, {"wca"}, PartDecoding::Shifted},
        {"two in a row, shifted", lostStep, {"before"}, {"wca", "lookalike", "more"}, PartDecoding::Shifted},
        {"two in a row within a paragraph, shifted", lostInParagraph, {"before"}, {"wca", "lookalike", "more"},
         PartDecoding::Shifted},
        {"two in a row, in step", lostStep, {"before", "lookalike", "more"}, {"wca"}, PartDecoding::InStep},
    };
    for (const Case& c : cases)
        for (const Mode mode : {Mode::Standard, Mode::Advanced}) ExpectTexts(c, mode);
}

// Damage after a text costs only what comes after it: a run that lost its
// end tag keeps each text whose run is well-formed up to that text's end,
// and drops a text with the damage before it.
TEST(RunDebris, ARunThatLostItsEndTagIsJudgedUpToEachText) {
    const std::string hit = "<w:r><w:t>whole before</w:t></w:rld.</w:t><w:t>after damage</w:t>";
    const std::string cut = "<w:r><w:rPr><w:b/></w:rPr><w:t>first</w:t><w:t>second</w:t><w:rPr><w:b></w:t>third</w:t>";
    const Case cases[] = {
        {"its end tag hit right after its text", P(R("opening") + hit + R("next run")) + P(R("next paragraph")),
         {"opening", "whole before", "next run", "next paragraph"},
         {"after damage", "rld"}},
        {"the same, its paragraph's end lost too", OpenP(hit) + P(R("next paragraph")),
         {"whole before", "next paragraph"},
         {"after damage"}},
        {"damage between its second and third text", P(cut) + P(R("next paragraph")),
         {"first", "second", "next paragraph"},
         {"third"}},
        {"the same, shifted", P(cut) + P(R("next paragraph")),
         {"first", "second", "next paragraph"},
         {"third"},
         PartDecoding::Shifted},
    };
    for (const Case& c : cases)
        for (const Mode mode : {Mode::Standard, Mode::Advanced}) ExpectTexts(c, mode);
}

namespace {

// A run that is no XML, whatever prefixes are declared.
const std::string kBrokenRun = "<w:r><w:rPr><w:b></w:rPr><w:t>unbalanced</w:t></w:r>";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// Damage to the root start tag's declarations is no damage to the runs: the
// prefixes that can still be read from it count, and every other prefix that
// producers declare there has its standard namespace. Debris is still
// dropped.
TEST(RunDebris, ASpoiledRootStartTagStillDeclaresThePrefixes) {
    const std::pair<const char*, std::string> heads[] = {
        {"a declaration's equals sign changed", Replaced(kPartHead, "xmlns:r=", "xmlns:r~")},
        {"the w declaration's closing quote changed", Replaced(kPartHead, "main\" ", "main\x7f ")},
        {"the w declaration's name changed", Replaced(kPartHead, "xmlns:w=", "xmlns;w=")},
        {"the root tag's end changed", Replaced(kPartHead, "vml\"><w:body>", "vml\"\x1e<w:body>")},
    };
    const std::string body = P(R("first")) + P(R("beside debris") + kBrokenRun) + P(R("last"));
    for (const auto& [name, head] : heads)
        for (const PartDecoding decoding : {PartDecoding::InStep, PartDecoding::Shifted})
            for (const Mode mode : {Mode::Standard, Mode::Advanced})
                ExpectTexts({name, body, {"first", "beside debris", "last"}, {"unbalanced"}, decoding}, mode, head);
}

// A prefix declared on an element between the root and a run counts for
// the runs inside that element, and for no run outside it.
TEST(RunDebris, APrefixDeclaredAboveARunCountsForIt) {
    const std::string marked = "<w:r><x:mark/><w:t>marked</w:t></w:r>";
    const std::string bodyDeclares = Replaced(kPartHead, "<w:body>", "<w:body xmlns:x=\"urn:marks\">");
    const std::string link = "<w:hyperlink xmlns:x=\"urn:marks\" w:anchor=\"top\">";
    const Case cases[] = {
        {"declared on a hyperlink around the run", P(R("plain") + link + marked + "</w:hyperlink>" + kBrokenRun),
         {"plain", "marked"},
         {"unbalanced"}},
        {"declared on a hyperlink around a run that lost its end tag",
         P(link + "<w:r><x:mark/><w:t>first mark</w:t><x:mark/><w:t>second mark</w:t></w:hyperlink>" + R("plain")),
         {"first mark", "second mark", "plain"},
         {}},
        {"declared on a hyperlink before the run",
         P(link + R("linked") + "</w:hyperlink>" + marked),
         {"linked"},
         {"marked"}},
    };
    for (const Mode mode : {Mode::Standard, Mode::Advanced}) {
        for (const Case& c : cases) ExpectTexts(c, mode);
        // The run's paragraph, copied alone into the rebuilt document, loses
        // the body's declaration and goes as its plain text.
        ExpectTexts({"declared on the body", P(R("plain") + marked), {"plain", "marked"}, {}}, mode, bodyDeclares);
    }
}
