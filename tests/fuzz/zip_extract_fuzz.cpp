// libFuzzer target for the salvage extractor: every input is written as a
// package file and extracted into fresh folders, once with wide inflate output
// spaces and once with 16 KiB ones, which must give the same files. Nothing
// may be written beside the destination. Built by tools/fuzz-zip.sh, not by
// the default build.
//
// The first input byte chooses a form: with its lowest bit set, about 1 MiB
// of filler is inserted at a point given by the next two bytes, so that short
// inputs also reach the block scan and its block boundaries.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/salvage/Zip.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Messages.h"
#include "platform/core/Paths.h"
#include "platform/core/RunningFlag.h"
#include "support/FileTree.h"

namespace {

namespace core = platform::core;

class Checker : public core::MessageTarget {
public:
    ~Checker() override { Unregister(); }
    core::LRESULT WindowProc(core::UINT msg, core::WPARAM wParam, core::LPARAM lParam) override {
        if (msg == core::WM_PROGRESS_RANGE && (wParam != 0 || lParam != 1000)) Fail("range");
        if (msg == core::WM_PROGRESS_POS && wParam > 1000) Fail("position past 1000");
        if (messages == 0 && msg != core::WM_PROGRESS_RANGE) Fail("first message");
        last = wParam;
        ++messages;
        return 0;
    }
    static void Fail(const char* what) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
    std::uint64_t messages = 0;
    std::uint64_t last = 0;
};

std::string g_root;
std::atomic<int> g_running{1};

std::string Input(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (size >= 4 && (data[0] & 1)) {
        const std::size_t at = (data[1] | (data[2] << 8)) % size;
        const std::size_t filler = Zip::SCAN_BLOCK_SIZE - 64 + data[3];
        bytes.insert(at, std::string(filler, (data[0] & 2) ? 'P' : '\0'));
    }
    return bytes;
}

// The extraction makes regular files and real folders only, and leaves no
// later copy of a path beside it (no entry's file has a backslash in its
// name: entry names are split at every backslash).
void CheckOnlyFilesAndFolders(const std::string& folder) {
    std::vector<core::DirEntry> entries;
    core::ListDirectory(folder, entries);
    for (const auto& e : entries) {
        if (e.name.find('\\') != std::string::npos) Checker::Fail("left a later copy behind");
        if (e.type == core::EntryType::Directory)
            CheckOnlyFilesAndFolders(folder + "/" + e.name);
        else if (e.type != core::EntryType::File)
            Checker::Fail("made something that is neither a file nor a folder");
    }
}

std::map<std::string, std::string> Extract(const std::string& archive, const std::string& dest, bool wide) {
    core::RemoveTree(dest);
    if (!core::MakeDirectory(dest)) Checker::Fail("set-up");
    Checker checker;
    Zip zip;
    zip.m_hNotifyWnd = checker.GetSafeHwnd();
    zip.UseWideOutput(wide);
    if (zip.ExtractAll(archive, dest + "/") != 1) Checker::Fail("result");
    if (checker.last != 1000) Checker::Fail("last position");
    CheckOnlyFilesAndFolders(dest);
    return testsupport::ReadFileTree(dest);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/zip-fuzz-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    g_root = pattern;
    core::BindRunningFlag(&g_running);
    std::atexit([] { core::RemoveTree(g_root); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string archive = g_root + "/in.docx";
    if (!core::WriteWholeFile(archive, Input(data, size))) Checker::Fail("set-up");

    // Wide inflate output spaces must make the same files as 16 KiB ones.
    const auto wide = Extract(archive, g_root + "/out", true);
    const auto plain = Extract(archive, g_root + "/plain", false);
    if (wide != plain) Checker::Fail("wide and 16 KiB output spaces differ");

    // Nothing may appear beside the destinations.
    std::vector<core::DirEntry> entries;
    core::ListDirectory(g_root, entries);
    if (entries.size() != 3 || entries[0].name != "in.docx" || entries[1].name != "out" ||
        entries[2].name != "plain")
        Checker::Fail("wrote outside the destination");
    return 0;
}
