#pragma once
// The save page as its workers reach it: its controls on the UI thread,
// each in one call, and the slot in which the page holds the running
// per-file save's engine, used by the worker's thread alone.
#include <string>
#include <vector>

#include "app/workers/DeleteEngine.h"
#include "app/workers/PageCalls.h"
#include "app/workers/RecoverySteps.h"

// What a save works from.
struct SaveInputs {
    std::string destination;  // the edit's text, untrimmed
    int recoveryMode = 0;
    std::string selectedFile;            // the single-file save's input
    std::vector<std::string> listPaths;  // the multiple-files save's inputs
};

class SavePageCalls : public PageCalls {
public:
    using PageCalls::PageCalls;
    virtual ~SavePageCalls() = default;

    // The destination edit's text and the application's recovery mode and
    // selected file, with the file list's paths when withList, read on the
    // UI thread in one call.
    virtual SaveInputs ReadSaveInputs(bool withList) const = 0;
    // Edit and check box disabled, Save hidden, Stop, per-file text, status
    // text and progress bar shown; the per-file text set when given.
    virtual void EnterSavingState(const std::string* fileText) const = 0;
    virtual bool IsSaveImagesTicked() const = 0;
    virtual void SetStatusText(const std::string& text) const = 0;
    virtual void SetFileText(const std::string& text) const = 0;
    // The end of a save: the status text set and shown, Save shown, Stop,
    // progress bar and per-file text hidden, edit and check box enabled; the
    // bar also goes back to 0 when resetProgress.
    virtual void LeaveSavingState(const std::string& status, bool resetProgress) const = 0;
    // The page's engine of the running per-file save.
    virtual OwnedEngine& Engine() const = 0;

    // The step texts go to the status text.
    StepStatus Status() const {
        return [this](const char* text) { SetStatusText(text); };
    }
};
