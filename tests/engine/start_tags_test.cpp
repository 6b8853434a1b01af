// The lenient start-tag reader that the relationship, content-type and
// reference-pruning code share: what it reads from a tag, and where it gives up.
#include <gtest/gtest.h>

#include "engine/rebuild/StartTags.h"

using namespace docxml;

namespace {

// Attributes as "name=value|" with their offsets, for one comparison.
std::string Attributes(const StartTag& tag) {
    // Each attribute reads as "name=value@from-to|"; in "<a b=\"1\">" the span of b is 2-8, from
    // the space after the name to one past the closing quote.
    std::string out;
    for (const TagAttribute& a : tag.attributes)
        out += std::string(a.name) + "=" + std::string(a.value) + "@" + std::to_string(a.from) + "-" +
               std::to_string(a.to) + "|";
    return out;
}

}  // namespace

// whole is what ReadStartTag returns; end is the offset one past the closing '>' and stays 0 when
// the tag is not whole; empty marks a tag closed by "/>".
TEST(StartTags, ReadsNameAttributesAndEnd) {
    struct Case {
        const char* xml;
        bool whole;
        const char* name;
        const char* attributes;
        std::size_t end;
        bool empty;
    };
    // In "<a  r:id = '2>' c=\"\"/>", r:id spans 2-15 and c spans 15-20, because each attribute's
    // span starts at the white space after the one before; the '>' inside quotes does not end the
    // tag.
    const Case cases[] = {
        {"<a>", true, "a", "", 3, false},
        {"<w:p/>", true, "w:p", "", 6, true},
        {"<w:p \t\r\n/>x", true, "w:p", "", 10, true},
        {"<a b=\"1\">", true, "a", "b=1@2-8|", 9, false},
        {"<a  r:id = '2>' c=\"\"/>", true, "a", "r:id=2>@2-15|c=@15-20|", 22, true},
        {"<a b=\"&amp;\">", true, "a", "b=&amp;@2-12|", 13, false},  // values as written
        // Cut off or not an attribute list: what came before stays.
        {"<a b=\"1\"", false, "a", "b=1@2-8|", 0, false},
        {"<a b=\"1", false, "a", "", 0, false},
        {"<a b c=\"1\">", false, "a", "", 0, false},
        {"<a b=1>", false, "a", "", 0, false},
        {"<a b=\"1\"/ >", false, "a", "b=1@2-8|", 0, false},
        {"<a", false, "a", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        StartTag tag;
        // Every case is read from offset 0, and the attributes read before a cut or a bad one stay
        // in tag.
        EXPECT_EQ(ReadStartTag(c.xml, 0, tag), c.whole);
        EXPECT_EQ(tag.name, c.name);
        EXPECT_EQ(Attributes(tag), c.attributes);
        EXPECT_EQ(tag.end, c.end);
        EXPECT_EQ(tag.empty, c.empty);
    }
}

TEST(StartTags, QualifiedNameParts) {
    EXPECT_EQ(PrefixOf("r:id"), "r");
    EXPECT_EQ(LocalOf("r:id"), "id");
    // A name with no colon has an empty prefix and is its own local part.
    EXPECT_EQ(PrefixOf("xmlns"), "");
    EXPECT_EQ(LocalOf("xmlns"), "xmlns");
}

TEST(StartTags, ElementsOfANameUpToTheFirstCutOne) {
    const std::string xml =
        "<Types><Override PartName=\"/a&amp;b\"/><Overrides x=\"1\"/>"
        "<Override PartName='/c'></Override ><Override PartName=\"/d\">";
    // "Overrides" is skipped, since only the exact name matches, and the last Override, with no
    // end tag, is not listed.
    const std::vector<ElementSpan> elements = ParseElements(xml, "Override");
    ASSERT_EQ(elements.size(), 2u);
    // Attribute values come back with references decoded, and a missing attribute reads as "".
    EXPECT_EQ(elements[0].Attribute("PartName"), "/a&b");
    EXPECT_EQ(xml.substr(elements[0].begin, elements[0].end - elements[0].begin), "<Override PartName=\"/a&amp;b\"/>");
    EXPECT_EQ(elements[1].Attribute("PartName"), "/c");
    EXPECT_EQ(elements[1].Attribute("ContentType"), "");
    EXPECT_EQ(xml.substr(elements[1].begin, elements[1].end - elements[1].begin),
              "<Override PartName='/c'></Override >");
}

TEST(StartTags, DecodesReferencesAndKeepsUnknownOnes) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a&lt;b&gt;&amp;&quot;&apos;", "a<b>&\"'"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"&#xE9;&#x20AC;&#x1F600;", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"&bogus; &#0; &#x110000; &#65 &", "&bogus; &#0; &#x110000; &#65 &"},
    };
    // Numeric references become UTF-8, while unknown names, zero, values above 0x10FFFF and
    // references with no ';' stay as written.
    for (const auto& c : cases) EXPECT_EQ(DecodeXmlText(c.in), c.out) << c.in;
}
