// Advanced recovery at engine level, end to end: a damaged package built in
// code is extracted, scanned, pruned, rebuilt into the embedded template and
// packed; the output must be a package whose XML parts are well-formed
// (checked with a real XML parser) and whose internal relationships all point
// at parts it holds.
#include <gtest/gtest.h>

#include "support/DamagedDocx.h"
#include "support/PackageCheck.h"
#include "AdvancedRecovery.h"

using namespace testsupport;

TEST(EngineRoundTrip, XmlCheckerCatchesUndeclaredPrefixes) {
    EXPECT_EQ(XmlError("<a xmlns:w=\"urn:w\"><w:b/></a>"), "");
    EXPECT_NE(XmlError("<a><w14:b/></a>"), "");
    EXPECT_NE(XmlError("<a><b></a>"), "");
}

TEST(EngineRoundTrip, DocumentCutInItsTextGivesAConsistentPackage) {
    const std::map<std::string, std::string> parts = RecoverAdvanced(ModernDamagedDocx(/*cutInsideData=*/false));
    ExpectConsistentPackage(parts, ModernDocxPartNames());
    // The recovered body: the paragraphs before the cut, the picture, the
    // shape, the nested table whole; not the cut paragraph or the damaged
    // section properties.
    const std::string& document = parts.at("word/document.xml");
    for (const char* text : {"First &amp; bold", "r:embed=\"rId4\"", "<w:t>boxed</w:t>", "w:footnoteReference",
                             "<w:t>inner</w:t>", "<w:t>after inner</w:t>", "<w:t>Last whole</w:t>"}) {
        EXPECT_NE(document.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(document.find("Cut off"), std::string::npos);
    EXPECT_EQ(document.find("<w:sectPr"), std::string::npos);
    EXPECT_EQ(document.substr(document.size() - 22), "</w:body></w:document>");
}

TEST(EngineRoundTrip, PackageCutInsideTheDocumentDataGivesAConsistentPackage) {
    const std::map<std::string, std::string> parts = RecoverAdvanced(ModernDamagedDocx(/*cutInsideData=*/true));
    ExpectConsistentPackage(parts, ModernDocxPartNames());
    // The first half of the document's data is inflated: its first
    // paragraph is whole, the rest is lost with the cut.
    const std::string& document = parts.at("word/document.xml");
    EXPECT_NE(document.find("<w:t>First &amp; bold</w:t></w:r> </w:p>"), std::string::npos);
    EXPECT_EQ(document.find("<w:t>Last whole</w:t>"), std::string::npos);
    EXPECT_EQ(document.substr(document.size() - 22), "</w:body></w:document>");
}
