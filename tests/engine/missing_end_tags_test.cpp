// A paragraph or run whose end tag was lost costs no text: in both modes
// every run's text comes out once, and the rebuilt document stays
// well-formed.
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
    std::vector<std::string> texts;  // every run's text, each written once in body
};

const std::vector<Case> kCases = {
    {"paragraph end lost before the next paragraph", OpenP(R("twoA") + R("twoB")) + P(R("three")),
     {"twoA", "twoB", "three"}},
    {"paragraph end lost before a table", OpenP(R("lostA")) + Table(Row(Cell(P(R("cellA"))))) + P(R("after")),
     {"lostA", "cellA", "after"}},
    {"last paragraph's end lost", P(R("first")) + OpenP(R("lastA") + R("lastB")), {"first", "lastA", "lastB"}},
    {"first run's end lost", P(OpenRun("runA") + R("runB") + R("runC")) + P(R("next")), {"runA", "runB", "runC", "next"}},
    {"middle run's end lost", P(R("runA") + OpenRun("runB") + R("runC")) + P(R("next")), {"runA", "runB", "runC", "next"}},
    {"last run's end lost", P(R("runA") + R("runB") + OpenRun("runC")) + P(R("next")), {"runA", "runB", "runC", "next"}},
    {"last run's and paragraph's ends lost", OpenP(R("runA") + OpenRun("runB")) + P(R("next")),
     {"runA", "runB", "next"}},
    {"paragraph end lost in a cell", Table(Row(Cell(OpenP(R("cellA")) + P(R("cellB"))) + Cell(P(R("cellC"))))),
     {"cellA", "cellB", "cellC"}},
    {"cell's last paragraph's end lost", Table(Row(Cell(P(R("cellA")) + OpenP(R("cellB"))) + Cell(P(R("cellC"))))),
     {"cellA", "cellB", "cellC"}},
    {"last run's end lost in a cell", Table(Row(Cell(P(R("cellA") + OpenRun("cellB"))))) + P(R("after")),
     {"cellA", "cellB", "after"}},
    {"paragraph end lost beside a text box", OpenP(R("besideA")) + TextBoxP("boxed") + P(R("after")),
     {"besideA", "boxed", "after"}},
    {"paragraph end lost after a text box", TextBoxP("boxed") + OpenP(R("besideB")) + P(R("after")),
     {"boxed", "besideB", "after"}},
};

}  // namespace

TEST(MissingEndTags, EveryRunsTextComesOutOnce) {
    for (const Case& c : kCases) {
        for (const Mode mode : {Mode::Standard, Mode::Advanced}) {
            SCOPED_TRACE(std::string(c.name) + (mode == Mode::Standard ? " (Standard)" : " (Advanced)"));
            const Outcome out = Recover(kPartHead + c.body + kPartTail, mode);
            ASSERT_TRUE(out.written);
            for (const std::string& text : c.texts) EXPECT_EQ(Occurrences(out.output, text), 1u) << text;
            if (mode == Mode::Advanced) {
                EXPECT_TRUE(xmlcheck::IsWellFormedDocument(out.output)) << out.output;
            }
        }
    }
}

// In Advanced mode a paragraph that lost only its own end tag is otherwise
// well-formed: it is copied with its formatting and closed, and the body's
// section properties stay outside it.
TEST(MissingEndTags, AdvancedCopiesAWellFormedParagraphAndClosesIt) {
    const std::string lost = "<w:p w:rsidR=\"00A1\"><w:r><w:rPr><w:b/></w:rPr><w:t>kept bold</w:t></w:r>";
    const Outcome middle = Recover(kPartHead + lost + P(R("next")) + kPartTail, Mode::Advanced);
    ASSERT_TRUE(middle.written);
    EXPECT_EQ(Occurrences(middle.output, lost + " </w:p>"), 1u) << middle.output;
    const Outcome last = Recover(kPartHead + lost + kPartTail, Mode::Advanced);
    ASSERT_TRUE(last.written);
    EXPECT_EQ(Occurrences(last.output, lost + " </w:p></w:body>"), 1u) << last.output;
}
