// The saved page in a real browser: headless Chromium (installed by
// tools/install-deps.sh) loads output.html in a frame of a wrapper page
// whose script writes, for every piece of text, its computed font size,
// colour, alignment and weight and whether it is rendered, the lines of the
// rendered text, and what the page loaded or ran, into the wrapper's DOM,
// which --dump-dom prints.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "engine/document/HtmlPreviewWriter.h"
#include "engine/salvage/Zip.h"
#include "parser_test_util.h"
#include "parser_xml.h"
#include "platform/core/Paths.h"

using namespace parsertest;

namespace {

// The report the wrapper's script writes: one line per text node of the
// frame's body ("TEXT <px> <rendered 0/1> <URI-encoded colour> <alignment>
// <weight> <font style> <URI-encoded text>"), one per line of the body's
// rendered text that is not blank ("LINE <URI-encoded line>"), one per table
// row with its number of cells ("ROW <cells>"), then what the page loaded,
// ran or holds besides text and its own markup.
const char kWrapper[] = R"PAGE(<!DOCTYPE html><html><body><pre id="report"></pre>
<iframe id="page" src="output.html" onload="report()"></iframe>
<script>
function report() {
  var out = [];
  var frame = document.getElementById('page');
  var win = frame.contentWindow, doc = frame.contentDocument;
  var walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT);
  for (var n = walker.nextNode(); n; n = walker.nextNode()) {
    if (!n.nodeValue.trim()) continue;
    var el = n.parentElement, style = win.getComputedStyle(el);
    var rendered = el.getClientRects().length > 0 && style.visibility == 'visible' && style.display != 'none';
    out.push('TEXT ' + parseFloat(style.fontSize) + ' ' + (rendered ? 1 : 0) + ' ' + encodeURIComponent(style.color) +
             ' ' + style.textAlign + ' ' + style.fontWeight + ' ' + style.fontStyle + ' ' +
             encodeURIComponent(n.nodeValue));
  }
  var lines = doc.body.innerText.split('\n');
  for (var l = 0; l < lines.length; ++l)
    if (lines[l].trim()) out.push('LINE ' + encodeURIComponent(lines[l]));
  var rows = doc.querySelectorAll('tr');
  for (var r = 0; r < rows.length; ++r) out.push('ROW ' + rows[r].cells.length);
  var active = 0;
  var all = doc.querySelectorAll('*');
  for (var i = 0; i < all.length; ++i) {
    var e = all[i];
    if (/^(script|img|iframe|object|embed|link|style|svg|video|audio|form|input|a|base)$/i.test(e.tagName)) ++active;
    for (var j = 0; j < e.attributes.length; ++j) {
      var a = e.attributes[j];
      if (/^on/i.test(a.name) || /url\(|expression|javascript:/i.test(a.value)) ++active;
    }
  }
  out.push('ACTIVE ' + active);
  out.push('RESOURCES ' + win.performance.getEntriesByType('resource').length);
  out.push('RAN ' + (doc.body.hasAttribute('data-ran') || doc.title == 'ran' ? 1 : 0));
  document.getElementById('report').textContent = out.join('\n');
}
</script></body></html>
)PAGE";

struct TextNode {
    double fontSize = 0;
    bool rendered = false;
    std::string colour;     // as computed, such as "rgb(255, 0, 0)"
    std::string alignment;  // the computed text-align
    int weight = 0;         // the computed font-weight, such as 400 or 700
    std::string fontStyle;  // the computed font-style: "normal" or "italic"
    std::string text;
};

struct BrowserReport {
    bool complete = false;  // the script's last line was found
    std::vector<TextNode> texts;
    std::vector<std::string> lines;  // of the rendered text
    std::vector<int> rowCells;       // the number of cells of each table row
    int active = -1;
    int resources = -1;
    int ran = -1;
};

std::string PercentDecode(const std::string& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size()) {
            out += static_cast<char>(std::strtol(in.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

BrowserReport ParseReport(const std::string& dom) {
    BrowserReport report;
    const std::size_t start = dom.find("<pre id=\"report\">");
    if (start == std::string::npos) return report;
    std::istringstream lines(dom.substr(start + 17, dom.find("</pre>", start) - start - 17));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "TEXT") {
            TextNode node;
            int rendered = 0;
            std::string colour, encoded;
            fields >> node.fontSize >> rendered >> colour >> node.alignment >> node.weight >> node.fontStyle >> encoded;
            node.rendered = rendered == 1;
            node.colour = PercentDecode(colour);
            node.text = PercentDecode(encoded);
            report.texts.push_back(node);
        } else if (key == "LINE") {
            std::string encoded;
            fields >> encoded;
            report.lines.push_back(PercentDecode(encoded));
        } else if (key == "ROW") {
            int cells = -1;
            fields >> cells;
            report.rowCells.push_back(cells);
        } else if (key == "ACTIVE") {
            fields >> report.active;
        } else if (key == "RESOURCES") {
            fields >> report.resources;
        } else if (key == "RAN") {
            fields >> report.ran;
            report.complete = true;
        }
    }
    return report;
}

std::string FindChromium() {
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (access(path, X_OK) == 0) return path;
    return {};
}

// Loads folder/output.html through the wrapper in headless Chromium and
// returns the dumped DOM ("" when the browser could not be run).
std::string DumpWrapperDom(const std::string& chromium, const testsupport::TempDir& dir, const std::string& folder) {
    if (!platform::core::WriteWholeFile(platform::core::JoinPath(folder, "wrapper.html"), kWrapper)) return {};
    const std::string profile = dir / "profile";
    platform::core::MakeDirectory(profile);
    const std::string url = "file://" + platform::core::JoinPath(folder, "wrapper.html");
    const std::string userDataDir = "--user-data-dir=" + profile;
    std::vector<const char*> args = {"timeout", "120", chromium.c_str(), "--headless", "--no-sandbox",
                                     "--disable-gpu", "--disable-quic", "--no-first-run",
                                     "--disable-background-networking", "--disable-component-update",
                                     "--disable-sync", userDataDir.c_str(),
                                     // The wrapper reads the frame's document; both are local files.
                                     "--allow-file-access-from-files", "--dump-dom", url.c_str(), nullptr};
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execvp("timeout", const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(fds[1]);
    std::string dom;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) dom.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return dom;
}

// A TCP listener on the loopback interface that only counts the
// connections made to it.
class Listener {
public:
    Listener() {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_fd, 16) != 0 || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~Listener() {
        if (m_fd >= 0) close(m_fd);
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    bool Ready() const { return m_port != 0; }
    int Connections() {
        int count = 0;
        for (int fd; (fd = accept(m_fd, nullptr, nullptr)) >= 0; ++count) close(fd);
        return count;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Text as an XML reader reads it: entity references decoded, a CDATA
// section's content taken literally.
std::string XmlText(const std::string& raw) {
    std::string out;
    std::size_t at = 0;
    while (at < raw.size()) {
        const std::size_t cdata = raw.find("<![CDATA[", at);
        std::string plain = raw.substr(at, cdata == std::string::npos ? std::string::npos : cdata - at);
        for (const auto& [entity, character] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"},
                                                {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}})
            for (std::size_t e = 0; (e = plain.find(entity, e)) != std::string::npos; e += character.size())
                plain.replace(e, entity.size(), character);
        out += plain;
        if (cdata == std::string::npos) break;
        const std::size_t end = raw.find("]]>", cdata + 9);
        out += raw.substr(cdata + 9, end == std::string::npos ? std::string::npos : end - cdata - 9);
        at = end == std::string::npos ? raw.size() : end + 3;
    }
    return out;
}

// The texts of an engine's runs (no separators) as a browser should show them.
std::vector<std::string> RunTexts(const CDocxParser& engine) {
    std::vector<std::string> texts;
    for (const RunRecord& run : engine.m_arrRuns)
        if (!run.m_bParaEnd && !run.m_strText.empty()) texts.push_back(XmlText(run.m_strText));
    return texts;
}

class SavedPageInBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        chromium = FindChromium();
        ASSERT_FALSE(chromium.empty()) << "headless Chromium is needed: tools/install-deps.sh installs it";
    }

    // Renders the page of the engine's runs and checks that every piece of
    // text is rendered with a size above zero, that every run's text is
    // among them, and that the page holds, loads and runs nothing else.
    // Returns the browser's report.
    BrowserReport ExpectEveryTextVisible(const CDocxParser& engine, const std::string& folder,
                                         Listener* listener = nullptr) {
        EXPECT_EQ(WriteHtmlPreview(engine, platform::core::JoinPath(folder, "output.html")), 1);
        const BrowserReport report = ParseReport(DumpWrapperDom(chromium, dir, folder));
        EXPECT_TRUE(report.complete) << "the browser gave no report";
        std::string visible;
        for (const TextNode& node : report.texts) {
            EXPECT_GT(node.fontSize, 0) << node.text;
            EXPECT_TRUE(node.rendered) << node.text;
            if (node.fontSize > 0 && node.rendered) visible += node.text + "\n";
        }
        const std::vector<std::string> runs = RunTexts(engine);
        EXPECT_FALSE(runs.empty());
        for (const std::string& text : runs) EXPECT_NE(visible.find(text), std::string::npos) << text;
        EXPECT_EQ(report.active, 0);
        EXPECT_EQ(report.resources, 0);
        EXPECT_EQ(report.ran, 0);
        if (listener) {
            EXPECT_EQ(listener->Connections(), 0);
        }
        return report;
    }

    // Runs the Standard steps on the fixture and renders its page as
    // ExpectEveryTextVisible does.
    BrowserReport RenderFixture(const std::string& name);

    testsupport::TempDir dir;
    std::string chromium;
};

// Extracts the fixture into folder and runs the Standard steps on it (the
// caller holds the running flag).
void ExtractFixture(const std::string& name, const std::string& folder, CDocxParser& engine) {
    ASSERT_TRUE(platform::core::MakeDirectory(folder));
    Zip zip;
    ASSERT_EQ(zip.ExtractAll(FixturePath(name), folder), 1);
    ASSERT_EQ(engine.OpenDocumentXml(platform::core::JoinPath(folder, "word/document.xml")), 1);
    ASSERT_EQ(engine.ScanTags(), 1);
    engine.PruneTableTags();
    engine.ExtractRuns();
}

BrowserReport SavedPageInBrowser::RenderFixture(const std::string& name) {
    const std::string folder = dir / "package";
    RunningFlag running;
    CDocxParser engine;
    ExtractFixture(name, folder, engine);
    return ExpectEveryTextVisible(engine, folder);
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\n");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// The text nodes of the report whose text, less its surrounding white space,
// is text.
std::vector<TextNode> NodesWithText(const BrowserReport& report, const std::string& text) {
    std::vector<TextNode> nodes;
    for (const TextNode& node : report.texts)
        if (Trimmed(node.text) == text) nodes.push_back(node);
    return nodes;
}

class SavedPageOfFixture : public SavedPageInBrowser, public ::testing::WithParamInterface<const char*> {};

// Documents written by other programs, whose runs mostly take their size
// from a style (no w:sz of their own).
TEST_P(SavedPageOfFixture, EveryParagraphIsVisible) { RenderFixture(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Fixtures, SavedPageOfFixture, ::testing::Values("libreoffice.docx", "python-docx.docx"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param[0] == 'l' ? "LibreOffice" : "PythonDocx");
                         });

// A document whose paragraphs mix bold, italic, coloured and underlined runs
// (tests/fixtures/formatted.docx, written by LibreOffice: every run carries a
// properties block, most of them empty; the bold title's paragraph mark is
// bold): each of its paragraphs is one line of the rendered text, and each
// run is bold exactly when the source makes it bold.
TEST_F(SavedPageInBrowser, FormattedParagraphsAreLinesAndRunsKeepTheirWeight) {
    const BrowserReport report = RenderFixture("formatted.docx");

    const char* const paragraphs[] = {
        "Harbour survey notes", "The tide gauge was read every hour from dawn until dusk.",
        "Three pilings show cracks below the waterline and need repair.", "Replace piling P-12 before the storms.",
        "Piling P-12", "Checked in May", "cracked below", "Report closed by the harbour office."};
    std::string lines;
    for (const std::string& line : report.lines) lines += "[" + line + "]\n";
    for (const char* paragraph : paragraphs) {
        bool oneLine = false;
        for (const std::string& line : report.lines) oneLine = oneLine || line.find(paragraph) != std::string::npos;
        EXPECT_TRUE(oneLine) << paragraph << " is not one line of\n" << lines;
    }

    const struct {
        const char* text;  // a run's text, without its surrounding spaces
        int weight;
    } runs[] = {{"Harbour survey", 700}, {"notes", 700}, {paragraphs[1], 400}, {"Three pilings show", 400},
                {"cracks", 700}, {"below the waterline and", 400}, {"need repair", 400}, {".", 400},
                {"Replace piling", 400}, {"P-12", 700}, {"before the storms.", 400}, {"Piling", 400},
                {"Checked", 400}, {"in May", 400}, {"cracked", 700}, {"below", 400},
                {"Report closed by", 400}, {"the harbour office", 400}};
    for (const auto& run : runs) {
        const std::vector<TextNode> nodes = NodesWithText(report, run.text);
        for (const TextNode& node : nodes) EXPECT_EQ(node.weight, run.weight) << run.text;
        EXPECT_GT(nodes.size(), 0u) << run.text << " is not a text of its own";
    }
}

// A well-formed part whose texts hold markup, and whose style values would
// add declarations: the page shows the markup as text and fetches nothing.
TEST_F(SavedPageInBrowser, DocumentMarkupIsNeitherRunNorFetched) {
    Listener listener;
    ASSERT_TRUE(listener.Ready());
    const std::string remote = listener.Base();
    const std::string ran = "document.body.setAttribute('data-ran','1');document.title='ran';fetch('" + remote + "/f')";
    const std::string body =
        P(R("<img src=\"" + remote + "/i.png\" onerror=\"" + ran + "\"/><script>" + ran + "</script>",
            "<w:sz w:val=\"24\"/>")) +
        P(R("<![CDATA[<iframe src=\"" + remote + "/frame\"></iframe><script>" + ran + "</script>]]>")) +
        P(R("styled", "<w:rFonts w:ascii=\"x;background:url(" + remote + "/font)\"/>"
                      "<w:color w:val=\"red;background-image:url(" + remote + "/c)\"/>"
                      "<w:highlight w:val=\"yellow;background:url(" + remote + "/h)\"/>")) +
        Table(Row(Cell(P(R("<a href=\"" + remote + "/a\"><img src=\"" + remote + "/t.png\"></a>")))));
    OpenedEngine fx(Doc(body));
    ASSERT_TRUE(fx.opened);
    fx.ExtractAll();
    ExpectEveryTextVisible(fx.engine, fx.dir.path(), &listener);
}

// A centred run keeps its paragraph's style in the browser: its colour and
// size (and its highlight's span) apply to the centred text, which stands in
// the middle of its line, and the next paragraph is neither centred nor
// coloured.
TEST_F(SavedPageInBrowser, CentredRunKeepsItsColourAndSize) {
    const std::string centred = "<w:jc w:val=\"center\"/>";
    OpenedEngine fx(Doc(P(R("Centred title", "<w:color w:val=\"FF0000\"/><w:sz w:val=\"36\"/>"), centred) +
                        P(R("Centred and marked", "<w:color w:val=\"0000FF\"/><w:highlight w:val=\"yellow\"/>"
                                                  "<w:u w:val=\"single\"/><w:sz w:val=\"30\"/>"),
                          centred) +
                        P(R("Body text", "<w:color w:val=\"000000\"/><w:sz w:val=\"24\"/>"))));
    ASSERT_TRUE(fx.opened);
    fx.ExtractAll();
    const BrowserReport report = ExpectEveryTextVisible(fx.engine, fx.dir.path());
    struct Expected {
        const char* text;
        double px;  // points x 4/3
        const char* colour;
        const char* alignment;
    };
    const Expected expected[] = {{"Centred title", 24, "rgb(255, 0, 0)", "center"},
                                 {"Centred and marked", 20, "rgb(0, 0, 255)", "center"},
                                 {"Body text", 16, "rgb(0, 0, 0)", "start"}};
    for (const Expected& want : expected) {
        const TextNode* found = nullptr;
        for (const TextNode& node : report.texts)
            if (node.text.rfind(want.text, 0) == 0) found = &node;  // the last one ends in the page's tail space
        std::string seen;
        for (const TextNode& node : report.texts) seen += "[" + node.text + "] ";
        ASSERT_NE(found, nullptr) << want.text << " among " << seen;
        EXPECT_DOUBLE_EQ(found->fontSize, want.px) << want.text;
        EXPECT_EQ(found->colour, want.colour) << want.text;
        EXPECT_EQ(found->alignment, want.alignment) << want.text;
    }
}

// The words of text as a reader sees them: split at spaces, tabs and line
// ends, so "a\tb" is two words and "ab" one.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + " ") {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// Lines as one text, one per line; and as a listing for failure messages.
template <class Lines>
std::string LinesText(const Lines& lines) {
    std::string text;
    for (const auto& line : lines) text += std::string(line) + "\n";
    return text;
}
std::string LinesListing(const std::vector<std::string>& lines) {
    std::string listing;
    for (const std::string& line : lines) listing += "[" + line + "]\n";
    return listing;
}

// A document made by pandoc (tests/fixtures/pandoc-gaps.docx): columns
// split by tabs (inside a run and in runs of their own), line breaks between
// runs and inside a run, bold and italic written "<w:b />" and "<w:i />",
// and runs coloured 674E82 and 2E74B5, which read as numbers. The rendered
// text holds every source word apart, each line once, and each run drawn
// with the weight, slant and colour the source gives it.
TEST_F(SavedPageInBrowser, PandocDocumentKeepsWordsApartAndDrawsEveryEmphasisAndColour) {
    const BrowserReport report = RenderFixture("pandoc-gaps.docx");

    // The source's lines: each paragraph, split at its line breaks.
    const char* const lines[] = {
        "Tide readings",
        "Station\tReading\tLevel\tRemark",
        "T00045\tjudge\t7909\talone",
        "T00046\tpilot\t8120\tsound",
        "Readings with values and a line",
        "break between runs, then a second line",
        "break inside one run.",
        "Harvest of nectar fiber and grain with bold and italic words.",
        "ember juice grain beside harbour water and bold blue quay at dusk.",
        "Closing line of the readings.",
    };
    const std::string seen = LinesListing(report.lines);
    EXPECT_EQ(Words(LinesText(report.lines)), Words(LinesText(lines))) << seen;
    for (const char* line : lines) {
        int times = 0;
        for (const std::string& rendered : report.lines)
            times += rendered.substr(0, rendered.find_last_not_of(' ') + 1) == line;  // less the page's tail space
        EXPECT_EQ(times, 1) << "[" << line << "] among\n" << seen;
    }

    const char* const black = "rgb(0, 0, 0)";
    const struct {
        const char* text;  // a run's text, without its surrounding spaces
        int weight;
        const char* fontStyle;
        const char* colour;
    } runs[] = {{"Harvest of nectar", 400, "normal", black}, {"fiber", 700, "normal", black},
                {"grain", 400, "italic", black},             {"bold", 700, "normal", black},
                {"and italic", 700, "italic", black},        {"words", 700, "normal", black},
                {"ember juice grain", 400, "normal", "rgb(103, 78, 130)"},
                {"beside", 400, "normal", black},
                {"harbour water", 400, "normal", "rgb(46, 116, 181)"},
                {"bold blue quay", 700, "normal", "rgb(46, 116, 181)"},
                {"at dusk.", 400, "normal", black}};
    for (const auto& run : runs) {
        const std::vector<TextNode> nodes = NodesWithText(report, run.text);
        EXPECT_EQ(nodes.size(), 1u) << run.text << " is not a text of its own";
        if (nodes.empty()) continue;
        EXPECT_EQ(nodes[0].weight, run.weight) << run.text;
        EXPECT_EQ(nodes[0].fontStyle, run.fontStyle) << run.text;
        EXPECT_EQ(nodes[0].colour, run.colour) << run.text;
    }
}

// A document written the way Word writes a text box (tests/fixtures/
// textbox-word.docx): the box as a drawing (mc:Choice) and again as a
// picture (mc:Fallback) inside a paragraph with text of its own before and
// after it, a bold run, and a table with an empty cell and a cell merged
// down two rows. The page reads as the source: every word once and apart,
// the host's text in order on its line, each box paragraph once, each row
// with the source's three cells, bold where the source makes it bold.
TEST_F(SavedPageInBrowser, WordTextBoxAndMergedCellsReadAsTheSource) {
    const BrowserReport report = RenderFixture("textbox-word.docx");

    const char* const paragraphs[] = {"Survey of the northern basin", "Before the frame", "after the frame ends.",
                                      "Datum plane marker", "Reference bench quartz",
                                      "Gauge readings were steady through the night.", "Station", "Depth",
                                      "Remark", "Alder", "calm harbour water", "Birch", "4.5", "5.25",
                                      "rough swell", "Logged by the basin office."};
    const auto words = [](const std::string& text) {
        const std::vector<std::string> found = Words(text);
        return std::multiset<std::string>(found.begin(), found.end());
    };
    const std::string lines = LinesListing(report.lines);
    EXPECT_EQ(words(LinesText(report.lines)), words(LinesText(paragraphs))) << lines;

    const auto linesHolding = [&](const std::string& text) {
        int count = 0;
        for (const std::string& line : report.lines) count += line.find(text) != std::string::npos;
        return count;
    };
    for (const char* box : {"Datum plane marker", "Reference bench quartz"}) EXPECT_EQ(linesHolding(box), 1) << box << lines;
    bool hostInOrder = false;
    for (const std::string& line : report.lines) {
        const std::size_t before = line.find("Before the frame");
        hostInOrder = hostInOrder || (before != std::string::npos && line.find("after the frame ends.", before) != std::string::npos &&
                                      line.find("Datum") == std::string::npos);
    }
    EXPECT_TRUE(hostInOrder) << lines;

    EXPECT_EQ(report.rowCells, std::vector<int>({3, 3, 3, 3}));

    for (const auto& [text, weight] : {std::pair<const char*, int>{"Survey of the northern basin", 700},
                                       {"steady", 700}, {"Gauge readings were", 400}, {"Before the frame", 400}}) {
        int seen = 0;
        for (const TextNode& node : report.texts) {
            if (Trimmed(node.text) != text) continue;
            ++seen;
            EXPECT_EQ(node.weight, weight) << text;
        }
        EXPECT_EQ(seen, 1) << text;
    }
}

}  // namespace
