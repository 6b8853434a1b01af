// Packages cut at every twentieth of their length: the Standard preview
// shows every paragraph whose text lies wholly inside the part of the
// document that zlib itself inflates from the bytes kept.
#include <cstdio>

#include "PreviewFixture.h"
#include "support/TestData.h"

using namespace platform;
using namespace testsupport;

namespace {

// This name marks the part whose inflated text is measured; everything else in the package is
// ignored.
constexpr char kDocumentName[] = "word/document.xml";

// Where the data of the package's document part begins (0 when no local
// header names it).
std::size_t DocumentDataStart(const std::string& package) {
    // Each local header signature is walked in turn. A header is 30 bytes, with the name length at
    // offset 26 and the extra length at 28, both little-endian. For example, a header at 0 naming
    // the 17-byte part with no extra field has its data at 47.
    const std::string name = kDocumentName;
    for (std::size_t at = package.find("PK\x03\x04"); at != std::string::npos;
         at = package.find("PK\x03\x04", at + 1)) {
        // The walk stops when a header and its name would run past the end, as happens near the
        // cut in a truncated package.
        if (at + 30 + name.size() > package.size()) break;
        const auto u16 = [&](std::size_t i) {
            return static_cast<std::size_t>(static_cast<unsigned char>(package[i]) |
                                            (static_cast<unsigned char>(package[i + 1]) << 8));
        };
        // The name length is compared first, so the name comparison reads only that header's name
        // field.
        if (u16(at + 26) == name.size() && package.compare(at + 30, name.size(), name) == 0)
            return at + 30 + u16(at + 26) + u16(at + 28);
    }
    // A real data start is never 0, since a header always precedes the data, so 0 can safely mean
    // not found.
    return 0;
}

// A text of the document and where it must lie wholly inside the inflated
// part: its paragraph's end, or its table's end for a cell.
struct Expected {
    std::string text;
    std::size_t end;
};

// Each text is searched for as element content, between a closing > and an opening <. A text that
// is not found is reported and skipped.
std::vector<Expected> Expectations(const std::string& documentXml, const std::vector<std::string>& texts) {
    std::vector<Expected> out;
    for (const std::string& text : texts) {
        const std::size_t at = documentXml.find(">" + text + "<");
        EXPECT_NE(at, std::string::npos) << text;
        if (at == std::string::npos) continue;
        // The offsets 6 and 8 are the lengths of the closing tags, so each end points just past
        // its tag.
        const std::size_t paragraphEnd = documentXml.find("</w:p>", at) + 6;
        const std::size_t tableStart = documentXml.rfind("<w:tbl>", at);
        const std::size_t tableEnd = documentXml.rfind("</w:tbl>", at);
        // The text is inside a table when the last <w:tbl> before it is not closed before it. A
        // cell then counts only once the whole table inflates.
        const bool inTable = tableStart != std::string::npos && (tableEnd == std::string::npos || tableEnd < tableStart);
        out.push_back({text, inTable ? documentXml.find("</w:tbl>", at) + 8 : paragraphEnd});
    }
    return out;
}

struct SweepCase {
    std::string label;
    std::string package;
    std::vector<std::string> texts;
};

const std::vector<std::string> kFixtureTexts = {
    "Harbour survey notes for the northern pier.", "The tide gauge was read every hour from dawn until dusk.",
    "Three pilings show cracks below the waterline and need repair.",
    "The next inspection is planned for the first week of spring.", "Piling", "Condition", "P-12", "cracked",
    "P-17", "sound", "Report closed by the harbour office."};

// A package whose document part is large (several 16 KiB blocks
// compressed), with a picture after it.
SweepCase GeneratedCase() {
    SweepCase c;
    c.label = "Generated";
    const char* words[] = {"pier", "tide", "gauge", "crack", "piling", "survey", "harbour", "spring",
                           "repair", "office", "dawn", "dusk", "water", "line", "week", "north"};
    std::string body;
    // The fixed seed and linear congruential step make the package identical on every run. Bits 16
    // and up of the seed pick one of the 16 words.
    std::uint32_t seed = 7;
    for (int i = 0; i < 4000; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", i);
        std::string text = std::string("Paragraph ") + number + ":";
        for (int w = 0; w < 8; ++w) {
            seed = seed * 1103515245u + 12345u;
            text += std::string(" ") + words[(seed >> 16) % 16];
        }
        text += ".";
        // Every fortieth paragraph, 100 of the 4000, becomes an expected text, spread through the
        // whole document.
        if (i % 40 == 0) c.texts.push_back(text);
        body += "<w:p w:rsidR=\"00A1B2C3\"><w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:t>" + text +
                "</w:t></w:r></w:p>";
    }
    ZipBuilder zip;
    zip.Add("[Content_Types].xml",
            "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    std::string xml = DocumentXml({});
    // The body goes in right after the opening <w:body>; 8 is that tag's length.
    xml.insert(xml.find("<w:body>") + 8, body);
    zip.Add(kDocumentName, xml);
    zip.Add("word/media/image1.bmp", PictureBytes(QColor(40, 90, 160), "BMP", 200, 100), ZipMethod::Stored);
    ZipLayout at;
    c.package = zip.Build(&at);
    // The document part is entries[1], since it is added second. Its compressed size must stay
    // long enough for several cuts to land inside its data.
    EXPECT_GT(at.entries[1].dataSize, 2u * 16384u);
    return c;
}

SweepCase FixtureCase(const std::string& label, const std::string& file) {
    SweepCase c;
    c.label = label;
    EXPECT_TRUE(core::ReadWholeFile(FixturePath(file), c.package)) << file;
    c.texts = kFixtureTexts;
    return c;
}

class PreviewCutSweepTest : public PreviewFixture, public ::testing::WithParamInterface<int> {};

TEST_P(PreviewCutSweepTest, EveryParagraphInflatableFromTheBytesKeptIsShown) {
    const SweepCase c = GetParam() == 0   ? FixtureCase("LibreOffice", "libreoffice.docx")
                        : GetParam() == 1 ? FixtureCase("PythonDocx", "python-docx.docx")
                                          : GeneratedCase();
    const std::size_t dataStart = DocumentDataStart(c.package);
    ASSERT_GT(dataStart, 0u);
    // Expected ends are measured in the whole inflated XML, the same text the cut prefixes are
    // inflated into.
    const std::string documentXml = InflatePrefix(c.package.substr(dataStart));
    const std::vector<Expected> expected = Expectations(documentXml, c.texts);
    int shownSomewhere = 0;
    for (int twentieths = 1; twentieths < 20; ++twentieths) {
        // For a 100000-byte package, 7/20 keeps 35000 bytes.
        const std::size_t length = c.package.size() * static_cast<std::size_t>(twentieths) / 20;
        SCOPED_TRACE(c.label + " cut to " + std::to_string(twentieths) + "/20");
        // This holds what zlib alone recovers from the kept bytes of the document data; it is
        // empty when the cut comes before the data starts.
        const std::string inflatable =
            length > dataStart ? InflatePrefix(c.package.substr(dataStart, length - dataStart)) : std::string();
        Run(Input("cut.docx", Truncated(c.package, length)), RECOVERY_STANDARD);
        const std::string pane = PaneText();
        for (const Expected& e : expected) {
            // Texts that end beyond the inflated prefix are not required; the pane may still show
            // more than the prefix.
            if (e.end > inflatable.size()) continue;
            ++shownSomewhere;
            EXPECT_TRUE(Contains(pane, e.text)) << e.text;
        }
    }
    // The sweep reached cuts inside the document part's data.
    EXPECT_GT(shownSomewhere, 0);
}

// The names match the cases GetParam selects, so a failure names its package.
INSTANTIATE_TEST_SUITE_P(Packages, PreviewCutSweepTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == 0   ? "LibreOffice"
                                                : param.param == 1 ? "PythonDocx"
                                                                   : "Generated");
                         });

}  // namespace
