#pragma once
// The file-list page as its two workers reach it. The control steps run on
// the UI thread, each in one call. The busy flag is read and written from
// the worker's thread directly, without a hop to the UI thread: it is one
// atomic int shared with the page's Stop, so the worker sets it before it
// changes a control and sees a Stop at its very next test. The found paths
// are the page's own array, reached under the page's lock.
#include <optional>
#include <string>
#include <vector>

#include "app/workers/PageCalls.h"

class FileListPageCalls : public PageCalls {
public:
    using PageCalls::PageCalls;
    virtual ~FileListPageCalls() = default;

    // 1 while a list-filling worker runs; 0 asks it to stop.
    virtual void SetListBusy(int busy) const = 0;
    virtual int ListBusy() const = 0;

    // Stop shown, Next hidden, the wait label (with its text) and the
    // current-path label shown, the count labels hidden; the progress bar
    // shown too when withProgress.
    virtual void ShowBusyControls(bool withProgress) const = 0;
    // The progress bar shown at position 0, its range left as it was.
    virtual void ShowEmptyProgress() const = 0;
    virtual void SetProgressRange(int high) const = 0;
    virtual void SetProgressPos(int position) const = 0;
    // The page painted as it stands, Stop, the progress bar (set to
    // lastPosition first, when given), the wait label and the current-path
    // label hidden, Next shown, and last the count labels brought up to date.
    virtual void ShowIdleControls(std::optional<int> lastPosition) const = 0;
    // The rows, labels and bar as they stand painted at once, whatever
    // redraw the page still holds back (before a notice, which may stay
    // open for long).
    virtual void RedrawNow() const = 0;

    // 1 when no row equals path without regard to (ASCII) letter case.
    virtual int IsNotInList(const std::string& path) const = 0;
    // path added at the end of the list and brought into sight, the bar
    // set to position and the current-path label to path.
    virtual void AddRow(const std::string& path, int position) const = 0;

    // The page's folder search: the found paths emptied, the walk of folder
    // (it appends to them and returns the page's count of files found), and
    // a copy of them.
    virtual void ClearFoundFiles() const = 0;
    virtual int SearchFolder(const std::string& folder, const std::string& extension) const = 0;
    virtual std::vector<std::string> FoundFiles() const = 0;
};
