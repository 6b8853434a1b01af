// The quick check in front of the strict XML check may be unsure of
// anything, but what it finds whole the strict check finds whole too: a
// table of hand cases, the runs of real documents and seeded mutations of
// them (changed, cut and inserted bytes). The tags it remembers change no
// verdict, and the plain runs of real documents it answers itself.
#include <gtest/gtest.h>

#include <random>

#include "engine/document/QuickFragmentCheck.h"
#include "engine/document/XmlBytes.h"
#include "engine/document/XmlCheck.h"
#include "engine/salvage/Zip.h"
#include "parser_test_util.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"

using namespace xmlcheck;

namespace {

// "v" names the same namespace as "w"; "wpsCustomData" is too long a
// prefix for the quick check.
const std::vector<NamespaceBinding> kRoot = {{"w", std::string(kWordNamespace)},
                                             {"r", std::string(kRelationshipsNamespace)},
                                             {"w14", "urn:w14"},
                                             {"v", std::string(kWordNamespace)},
                                             {"wpsCustomData", "urn:custom"}};

// What follows a piece in the bytes it lies in; the quick check reads on
// past a piece, and must not take this for part of it.
const std::string kAfter = "></w:t></w:r></w:p></w:body></w:document>>>>>";

struct Verdicts {
    bool quick;       // as a piece of larger bytes
    bool quickAfter;  // the same, its first start tag read before
    bool strict;
};

Verdicts Judge(QuickFragmentCheck& quick, const std::vector<NamespaceBinding>& root, const std::string& piece) {
    const std::string bytes = piece + kAfter;
    const auto size = static_cast<std::int64_t>(piece.size());
    // The strict check as the run check sets it up.
    XmlChecker strict(XmlChecker::Mode::Fragment);
    strict.SetOuterBindings(root);
    strict.SetRunsHoldElementsOnly(true);
    Verdicts v{quick.SurelyWhole(bytes, 0, size), false, strict.Feed(piece) && strict.Finish()};
    const QuickFragmentCheck::StartTag first = quick.ReadStartTag(bytes, 0, size);
    v.quickAfter = first.end >= 0 ? quick.SurelyWhole(bytes, 0, size, &first) : v.quick;
    return v;
}

QuickFragmentCheck Bound(const std::vector<NamespaceBinding>& root, std::size_t tags = 64) {
    QuickFragmentCheck quick;
    quick.Bind(root, tags);
    return quick;
}

std::string Repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The runs of a fixture's document part ("<w:r>" or "<w:r " to the next
// "</w:r>"), with the prefixes its root declares.
std::vector<std::string> FixtureRuns(const std::string& name, std::vector<NamespaceBinding>& root) {
    testsupport::TempDir dir;
    const parsertest::RunningFlag running;  // the extraction runs while it is set
    Zip zip;
    EXPECT_EQ(zip.ExtractAll(parsertest::FixturePath(name), dir.path()), 1);
    std::string part;
    EXPECT_TRUE(platform::core::ReadWholeFile(platform::core::JoinPath(dir.path(), "word/document.xml"), part));
    const std::int64_t rootEnd = docxml::TagEndAt(part, static_cast<std::int64_t>(part.find("<w:document")));
    EXPECT_TRUE(rootEnd > 0 && RootBindings(std::string_view(part).substr(0, rootEnd), root)) << name;
    std::vector<std::string> runs;
    for (std::size_t at = part.find("<w:r"); at != std::string::npos; at = part.find("<w:r", at + 1)) {
        const std::size_t end = part.find("</w:r>", at);
        if (end == std::string::npos) break;
        if (part[at + 4] == '>' || part[at + 4] == ' ') runs.push_back(part.substr(at, end + 6 - at));
    }
    return runs;
}

}  // namespace

TEST(QuickFragmentCheck, TakesPlainRunsAndIsUnsureOfTheRest) {
    const struct {
        const char* what;
        std::string xml;
        bool quick;  // the quick check finds it whole
    } cases[] = {
        {"formatted run",
         "<w:r w:rsidRPr=\"00A1\"><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr>"
         "<w:t xml:space=\"preserve\">a &amp; b caf\xC3\xA9 &#233;&#x10000; \xF0\x9F\x98\x80 ]] ></w:t></w:r>",
         true},
        {"white space", "<w:r>\n\t<w:t\r\n xml:space = 'preserve' >a\tb\n</w:t></w:r>", true},
        {"white space in an end tag", "<w:r><w:t>a</w:t \n></w:r>", false},
        {"quotes and markup bytes in values", "<w:r><w:t w:a='\"&gt;' w:b=\"'>]]>\" xml:a=\"x\">c</w:t></w:r>", true},
        {"one name in other namespaces", "<w:r><w:x w:a=\"1\" w14:a=\"2\" a=\"3\" xml:a=\"4\"/></w:r>", true},
        {"text at the top", "a<w:x/>b<w:y></w:y>", true},
        {"one attribute twice", "<w:r><w:sz w:val=\"24\" w:val=\"26\"/></w:r>", false},
        {"one namespace under two prefixes", "<w:r><w:x w:a=\"1\" v:a=\"2\"/></w:r>", false},
        {"a declaration", "<w:r xmlns:x=\"urn:x\"><x:y/></w:r>", false},
        {"the default namespace declared", "<w:r xmlns=\"urn:x\"/>", false},
        {"a comment", "<w:r><!-- c --></w:r>", false},
        {"a processing instruction", "<w:r><?pi x?></w:r>", false},
        {"character data right in a run", "<w:r>w:rsidRPr=\"00B5\"><w:t>a</w:t></w:r>", false},
        {"a CDATA section", "<w:r><w:t><![CDATA[a<b]]></w:t></w:r>", false},
        {"an undeclared prefix", "<w:r><w15:x/></w:r>", false},
        {"the xml prefix on an element", "<w:r><xml:x/></w:r>", false},
        {"an xmlns prefix on an attribute", "<w:r><w:x xmlns:w=\"" + std::string(kWordNamespace) + "\"/></w:r>", false},
        {"a long prefix", "<w:r><wpsCustomData:x/></w:r>", false},
        {"a bare ampersand", "<w:r><w:t>a & b</w:t></w:r>", false},
        {"an unknown entity", "<w:r><w:t>&nbsp;</w:t></w:r>", false},
        {"a less-than in a value", "<w:r><w:t w:a=\"<\">a</w:t></w:r>", false},
        {"]]> in text", "<w:r><w:t>a]]>b</w:t></w:r>", false},
        {"a control character", std::string("<w:r><w:t>a\x01</w:t></w:r>"), false},
        {"a zero byte", std::string("<w:r><w:t>a") + '\0' + "b</w:t></w:r>", false},
        {"invalid UTF-8", "<w:r><w:t>\xC3(</w:t></w:r>", false},
        {"a surrogate", "<w:r><w:t>\xED\xA0\x80</w:t></w:r>", false},
        {"U+FFFE", "<w:r><w:t>\xEF\xBF\xBE</w:t></w:r>", false},
        {"a non-ASCII name", "<w:r><w:\xC3\xA9/></w:r>", false},
        {"two colons", "<w:r><w:a:b/></w:r>", false},
        {"an unclosed element", "<w:r><w:rPr></w:r>", false},
        {"a wrong end tag", "<w:r><w:t>a</w:rPr></w:r>", false},
        {"an end without start", "<w:r></w:t></w:r>", false},
        {"a run that lost its end tag", "<w:r><w:t>a</w:t>", false},
        {"no space between attributes", "<w:r><w:x w:a=\"1\"w:b=\"2\"/></w:r>", false},
        {"an unquoted value", "<w:r><w:x w:a=1/></w:r>", false},
        {"a slash apart from its >", "<w:r><w:x/ ></w:r>", false},
        {"a cut tag", "<w:r><w:x w:a=\"1\"", false},
        {"seventeen attributes",
         "<w:r><w:x a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\" i=\"\" j=\"\" k=\"\" l=\"\" m=\"\" n=\"\" "
         "o=\"\" p=\"\" q=\"\"/></w:r>",
         false},
        {"sixteen attributes",
         "<w:r><w:x a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\" i=\"\" j=\"\" k=\"\" l=\"\" m=\"\" n=\"\" "
         "o=\"\" p=\"\"/></w:r>",
         true},
        {"nested 33 deep", "<w:r>" + Repeated("<w:x>", 32) + Repeated("</w:x>", 32) + "</w:r>", false},
        {"nested 32 deep", "<w:r>" + Repeated("<w:x>", 31) + Repeated("</w:x>", 31) + "</w:r>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QuickFragmentCheck quick = Bound(kRoot);
        // Twice: the second time the tags are remembered.
        for (int round = 0; round < 2; ++round) {
            const Verdicts v = Judge(quick, kRoot, c.xml);
            EXPECT_EQ(v.quick, c.quick);
            EXPECT_EQ(v.quickAfter, c.quick);
            if (v.quick || v.quickAfter) {
                EXPECT_TRUE(v.strict);
            }
        }
    }
}

// A tag remembered in one piece is taken for itself in another only where
// it is the same tag: same bytes, wholly inside the piece.
TEST(QuickFragmentCheck, RememberedTagsChangeNoVerdict) {
    const std::vector<std::string> pieces = {
        "<w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t>a</w:t></w:r>",
        "<w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t>b</w:t></w:rPr>",
        "<w:r><w:rPr><w:b/></w:r>",
        "<w:r><w:t v=\"a>b\">d</w:t></w:r>",
        "<w:r><w:t v=\"a>b\">d</w:t></w:r>",
        "<w:r><w:sz w:val=\"24\"/><w:sz w:val=\"24\"/></w:r>",
        "<w:r><w:sz w:val=\"24\"",
        "<w:r><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/></w:r>",
        "<w:r><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\" "
        "w:cs=\"\"/></w:r>",
        "<w:r><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/>",
        "<w:r><w:t>",
        // Start tags of one shape with other values.
        "<w:r w:rsidR=\"00A1\" w:rsidRPr=\"00B2\"><w:t>a</w:t></w:r>",
        "<w:r w:rsidR=\"00C3\" w:rsidRPr=\"&amp;>\"><w:t>a</w:t></w:r>",
        "<w:r w:rsidR=\"00C3\" w:rsidRPr=\"a&b\"><w:t>a</w:t></w:r>",
        "<w:r w:rsidR=\"00C3\" w:rsidRPr=\"a<b\"><w:t>a</w:t></w:r>",
        "<w:r w:rsidR=\"00C3\" w:rsidRPr='00B2'><w:t>a</w:t></w:r>",
        "<w:r w:rsidR=\"00C3\" w:rsidRPr=\"00B2\" w:rsidR=\"1\"><w:t>a</w:t></w:r>",
        "<w:r w:rsidR=\"\" w:rsidRPr=\"\"/>",
        "<w:r w:rsidR=\"00C3\" w:rsidRPr=\"00B2",
    };
    QuickFragmentCheck remembering = Bound(kRoot);
    for (int round = 0; round < 3; ++round) {
        for (const std::string& piece : pieces) {
            SCOPED_TRACE(piece);
            QuickFragmentCheck fresh = Bound(kRoot);
            const Verdicts remembered = Judge(remembering, kRoot, piece);
            const Verdicts first = Judge(fresh, kRoot, piece);
            EXPECT_EQ(remembered.quick, first.quick);
            EXPECT_EQ(remembered.quickAfter, first.quickAfter);
            if (remembered.quick) {
                EXPECT_TRUE(remembered.strict);
            }
        }
    }
    // A remembered tag that reaches past the piece's end is no tag of it.
    const std::string tag = "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/>";
    EXPECT_TRUE(Judge(remembering, kRoot, "<w:r>" + tag + "</w:r>").quick);
    const std::string bytes = "<w:r>" + tag + "</w:r>" + kAfter;
    EXPECT_FALSE(remembering.SurelyWhole(bytes, 0, 5 + static_cast<std::int64_t>(tag.size()) - 1));
    // Nor is it sure of a piece too near the end of its bytes to read past.
    const std::string last = "<w:r>" + tag + "</w:r>";
    EXPECT_FALSE(remembering.SurelyWhole(last, 0, static_cast<std::int64_t>(last.size())));
}

TEST(QuickFragmentCheck, RealRunsAndTheirMutations) {
    std::mt19937 random(20240);
    const std::string inserted = "<&\"'>/=]: x\x80\x01";
    for (const char* name : {"report-libreoffice-rsid.docx", "report-pandoc-rsid.docx", "report-python-docx-rsid.docx",
                             "formatted.docx", "libreoffice.docx", "python-docx.docx"}) {
        SCOPED_TRACE(name);
        std::vector<NamespaceBinding> root;
        const std::vector<std::string> runs = FixtureRuns(name, root);
        ASSERT_FALSE(runs.empty());
        QuickFragmentCheck quick = Bound(root, 1024);
        std::size_t whole = 0, answered = 0;
        for (const std::string& run : runs) {
            const Verdicts v = Judge(quick, root, run);
            if (v.quick || v.quickAfter) {
                EXPECT_TRUE(v.strict) << run;
            }
            whole += v.strict ? 1 : 0;
            answered += v.quick && v.quickAfter ? 1 : 0;
            for (int m = 0; m < 8; ++m) {
                std::string changed = run;
                const std::size_t at = random() % changed.size();
                switch (m % 4) {
                    case 0: changed[at] = static_cast<char>(random() % 256); break;
                    case 1: changed.resize(at); break;
                    case 2: changed.insert(at, 1, inserted[random() % inserted.size()]); break;
                    default: changed.erase(at, 1 + random() % 3); break;
                }
                const Verdicts w = Judge(quick, root, changed);
                if (w.quick || w.quickAfter) {
                    EXPECT_TRUE(w.strict) << changed;
                }
            }
        }
        // Only runs with pictures (namespaces declared in them) are left
        // to the strict check.
        EXPECT_GE(answered * 10, whole * 9) << answered << " of " << whole;
    }
}
