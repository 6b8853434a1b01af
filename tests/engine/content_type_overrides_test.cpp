// Every part that the rebuild moves in is typed as its relationship
// requires: when the package's content types lack an Override for it, one is
// added; an Override never names a part that is absent.
#include <gtest/gtest.h>

#include "engine/rebuild/RelatedParts.h"
#include "engine/rebuild/RelationshipContentTypes.h"
#include "platform/core/ByteFile.h"
#include "recovery_harness.h"

using namespace recoverytest;

namespace {

// A relationship type is this prefix plus a short name, such as "footnotes" or "image".
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// A Word content type is this prefix plus a part kind, such as "footnotes+xml".
const std::string kWordType = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

std::string Relationships(const std::string& elements) {
    return "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           elements + "</Relationships>";
}
std::string Relationship(const std::string& id, const std::string& type, const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + kRel + type + "\" Target=\"" + target + "\"/>";
}
// The png Default types the picture part, so the picture needs no Override.
std::string ContentTypes(const std::string& overrides) {
    return "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"png\" ContentType=\"image/png\"/>" +
           overrides + "</Types>";
}
// Part names start with "/", so "word/document.xml" becomes "/word/document.xml".
std::string Override(const std::string& part, const std::string& type) {
    return "<Override PartName=\"/" + part + "\" ContentType=\"" + type + "\"/>";
}

const std::string kMainType = kWordType + "document.main+xml";
// A minimal main part with one run, given to Recover as the document.
const std::string kDocument =
    "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:body><w:p><w:r><w:t>text</w:t></w:r></w:p></w:body></w:document>";

// The template's package: its content types type its own document and name
// a part that the rebuilt package will not hold.
testsupport::FileTree TemplateParts() {
    // word/gone.xml is named here but held by neither package, so the rebuilt content types must
    // drop its Override.
    return {
        {"[Content_Types].xml", ContentTypes(Override("word/document.xml", kMainType) +
                                             Override("word/gone.xml", kWordType + "comments+xml"))},
        {"_rels/.rels", Relationships(Relationship("rId1", "officeDocument", "word/document.xml"))},
    };
}

// The damaged package's footnotes, numbering and a picture survive; its
// document's relationships name them.
testsupport::FileTree DamagedParts() {
    // This tree has no [Content_Types].xml. The first case below uses it as it is; the second case
    // adds one.
    return {
        {"word/_rels/document.xml.rels",
         Relationships(Relationship("rId1", "footnotes", "footnotes.xml") +
                       Relationship("rId2", "numbering", "numbering.xml") +
                       Relationship("rId3", "image", "media/image1.png"))},
        {"word/footnotes.xml", "<w:footnotes xmlns:w=\"urn:w\"/>"},
        {"word/numbering.xml", "<w:numbering xmlns:w=\"urn:w\"/>"},
        {"word/media/image1.png", "png"},
    };
}

// Counts Overrides that name the part whatever their type, so a second Override with a different
// type is caught too.
std::size_t OverridesOf(const std::string& types, const std::string& part) {
    return Occurrences(types, "PartName=\"/" + part + "\"");
}

}  // namespace

TEST(ContentTypeOverrides, MovedPartsAreTypedAndNoOverrideNamesAnAbsentPart) {
    const struct {
        const char* name;
        bool damagedTypesSurvive;  // the package was cut after its [Content_Types].xml
    } cases[] = {
        {"package cut before [Content_Types].xml", false},
        {"package whose content types type the parts", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FileTree damaged = DamagedParts();
        // These damaged types already type footnotes and numbering, so the checks below also show
        // that no second Override is added for them.
        if (c.damagedTypesSurvive)
            damaged["[Content_Types].xml"] =
                ContentTypes(Override("word/document.xml", kMainType) +
                             Override("word/footnotes.xml", kWordType + "footnotes+xml") +
                             Override("word/numbering.xml", kWordType + "numbering+xml"));
        std::string templ;
        // templ receives the folder of the rebuilt package, whose [Content_Types].xml is read
        // next.
        const Outcome out = Recover(kDocument, Mode::Advanced, damaged, TemplateParts(), &templ);
        ASSERT_TRUE(out.written);
        std::string types;
        ASSERT_TRUE(platform::core::ReadWholeFile(templ + "/[Content_Types].xml", types));
        // The template's types name document.xml, and so do the damaged ones in the second case,
        // yet it must be named exactly once.
        EXPECT_EQ(OverridesOf(types, "word/document.xml"), 1u);
        // The exact Override must appear once; the whole file is printed when it does not.
        EXPECT_EQ(Occurrences(types, Override("word/footnotes.xml", kWordType + "footnotes+xml")), 1u) << types;
        EXPECT_EQ(Occurrences(types, Override("word/numbering.xml", kWordType + "numbering+xml")), 1u) << types;
        EXPECT_EQ(OverridesOf(types, "word/footnotes.xml"), 1u);
        EXPECT_EQ(OverridesOf(types, "word/numbering.xml"), 1u);
        EXPECT_EQ(OverridesOf(types, "word/media/image1.png"), 0u) << "a picture is typed by its extension";
        EXPECT_EQ(OverridesOf(types, "word/gone.xml"), 0u);
    }
}

// RequiredContentType maps a full relationship type to the content type its target needs, or to an
// empty string when none is required.
TEST(ContentTypeOverrides, RequiredTypesOfRelationships) {
    EXPECT_EQ(RequiredContentType(kRel + "footnotes"), kWordType + "footnotes+xml");
    EXPECT_EQ(RequiredContentType(kRel + "theme"), "application/vnd.openxmlformats-officedocument.theme+xml");
    // The core-properties relationship lives under the package namespace, not under kRel, and maps
    // to a package content type.
    EXPECT_EQ(RequiredContentType("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"),
              "application/vnd.openxmlformats-package.core-properties+xml");
    // Pictures and hyperlinks require no type, and an unknown URI also gives an empty string.
    EXPECT_EQ(RequiredContentType(kRel + "image"), "");
    EXPECT_EQ(RequiredContentType(kRel + "hyperlink"), "");
    EXPECT_EQ(RequiredContentType("urn:t"), "");
}
