// A document part that came out of its package whole (decoded to its end,
// with the CRC-32 its records give) holds no debris of a damaged stream: its
// runs are not checked, and it gives the text it gave before there was a
// check, in both modes. Any damage to the part's compressed data, or a
// CRC-32 that cannot vouch for it, keeps the check on. The extraction also
// tells a part decoded in step (in one pass, to its recorded length) from
// one whose stream may have lost its step.
#include <gtest/gtest.h>

#include "engine/salvage/Zip.h"
#include "parser_xml.h"
#include "recovery_harness.h"
#include "support/ZipBuilder.h"
#include "zip_test_util.h"

using namespace parsertest;
using namespace recoverytest;

namespace {

// A run that a producer wrote with markup inside its text: the run check
// drops it, a part known whole keeps it as it always was.
const std::string kOddRun = "<w:r><w:t>Lodge sK<w:sz w:val=\"24\"/>rnt wca</w:t></w:r>";

std::string Document() {
    std::string body = P(R("opening words")) + P(R("before") + kOddRun);
    for (int i = 0; i < 200; ++i) body += P(R("filler paragraph " + std::to_string(i)));
    return kPartHead + body + kPartTail;
}

struct Case {
    const char* name;
    testsupport::ZipMethod method;
    // Changes the built package, whose document data lies in data.
    void (*damage)(std::string& package, const testsupport::ZipLayout::Entry& data);
    PartDecoding decoding;
};

void Flip(std::string& package, std::uint64_t at) { package[at] = static_cast<char>(package[at] ^ 0xFF); }

constexpr testsupport::ZipMethod kDeflated = testsupport::ZipMethod::Deflated;
constexpr testsupport::ZipMethod kStored = testsupport::ZipMethod::Stored;

const Case kCases[] = {
    {"intact", kDeflated, [](std::string&, const testsupport::ZipLayout::Entry&) {}, PartDecoding::Whole},
    {"first data byte changed", kDeflated,
     [](std::string& p, const testsupport::ZipLayout::Entry& e) { Flip(p, e.data); }, PartDecoding::Shifted},
    {"a middle data byte changed", kDeflated,
     [](std::string& p, const testsupport::ZipLayout::Entry& e) { Flip(p, e.data + e.dataSize / 2); },
     PartDecoding::Shifted},
    {"last data byte changed", kDeflated,
     [](std::string& p, const testsupport::ZipLayout::Entry& e) { Flip(p, e.data + e.dataSize - 1); },
     PartDecoding::Shifted},
    {"data cut short", kDeflated,
     [](std::string& p, const testsupport::ZipLayout::Entry& e) { p.resize(e.data + e.dataSize / 2); },
     PartDecoding::Shifted},
    // Decoded to its length, but nothing vouches for its bytes.
    {"CRC-32 zeroed", kDeflated,
     [](std::string& p, const testsupport::ZipLayout::Entry& e) { p.replace(e.header + 14, 4, std::string(4, '\0')); },
     PartDecoding::InStep},
    // A changed byte of stored data changes that byte only.
    {"a stored part with a changed byte", kStored,
     [](std::string& p, const testsupport::ZipLayout::Entry& e) { Flip(p, e.data + e.dataSize / 2); },
     PartDecoding::InStep},
    {"a stored part cut short", kStored,
     [](std::string& p, const testsupport::ZipLayout::Entry& e) { p.resize(e.data + e.dataSize / 2); },
     PartDecoding::Shifted},
};

}  // namespace

TEST(WholePart, OnlyAPartThatCameOutWholeSkipsTheRunCheck) {
    const std::string xml = Document();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        testsupport::ZipBuilder builder;
        builder.Add("word/document.xml", xml, c.method);
        testsupport::ZipLayout layout;
        std::string package = builder.Build(&layout);
        c.damage(package, layout.entries[0]);
        ziptest::ZipRun run;
        platform::core::WriteWholeFile(run.Archive(), package);
        Zip zip;
        ASSERT_EQ(zip.ExtractAll(run.Archive(), run.Dest() + "/"), 1);
        const std::string part = run.Dest() + "/word/document.xml";
        const PartDecoding decoding = DecodingFrom(zip.WroteWhole(part), zip.WroteInStep(part));
        EXPECT_EQ(static_cast<int>(decoding), static_cast<int>(c.decoding));
        const bool whole = decoding == PartDecoding::Whole;
        std::string extracted;
        platform::core::ReadWholeFile(part, extracted);
        if (whole) {
            EXPECT_EQ(extracted, xml);
        }
        for (const Mode mode : {Mode::Standard, Mode::Advanced}) {
            SCOPED_TRACE(mode == Mode::Standard ? "Standard" : "Advanced");
            const Outcome out = Recover(extracted, mode, {}, {}, nullptr, decoding);
            if (!out.written) {
                EXPECT_FALSE(whole);
                continue;
            }
            // The odd run: kept as before when whole, dropped otherwise.
            EXPECT_EQ(Occurrences(out.output, "Lodge sK"), whole ? 1u : 0u) << out.output;
            if (whole) {
                EXPECT_EQ(Occurrences(out.output, "opening words"), 1u);
                EXPECT_EQ(Occurrences(out.output, "filler paragraph 199"), 1u);
                // Standard shows it as its text; Advanced copies the piece.
                EXPECT_EQ(Occurrences(out.output, mode == Mode::Standard ? "Lodge sK&lt;w:sz" : kOddRun), 1u);
            }
        }
    }
    // A file that no extraction wrote, and a path that names none.
    Zip zip;
    EXPECT_FALSE(zip.WroteWhole("/nonexistent/word/document.xml"));
    EXPECT_FALSE(zip.WroteWhole("document.xml"));
    EXPECT_FALSE(zip.WroteInStep("/nonexistent/word/document.xml"));
}
