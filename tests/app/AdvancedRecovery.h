#pragma once
// Advanced recovery at engine level for tests: a package is extracted,
// scanned, pruned, rebuilt into the embedded template and packed, as the
// Advanced save does it. Needs the application's resources (app_tests).
#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <map>
#include <string>

#include "engine/document/CDocxParser.h"
#include "engine/rebuild/FolderPacking.h"
#include "engine/rebuild/PackageRebuild.h"
#include "engine/rebuild/PartNames.h"
#include "engine/salvage/Zip.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "platform/core/RunningFlag.h"
#include "support/PackageCheck.h"
#include "support/TempDir.h"

namespace testsupport {

inline bool ExtractResource(const char* resource, const std::string& path) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    return platform::core::WriteWholeFile(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// What one Advanced recovery gave: the rebuild's result, the output
// package's parts by name, and the document part as it was salvaged.
struct AdvancedResult {
    int rebuilt = 0;
    std::map<std::string, std::string> parts;
    std::string salvagedDocument;
};

inline AdvancedResult RunAdvancedRecovery(const std::string& package) {
    namespace core = platform::core;
    AdvancedResult result;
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
    if (engine.OpenDocumentXml(DocumentPartPath(damagedFolder)) == 1) {
        result.salvagedDocument = std::string(engine.DocumentBytes());
        engine.ScanTags();
        engine.PruneTableTags();
        result.rebuilt = RebuildDocxFolder(engine, damagedFolder, templateFolder);
        engine.Close();
        EXPECT_EQ(PackFolder(output, templateFolder), 1);
        result.parts = ReadPackageParts(output);
    }
    core::BindRunningFlag(nullptr);
    return result;
}

// The output package's parts by name (a rebuild that fails is reported).
inline std::map<std::string, std::string> RecoverAdvanced(const std::string& package) {
    AdvancedResult result = RunAdvancedRecovery(package);
    EXPECT_EQ(result.rebuilt, 1);
    return std::move(result.parts);
}

}  // namespace testsupport
