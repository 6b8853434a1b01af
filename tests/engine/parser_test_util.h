#pragma once
// Shared pieces of the document engine tests: a progress window that records
// what it receives, a bound running flag, and an engine opened on a part
// written from a string.
#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/document/CDocxParser.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Messages.h"
#include "platform/core/RunningFlag.h"
#include "support/TempDir.h"
#include "support/TestData.h"

namespace parsertest {

using platform::core::LPARAM;
using platform::core::LRESULT;
using platform::core::UINT;
using platform::core::WPARAM;

struct Message {
    UINT msg;
    std::int64_t w;
    std::int64_t l;
    bool operator==(const Message& o) const { return msg == o.msg && w == o.w && l == o.l; }
};

inline Message Range(std::int64_t low, std::int64_t high) { return {platform::core::WM_PROGRESS_RANGE, low, high}; }
inline Message Pos(std::int64_t pos) { return {platform::core::WM_PROGRESS_POS, pos, 0}; }

class ProgressRecorder : public platform::core::MessageTarget {
public:
    ~ProgressRecorder() override { Unregister(); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        messages.push_back({msg, static_cast<std::int64_t>(wParam), static_cast<std::int64_t>(lParam)});
        if (onMessage) onMessage(messages.back());
        return 0;
    }
    std::vector<Message> messages;
    std::function<void(const Message&)> onMessage;
};

using testsupport::FixturePath;

// Binds a running flag (set) for the lifetime of the object.
class RunningFlag {
public:
    RunningFlag() { platform::core::BindRunningFlag(&flag); }
    ~RunningFlag() { platform::core::BindRunningFlag(nullptr); }
    void Stop() { flag.store(0); }
    std::atomic<int> flag{1};
};

// An engine with its progress window, opened on a word/document.xml that
// holds the given bytes.
struct OpenedEngine {
    explicit OpenedEngine(const std::string& xml) {
        path = dir / "document.xml";
        platform::core::WriteWholeFile(path, xml);
        engine.m_hNotifyWnd = progress.GetSafeHwnd();
        opened = engine.OpenDocumentXml(path) == 1;
    }
    // Scan, prune and extract, as the Standard workers do.
    void ExtractAll() {
        engine.ScanTags();
        engine.PruneTableTags();
        engine.ExtractRuns();
    }
    testsupport::TempDir dir;
    std::string path;
    RunningFlag running;
    ProgressRecorder progress;
    CDocxParser engine;
    bool opened = false;
};

}  // namespace parsertest
