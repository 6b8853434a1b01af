// Whether the engine found any text: through the runs (Standard) and through
// the pruned tokens (Advanced), which must agree.
#include <gtest/gtest.h>

#include "engine/rebuild/RecoveredText.h"
#include "parser_test_util.h"
#include "parser_xml.h"

using namespace parsertest;

TEST(RecoveredText, RunsAndTokensAgree) {
    const struct {
        const char* label;
        std::string xml;
        bool text;
    } cases[] = {
        {"paragraph", Doc(P(R("Words"))), true},
        {"only in a table", Doc(P("") + Table(Row(Cell(P(R("Cell words")))))), true},
        {"after empty paragraphs", Doc(P("") + P(R("")) + P(R("Late"))), true},
        {"paragraph that lost its end tag", Doc("<w:p><w:r><w:t>Lost end</w:t></w:r>" + P("")), true},
        {"empty paragraphs", Doc(P("") + P(R("")) + "<w:p/>"), false},
        {"empty table", Doc(Table(Row(Cell(P(""))))), false},
        {"no body", "<?xml version=\"1.0\"?><w:document/>", false},
        {"empty part", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        OpenedEngine standard(c.xml);
        OpenedEngine advanced(c.xml);
        if (!standard.opened) {
            EXPECT_FALSE(c.text);  // an empty part cannot be mapped: nothing to find
            continue;
        }
        standard.ExtractAll();
        EXPECT_EQ(RunsHoldText(standard.engine), c.text);
        advanced.engine.ScanTags();
        advanced.engine.PruneTableTags();
        EXPECT_EQ(TagsHoldText(advanced.engine), c.text);
    }
}
