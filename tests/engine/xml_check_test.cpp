// The well-formedness check of body pieces and parts: what it accepts and
// refuses, the same whether the bytes come whole or in small chunks.
#include <gtest/gtest.h>

#include "engine/document/MemoryAllowance.h"
#include "engine/document/XmlCheck.h"

using namespace xmlcheck;

namespace {

// Bindings that fragments are checked under, as if declared on an enclosing root: w and r with the
// word and relationship namespaces, and w14 on its own URN.
const std::vector<NamespaceBinding> kRoot = {
    {"w", std::string(kWordNamespace)}, {"r", std::string(kRelationshipsNamespace)}, {"w14", "urn:w14"}};

// The fragment fed in chunks of the given size.
bool FragmentInChunks(std::string_view xml, std::size_t chunk) {
    // Feed returns false at the first refusal; Finish gives the final verdict, since faults such
    // as an unclosed element show only at the end.
    XmlChecker checker(XmlChecker::Mode::Fragment);
    checker.SetOuterBindings(kRoot);
    // substr clamps the last chunk: ten bytes in chunks of four are fed as 4, 4 and 2.
    for (std::size_t at = 0; at < xml.size(); at += chunk)
        if (!checker.Feed(xml.substr(at, chunk))) return false;
    return checker.Finish();
}

// Document mode takes no outer bindings; one byte per Feed splits the declaration, every tag and
// every multi-byte UTF-8 sequence across calls.
bool DocumentInBytes(std::string_view xml) {
    XmlChecker checker(XmlChecker::Mode::Document);
    for (char c : xml)
        if (!checker.Feed(std::string_view(&c, 1))) return false;
    return checker.Finish();
}

}  // namespace

TEST(XmlCheck, Fragments) {
    struct Case {
        const char* what;
        std::string xml;
        bool ok;
    };
    // Attributes clash by expanded name: the same namespace URI and local name is refused under
    // one prefix or two, while the same local name in two URIs, or once without a prefix, is
    // accepted.
    const Case cases[] = {
        {"paragraph", "<w:p w:rsidR=\"00A1\"><w:r><w:t xml:space='preserve'>a &amp; b &#233;&#x10000;</w:t></w:r> </w:p>", true},
        {"own declaration", "<w:p><x:y xmlns:x=\"urn:x\" x:a=\"1\"/></w:p>", true},
        {"comment, PI, CDATA", "<w:p><!-- <w:p> --><?pi x?><w:t><![CDATA[<w:p>]]></w:t></w:p>", true},
        {"UTF-8 text", "<w:p>caf\xC3\xA9 \xF0\x9F\x98\x80</w:p>", true},
        {"unclosed element", "<w:p><w:r></w:p>", false},
        {"end without start", "<w:p></w:r></w:p>", false},
        {"cut name", "<w:p><w: w:val=\"1\"/></w:p>", false},
        {"attribute without value", "<w:p w:rsidR></w:p>", false},
        {"unquoted value", "<w:p w:rsidR=1></w:p>", false},
        {"no space between attributes", "<w:p a=\"1\"b=\"2\"></w:p>", false},
        {"twice the same attribute", "<w:p a=\"1\" a=\"2\"></w:p>", false},
        {"same namespace twice", "<w:p xmlns:v=\"" + std::string(kWordNamespace) + "\" w:a=\"1\" v:a=\"2\"></w:p>", false},
        {"same namespace under two of the tag's own prefixes",
         "<w:p xmlns:a=\"urn:x\" xmlns:b=\"urn:x\" a:v=\"1\" b:v=\"2\"></w:p>", false},
        {"same local name in two namespaces", "<w:p xmlns:a=\"urn:x\" xmlns:b=\"urn:y\" a:v=\"1\" b:v=\"2\"></w:p>", true},
        {"same local name with and without a prefix", "<w:p v=\"1\" w:v=\"2\" xml:v=\"3\"></w:p>", true},
        {"one prefix declared twice", "<w:p xmlns:a=\"urn:x\" xmlns:a=\"urn:y\"></w:p>", false},
        {"undeclared element prefix", "<w:p><w15:x/></w:p>", false},
        {"undeclared attribute prefix", "<w:p wp14:a=\"1\"></w:p>", false},
        {"declaration out of scope", "<w:p><x:y xmlns:x=\"urn:x\"/><x:z/></w:p>", false},
        {"bare ampersand", "<w:p>a & b</w:p>", false},
        {"unknown entity", "<w:p>&nbsp;</w:p>", false},
        {"reference to a control character", "<w:p>&#1;</w:p>", false},
        {"less-than in a value", "<w:p a=\"<\"></w:p>", false},
        {"]]> in text", "<w:p>a]]>b</w:p>", false},
        {"unterminated comment", "<w:p><!-- </w:p>", false},
        {"double dash in comment", "<w:p><!-- a -- b --></w:p>", false},
        {"unterminated CDATA", "<w:p><![CDATA[ </w:p>", false},
        {"unterminated PI", "<w:p><?pi </w:p>", false},
        {"XML declaration inside", "<w:p><?xml version=\"1.0\"?></w:p>", false},
        {"doctype", "<w:p><!DOCTYPE x></w:p>", false},
        {"control character", std::string("<w:p>a\x01</w:p>"), false},
        {"zero byte", std::string("<w:p>a\0b</w:p>", 12), false},
        {"invalid UTF-8", "<w:p>\xC3(</w:p>", false},
        {"overlong UTF-8", "<w:p>\xC0\xAF</w:p>", false},
        {"surrogate", "<w:p>\xED\xA0\x80</w:p>", false},
        {"U+FFFE", "<w:p>\xEF\xBF\xBE</w:p>", false},
        {"non-ASCII name", "<w:p><w:\xC3\xA9/></w:p>", false},
        {"empty prefix declaration", "<w:p xmlns:x=\"\"></w:p>", false},
        {"name with two colons", "<w:p><w:a:b/></w:p>", false},
    };
    // Whole and byte-by-byte feeding must give the same verdict for every case.
    for (const Case& c : cases) {
        EXPECT_EQ(IsWellFormedFragment(c.xml, kRoot), c.ok) << c.what;
        EXPECT_EQ(FragmentInChunks(c.xml, 1), c.ok) << c.what << " (byte by byte)";
    }
}

namespace {

// A paragraph whose start tag carries declarations, then one attribute for
// each name that name(i) gives for i below count, then extra.
std::string LargeTag(const std::string& declarations, int count, std::string (*name)(int), const std::string& extra = "") {
    std::string xml = "<w:p" + declarations;
    // Each attribute gets the value 1: count 3 with names n0..n2 gives ` n0="1" n1="1" n2="1"`,
    // and extra follows the last one.
    for (int i = 0; i < count; ++i) xml += " " + name(i) + "=\"1\"";
    return xml + extra + "><w:r><w:t>text</w:t></w:r></w:p>";
}

// With plain names n0..n99999 the attributes alone take 1,088,890 bytes: 7 bytes each for n0..n9,
// rising to 11 bytes each for n10000..n99999.
constexpr int kMany = 100000;

}  // namespace

TEST(XmlCheck, TagsOfManyAttributesAreCheckedForNamesWrittenTwice) {
    struct Case {
        const char* what;
        std::string xml;
        bool ok;
    };
    const std::string twoNamespaces = " xmlns:a=\"urn:x\" xmlns:b=\"urn:y\"";
    const std::string oneNamespace = " xmlns:a=\"urn:x\" xmlns:b=\"urn:x\"";
    const auto plain = [](int i) { return "n" + std::to_string(i); };
    const auto inA = [](int i) { return "a:n" + std::to_string(i); };
    // Odd i goes under a:, even i under b:, both with i / 2: 0 gives b:n0, 1 gives a:n0, 2 gives
    // b:n1, so kMany attributes give 50,000 local names, each under both prefixes.
    const auto inAandB = [](int i) { return (i % 2 ? "a:n" : "b:n") + std::to_string(i / 2); };
    // Both prefixes bound to one URI make each pair the same expanded name, while distinct URIs
    // keep them apart; in the last case the clash is the very last attribute, b:n99999 after
    // a:n99999.
    const Case cases[] = {
        {"100,000 distinct names", LargeTag("", kMany, plain), true},
        {"the first name again at the end", LargeTag("", kMany, plain, " n0=\"2\""), false},
        {"each local name in two namespaces", LargeTag(twoNamespaces, kMany, inAandB), true},
        {"each local name under two prefixes of one namespace", LargeTag(oneNamespace, kMany, inAandB), false},
        {"the last local name under a second prefix of its namespace",
         LargeTag(oneNamespace, kMany, inA, " b:n" + std::to_string(kMany - 1) + "=\"2\""), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWellFormedFragment(c.xml, kRoot), c.ok) << c.what;
        // 64 KiB chunks spread the tag over about seventeen Feed calls, so a name in one chunk is
        // checked against names from earlier ones.
        EXPECT_EQ(FragmentInChunks(c.xml, 65536), c.ok) << c.what << " (in 64 KiB chunks)";
    }
}

TEST(XmlCheck, TagWhoseAttributesOutgrowTheAllowanceIsRefused) {
    const std::string xml = LargeTag("", kMany, [](int i) { return "n" + std::to_string(i); });
    // 64 << 20 is 67,108,864 bytes; of this and the 1 MiB allowance, only the larger lets the tag
    // through.
    constexpr std::size_t kAmple = std::size_t(64) << 20;
    for (const std::size_t bytes : {std::size_t(1) << 20, kAmple}) {
        MemoryAllowance allowance(bytes);
        {
            XmlChecker checker(XmlChecker::Mode::Fragment);
            checker.SetOuterBindings(kRoot);
            checker.SetMemoryAllowance(&allowance);
            // && skips Finish once Feed has refused.
            EXPECT_EQ(checker.Feed(xml) && checker.Finish(), bytes == kAmple) << bytes;
        }
        // All that the check held is given back.
        EXPECT_TRUE(allowance.Take(bytes)) << bytes;
    }
}

TEST(XmlCheck, Documents) {
    struct Case {
        const char* what;
        std::string xml;
        bool ok;
    };
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    // A byte-order mark may open a document without a declaration and a comment may follow the
    // root, but a declaration must start at byte 0 and name UTF-8.
    const Case cases[] = {
        {"declaration and root", decl + "<a xmlns=\"urn:a\"><b/></a>", true},
        {"byte-order mark, no declaration", "\xEF\xBB\xBF<a/>\n<!-- c -->", true},
        {"empty", "", false},
        {"white space only", decl + " ", false},
        {"two roots", decl + "<a/><b/>", false},
        {"text after the root", decl + "<a/>x", false},
        {"cut root", decl + "<a><b/>", false},
        {"other encoding", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", false},
        {"declaration not first", " " + decl + "<a/>", false},
        {"CDATA outside the root", decl + "<![CDATA[x]]><a/>", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWellFormedDocument(c.xml), c.ok) << c.what;
        EXPECT_EQ(DocumentInBytes(c.xml), c.ok) << c.what << " (byte by byte)";
    }
}

TEST(XmlCheck, RootBindingsAndReferences) {
    std::vector<NamespaceBinding> bindings;
    // RootBindings reads the declarations of the first start tag after the XML declaration,
    // keeping their written order, so r is second.
    ASSERT_TRUE(RootBindings("<?xml version=\"1.0\"?>\n<w:document xmlns:w=\"urn:w\" xmlns:r=\"urn:r\">", bindings));
    ASSERT_EQ(bindings.size(), 2u);
    EXPECT_EQ(bindings[1].prefix, "r");
    EXPECT_EQ(bindings[1].uri, "urn:r");

    XmlChecker checker(XmlChecker::Mode::Fragment);
    checker.SetOuterBindings(kRoot);
    // Turned on before feeding so that references are recorded as the fragment is read.
    checker.CollectReferences(true);
    ASSERT_TRUE(checker.Feed("<w:p><w:hyperlink r:id=\"rId5\"/><a:blip xmlns:a=\"urn:a\" r:embed=\"rId6\"/>"
                             "<w:footnoteReference w:id=\"1\"/><w:commentReference w:id=\"0\"/><w:x id=\"rId7\"/></w:p>"));
    ASSERT_TRUE(checker.Finish());
    const std::vector<Reference>& refs = checker.References();
    // Four of the five elements count: r:id, r:embed, and the w:id of the footnote and comment
    // references; the unprefixed id on w:x does not, and the list follows document order.
    ASSERT_EQ(refs.size(), 4u);
    EXPECT_EQ(refs[0].id, "rId5");
    EXPECT_EQ(refs[1].id, "rId6");
    EXPECT_EQ(refs[2].kind, Reference::Footnote);
    EXPECT_EQ(refs[3].kind, Reference::Comment);
}
