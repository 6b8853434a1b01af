#pragma once
// Runs the salvage extractor on a package built in a test.
#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Zip.h"
#include "platform/core/Paths.h"
#include "support/FileTree.h"
#include "support/ProgressRecorder.h"
#include "support/TempDir.h"

namespace ziptest {

struct Extraction {
    int result = -1;
    std::map<std::string, std::string> tree;  // what the destination holds
    std::vector<std::uint64_t> offsets;       // what the scan found
    std::vector<testsupport::ProgressRecorder::Message> messages;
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
        Extraction out;
        out.result = zip.ExtractAll(archive, Dest() + "/");
        out.tree = testsupport::ReadFileTree(Dest());
        out.offsets = zip.EntryOffsets();
        out.messages = recorder.messages;
        return out;
    }

    bool wideOutput = true;
    testsupport::RunningFlagScope running;
    testsupport::ProgressRecorder recorder;

private:
    testsupport::TempDir m_dir;
};

// What a raw inflater makes of data, as far as it gets (also the bytes that
// the failing call decoded before damage), and how it ended.
inline std::string InflatePrefix(const std::string& data, int* result = nullptr) {
    z_stream s{};
    inflateInit2(&s, -MAX_WBITS);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    std::string out;
    int rc;
    do {
        char buf[65536];
        s.next_out = reinterpret_cast<Bytef*>(buf);
        s.avail_out = sizeof buf;
        rc = inflate(&s, Z_NO_FLUSH);
        out.append(buf, sizeof buf - s.avail_out);
    } while (rc == Z_OK && (s.avail_out == 0 || s.avail_in > 0));
    inflateEnd(&s);
    if (result) *result = rc;
    return out;
}

inline std::map<std::string, std::string> Files(
    std::initializer_list<std::pair<const std::string, std::string>> items) {
    return std::map<std::string, std::string>(items);
}

}  // namespace ziptest
