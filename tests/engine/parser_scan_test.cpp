// Tag scan and pruning of the document engine.
#include <gtest/gtest.h>

#include <unistd.h>

#include "parser_test_util.h"
#include "parser_xml.h"
#include "platform/core/Paths.h"

using namespace parsertest;

namespace {

// "ParaStart@12 TableEnd@40": kind and token offset of each token.
std::string Describe(const std::vector<DocTag>& tags) {
    std::string out;
    for (const DocTag& tag : tags) {
        if (!out.empty()) out += ' ';
        out += DocTagName(tag.m_kind);
        out += '@';
        out += std::to_string(tag.m_nPos);
    }
    return out;
}

// EXPECT rather than ASSERT lets a failed open or scan still return the token text, so the
// mismatch shows up in the table below under the case's name.
std::string Scan(const std::string& xml) {
    OpenedEngine fx(xml);
    EXPECT_TRUE(fx.opened);
    EXPECT_EQ(fx.engine.ScanTags(), 1);
    return Describe(fx.engine.m_arrTags);
}

struct ScanCase {
    const char* name;
    std::string xml;
    std::string tokens;
};

// Filler so that end and table tags lie past the bytes that no window reaches.
const std::string kLead(30, 'x');

TEST(ParserScan, FindsTagsTable) {
    // Paragraph starts are recorded at the byte of their '<': in "rsid attributes" the first tag
    // is 17 bytes long and the second 19, which gives 0, 17 and 36. End and table tags are
    // recorded before their bytes: "</w:p>" at byte 36 gives 24, "<w:tbl>" at byte 30 gives 12,
    // and "</w:tbl>" at byte 30 gives 5. Tokens keep file order even when these offsets fall, as
    // "file order, not window order" shows with 30 then 18.
    const ScanCase cases[] = {
        {"empty part", "", ""},
        {"rsid attributes", "<w:p w:rsidR=\"1\"><w:p w:rsidRPr=\"2\"><w:p w:rsidRDefault=\"3\">",
         "ParaStart@0 ParaStart@17 ParaStart@36"},
        {"widened paragraph starts", "<w:p><w:p/><w:p w14:paraId=\"1\"><w:p\tw:x=\"\"><w:p\n>",
         "ParaStart@0 ParaStart@5 ParaStart@11 ParaStart@31 ParaStart@43"},
        {"other p tags are no paragraphs", "<w:pPr><w:proofErr/><w:pict><W:P><w:pStyle w:val=\"a\"/><w:p",
         ""},
        {"end tag at byte 0 has no window", "</w:p>" + kLead + "</w:p>", "ParaEnd@24"},
        {"end adjacent to a start", kLead + "</w:p><w:p w:rsidR=\"1\">", "ParaEnd@18 ParaStart@36"},
        {"table start with and without attributes", kLead + "<w:tbl><w:tblPr/><w:tbl w:x=\"1\"><w:tblGrid>",
         "TableStart@12 TableStart@29"},
        {"empty table", kLead + "<w:tbl></w:tbl>", "TableStart@12 TableEnd@12"},
        {"part ending with a table end", kLead + "</w:tbl>", "TableEnd@5"},
        {"tags cut by the end of the part", kLead + "</w:tbl><w:p", "TableEnd@5"},
        {"file order, not window order", kLead + "<w:p/><w:tbl>", "ParaStart@30 TableStart@18"},
        {"empty cell paragraph before the table end",
         kLead + "<w:tc><w:p/></w:tc></w:tr></w:tbl>", "ParaStart@36 TableEnd@31"},
    };
    // The streamed name marks which row failed, since every row shares one assertion.
    for (const ScanCase& c : cases) EXPECT_EQ(Scan(c.xml), c.tokens) << c.name;
}

TEST(ParserScan, ProgressOfSmallParts) {
    {
        OpenedEngine fx("");
        fx.engine.ScanTags();
        // An empty part still gets its range and a first position, with nothing after them.
        EXPECT_EQ(fx.progress.messages, (std::vector<Message>{Range(0, 0), Pos(0)}));
    }
    {
        OpenedEngine fx(std::string(250, 'a'));
        fx.engine.ScanTags();
        // After Pos(0), positions are 1 plus each multiple of 100 below the length: for 250 bytes
        // that is 1, 101 and 201.
        EXPECT_EQ(fx.progress.messages, (std::vector<Message>{Range(0, 250), Pos(0), Pos(1), Pos(101), Pos(201)}));
    }
}

TEST(ParserScan, LargePartSendsAboutAThousandPositionsAndTheLast) {
    const std::int64_t length = 3'000'050;
    OpenedEngine fx(std::string(static_cast<std::size_t>(length), 'a'));
    fx.engine.ScanTags();
    const auto& m = fx.progress.messages;
    ASSERT_GE(m.size(), 3u);
    // The range covers the whole part; the later checks bound the number of position messages, not
    // their exact values.
    EXPECT_EQ(m[0], Range(0, length));
    EXPECT_EQ(m[1], Pos(0));
    EXPECT_LE(m.size(), 1003u);
    // The last position is worked out as (3,000,050 - 2) / 100 = 30,000, times 100 is 3,000,000,
    // plus 1 gives 3,000,001.
    EXPECT_EQ(m.back(), Pos(1 + (length - 2) / 100 * 100));
    for (std::size_t i = 2; i < m.size(); ++i) {
        EXPECT_EQ(m[i].w % 100, 1);
        EXPECT_GT(m[i].w, m[i - 1].w);
    }
}

TEST(ParserScan, StopEndsTheScanAfterTheReportedOffset) {
    std::string xml;
    for (int i = 0; i < 50; ++i) xml += "<w:p>xxxxx";  // a paragraph start every 10 bytes
    OpenedEngine fx(xml);
    fx.progress.onMessage = [&](const Message& m) {
        // The stop is requested from inside the recorder's callback, so it takes effect while the
        // scan is sending Pos(101).
        if (m == Pos(101)) fx.running.Stop();
    };
    // A stopped scan still returns 1 and keeps the tokens it found before the reported offset.
    EXPECT_EQ(fx.engine.ScanTags(), 1);
    ASSERT_EQ(fx.engine.m_arrTags.size(), 11u);  // starts at 0, 10, ..., 100
    EXPECT_EQ(fx.engine.m_arrTags.back().m_nPos, 100);
    // No message is sent after the stop.
    EXPECT_EQ(fx.progress.messages.back(), Pos(101));
}

TEST(ParserOpen, RefusesMissingPathsLinksAndFolders) {
    testsupport::TempDir dir;
    const std::string real = dir / "document.xml";
    ASSERT_TRUE(platform::core::WriteWholeFile(real, "<w:p>"));
    // The link points at a readable file, so refusing it depends only on the path being a link.
    ASSERT_EQ(::symlink(real.c_str(), (dir / "link.xml").c_str()), 0);
    ASSERT_TRUE(platform::core::MakeDirectory(dir / "folder.xml"));
    CDocxParser engine;
    EXPECT_EQ(engine.OpenDocumentXml(dir / "missing.xml"), 0);
    EXPECT_EQ(engine.OpenDocumentXml(dir / "link.xml"), 0);
    EXPECT_EQ(engine.OpenDocumentXml(dir / "folder.xml"), 0);
    // None of the three refusals leaves the engine open.
    EXPECT_FALSE(engine.IsOpen());
    EXPECT_EQ(engine.OpenDocumentXml(real), 1);
    EXPECT_TRUE(engine.IsOpen());
    EXPECT_EQ(engine.DocumentBytes(), "<w:p>");
    engine.Close();
    EXPECT_FALSE(engine.IsOpen());
    // Close empties the bytes as well as the open state.
    EXPECT_TRUE(engine.DocumentBytes().empty());
}

// Pruning: tokens are given as kinds (S table start, E table end, p paragraph
// start, / paragraph end) whose offsets are their indexes; the result is the
// list of indexes that stay.
std::vector<DocTag> Tokens(const std::string& kinds) {
    std::vector<DocTag> tags;
    for (char c : kinds) {
        // Any character other than S, E and p becomes a paragraph end.
        const DocTagKind kind = c == 'S' ? DocTagKind::TableStart
                                : c == 'E' ? DocTagKind::TableEnd
                                : c == 'p' ? DocTagKind::ParaStart
                                           : DocTagKind::ParaEnd;
        // Because the size is read before the push, each token's offset is its index.
        tags.push_back({kind, static_cast<std::int64_t>(tags.size())});
    }
    return tags;
}

std::vector<std::int64_t> Offsets(const std::vector<DocTag>& tags) {
    std::vector<std::int64_t> out;
    for (const DocTag& tag : tags) out.push_back(tag.m_nPos);
    return out;
}

struct PruneCase {
    const char* name;
    std::string kinds;
    std::vector<std::int64_t> kept;
};

TEST(ParserPrune, PairsEachTableWithItsOwnEnd) {
    // In "nested table" the outer start at 0 pairs with the end at 9, and everything between them
    // is dropped. In "unmatched outer start" the inner start at 1 takes the end at 2, so only the
    // start at 0 goes. A lone end, as at 0 in the last case, is kept.
    const PruneCase cases[] = {
        {"empty list", "", {}},
        {"one token", "p", {0}},
        {"a lone table start is dropped", "S", {}},
        {"one table", "Sp/E", {0, 3}},
        {"two tables", "Sp/ESp/E", {0, 3, 4, 7}},
        {"nested table", "Sp/Sp/Ep/E", {0, 9}},
        {"nested table then body", "SSEEp/", {0, 3, 4, 5}},
        // A start without an end of its own is dropped: what follows it stays.
        {"no table end", "p/Sp/", {0, 1, 3, 4}},
        {"unmatched outer start", "SSEp/", {1, 2, 3, 4}},
        {"lost end between tables", "p/Sp/p/Sp/Ep/p/Sp/Ep/", {0, 1, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 18, 19, 20}},
        {"table end without start", "Ep/Sp/E", {0, 1, 2, 3, 6}},
    };
    for (const PruneCase& c : cases) {
        CDocxParser engine;
        // Each case binds a set running flag for its own engine. ProgressAndStop shows that a
        // cleared flag leaves the list untouched.
        RunningFlag running;
        engine.m_arrTags = Tokens(c.kinds);
        engine.PruneTableTags();
        EXPECT_EQ(Offsets(engine.m_arrTags), c.kept) << c.name;
    }
}

TEST(ParserPrune, ProgressAndStop) {
    OpenedEngine fx("");
    fx.engine.m_arrTags = Tokens("Sp/E");
    fx.progress.onMessage = [&](const Message&) { fx.running.Stop(); };
    fx.engine.PruneTableTags();
    // Pruning reports a fixed range of 0 to 100, whatever the token count. It stops right after
    // its first position, before changing anything.
    EXPECT_EQ(fx.progress.messages, (std::vector<Message>{Range(0, 100), Pos(0)}));
    EXPECT_EQ(Offsets(fx.engine.m_arrTags), (std::vector<std::int64_t>{0, 1, 2, 3}));  // as the scan left them
}

}  // namespace

namespace {

// The memory budget: the phase whose list would outgrow it stops as a Stop
// would, and the engine says so; the later phases do nothing.
TEST(ParserBudget, PhaseStopsBeforeItsListOutgrowsTheBudget) {
    std::string body;
    // Each of the 20,000 paragraphs gives one start and one end token, so 40,000 tokens in all.
    for (int i = 0; i < 20000; ++i) body += "<w:p><w:r><w:t>p</w:t></w:r></w:p>";
    const struct {
        const char* name;
        std::size_t budget;
        int scanResult;
        bool runsStarted;  // the token list fitted, the run list did not
    } cases[] = {
        {"tokens outgrow it", 64 * 1024, 0, false},
        {"runs outgrow it", 1024 * 1024, 1, true},
    };
    for (const auto& c : cases) {
        // The override is set through the class, not through an engine, so it reaches the engine
        // that OpenedEngine builds next.
        CDocxParser::SetMemoryBudgetOverride(c.budget);
        OpenedEngine fx(Doc(body));
        ASSERT_TRUE(fx.opened);
        // At 64 KiB the scan itself gives up and returns 0. At 1 MiB the scan finishes and the
        // budget is hit while the runs are extracted.
        EXPECT_EQ(fx.engine.ScanTags(), c.scanResult) << c.name;
        fx.engine.PruneTableTags();
        fx.engine.ExtractRuns();
        EXPECT_TRUE(fx.engine.MemoryBudgetExceeded()) << c.name;
        EXPECT_LT(fx.engine.m_arrTags.size(), c.runsStarted ? 40001u : 40000u) << c.name;
        EXPECT_EQ(fx.engine.m_arrRuns.empty(), !c.runsStarted) << c.name;
        EXPECT_LT(fx.engine.m_arrRuns.size(), 40000u) << c.name;
        // The reserved capacity of both lists, not only their sizes, stays within the budget.
        EXPECT_LE(fx.engine.m_arrTags.capacity() * sizeof(DocTag) + fx.engine.m_arrRuns.capacity() * sizeof(RunRecord),
                  c.budget)
            << c.name;
        // Zero is reset here so that the default-budget check below, and later tests, are not
        // limited.
        CDocxParser::SetMemoryBudgetOverride(0);
    }
    // With the default budget the same part is recovered whole.
    OpenedEngine fx(Doc(body));
    EXPECT_EQ(fx.engine.ScanTags(), 1);
    fx.engine.PruneTableTags();
    fx.engine.ExtractRuns();
    EXPECT_FALSE(fx.engine.MemoryBudgetExceeded());
    // With the default budget, all 40,000 runs are recovered.
    EXPECT_EQ(fx.engine.m_arrRuns.size(), 40000u);
}

}  // namespace
