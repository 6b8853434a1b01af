#pragma once
// The preview page as its workers reach it: its controls on the UI thread,
// each in one call; its browser pane, which takes a request from any thread;
// and the slot in which the page holds the running preview's engine, used
// by the worker's thread alone.
#include <QByteArray>
#include <string>

#include "app/workers/DeleteEngine.h"
#include "app/workers/PageCalls.h"
#include "app/workers/RecoverySteps.h"

class PreviewPageCalls : public PageCalls {
public:
    using PageCalls::PageCalls;
    virtual ~PreviewPageCalls() = default;

    virtual void SetStatus(const char* text) const = 0;
    virtual void ShowStatus(bool shown) const = 0;
    virtual void ShowProgress(bool shown) const = 0;
    virtual void SetProgressPos(int position) const = 0;
    virtual void SetProgressRange(int low, int high) const = 0;
    // Next hidden, then Stop shown: the worker has begun.
    virtual void ShowBusyButtons() const = 0;
    // Stop hidden, then Next shown, and the log brought up to its last
    // line: the worker is ending.
    virtual void ShowIdleButtons() const = 0;
    virtual void AppendLog(const std::string& line) const = 0;
    // A packed thumbnail (ui::PackThumbnail) added at the end of the
    // thumbnail list; returns its item's label.
    virtual std::string AddThumbnail(const QByteArray& packed) const = 0;
    // Shows a local page in the pane; the pane has loaded it when this
    // returns.
    virtual void OpenInPane(const std::string& path) const = 0;
    // The page's engine of the running preview.
    virtual OwnedEngine& Engine() const = 0;

    // The step texts go to the status line.
    StepStatus Status() const {
        return [this](const char* text) { SetStatus(text); };
    }
};
