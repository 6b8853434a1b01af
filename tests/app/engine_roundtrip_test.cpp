// Advanced recovery at engine level, end to end: a damaged package built in
// code is extracted, scanned, pruned, rebuilt into the embedded template and
// packed; the output must be a package whose XML parts are well-formed
// (checked with a real XML parser) and whose internal relationships all point
// at parts it holds.
#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <map>

#include "engine/CDocxParser.h"
#include "engine/FolderPacking.h"
#include "engine/PackageRebuild.h"
#include "engine/Zip.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "platform/core/RunningFlag.h"
#include "support/DamagedDocx.h"
#include "support/PackageCheck.h"
#include "support/TempDir.h"

using namespace testsupport;
namespace core = platform::core;

namespace {

bool ExtractResource(const char* resource, const std::string& path) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    return core::WriteWholeFile(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Runs the Advanced recovery at engine level on a damaged package and returns
// the output package's parts by name.
std::map<std::string, std::string> RecoverAdvanced(const std::string& package) {
    TempDir dir;
    std::atomic<int> running{1};
    core::BindRunningFlag(&running);

    const std::string input = dir / "report.docx";
    const std::string damagedFolder = dir / "report.docx.d";
    const std::string templateFolder = dir / "Sample docx";
    const std::string output = dir / "out.docx";
    EXPECT_TRUE(core::WriteWholeFile(input, package));
    EXPECT_TRUE(ExtractResource(":/template/Sample.docx", dir / "Sample.docx"));
    EXPECT_TRUE(core::MakeDirectories(damagedFolder));
    EXPECT_TRUE(core::MakeDirectories(templateFolder));
    Zip damagedZip;
    EXPECT_EQ(damagedZip.ExtractAll(input, damagedFolder), 1);
    Zip templateZip;
    EXPECT_EQ(templateZip.ExtractAll(dir / "Sample.docx", templateFolder), 1);

    CDocxParser engine;
    EXPECT_EQ(engine.OpenDocumentXml(damagedFolder + "/word/document.xml"), 1);
    engine.ScanTags();
    engine.PruneTableTags();
    EXPECT_EQ(RebuildDocxFolder(engine, damagedFolder, templateFolder), 1);
    engine.Close();
    EXPECT_EQ(PackFolder(output, templateFolder), 1);
    core::BindRunningFlag(nullptr);

    return ReadPackageParts(output);
}

}  // namespace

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
