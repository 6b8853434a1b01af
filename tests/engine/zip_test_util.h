#pragma once
// Runs the salvage extractor on a package built in a test.
#include <zlib.h>

#include <cstdint>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "engine/salvage/Zip.h"
#include "platform/core/Paths.h"
#include "support/FileTree.h"
#include "support/ProgressRecorder.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

#include <gtest/gtest.h>

namespace ziptest {

struct Extraction {
    int result = -1;
    std::map<std::string, std::string> tree;  // what the destination holds
    std::vector<std::uint64_t> offsets;       // what the scan found
    std::vector<testsupport::ProgressRecorder::Message> messages;
    bool tooLargeForDisk = false;
    std::set<std::string> whole;  // files the extraction says it wrote whole (when asked)
};

// Writes bytes as "in.docx" in a fresh folder, extracts it into "out/" there
// and reads back the result.
class ZipRun {
public:
    ZipRun() { platform::core::MakeDirectory(Dest()); }
    std::string Archive() const { return m_dir / "in.docx"; }
    std::string Dest() const { return m_dir / "out"; }
    const testsupport::TempDir& Dir() const { return m_dir; }

    Extraction Run(const std::string& bytes) {
        platform::core::WriteWholeFile(Archive(), bytes);
        return RunFile(Archive());
    }
    Extraction RunFile(const std::string& archive) {
        Zip zip;
        zip.m_hNotifyWnd = recorder.GetSafeHwnd();
        zip.UseWideOutput(wideOutput);
        if (freeSpaceMargin) zip.SetFreeSpaceMargin(*freeSpaceMargin);
        Extraction out;
        out.result = zip.ExtractAll(archive, Dest() + "/");
        out.tooLargeForDisk = zip.TooLargeForDisk();
        out.tree = testsupport::ReadFileTree(Dest());
        out.offsets = zip.EntryOffsets();
        out.messages = recorder.messages;
        if (askWhole)
            for (const auto& file : out.tree)
                if (zip.WroteWhole(Dest() + "/" + file.first)) out.whole.insert(file.first);
        return out;
    }

    bool wideOutput = true;
    bool askWhole = false;  // fill Extraction::whole
    std::optional<std::uint64_t> freeSpaceMargin;
    testsupport::RunningFlagScope running;
    testsupport::ProgressRecorder recorder;

private:
    testsupport::TempDir m_dir;
};

// Each path is no archive that can be opened: 0, no message, nothing written.
inline void ExpectRefused(ZipRun& run, std::initializer_list<std::string> paths) {
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        run.recorder.messages.clear();
        const Extraction got = run.RunFile(path);
        EXPECT_EQ(got.result, 0);
        EXPECT_TRUE(got.messages.empty());
        EXPECT_TRUE(got.tree.empty());
    }
}

using testsupport::InflatePrefix;

inline std::map<std::string, std::string> Files(
    std::initializer_list<std::pair<const std::string, std::string>> items) {
    return std::map<std::string, std::string>(items);
}

}  // namespace ziptest
