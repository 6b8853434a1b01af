#pragma once
// The one way a worker reaches its page. Each page has its own adapter
// (FileListPageCalls, PreviewPageCalls, SavePageCalls), derived from this
// base and declared here in workers/, so that a worker knows what it may do
// to its page and never the page class; the page implements its adapter
// (pages/...DlgCalls) and hands it to the worker it starts. A call that
// changes or reads a control runs on the UI thread through the page's
// window and returns once the change is made, so the page is as the worker
// left it when the call returns. A call made once the window is gone does
// nothing (a read gives its empty value). Workers touch no widget
// themselves.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Messages.h"
#include "platform/ui/DialogSeam.h"

namespace platform::ui {
class TemplateDialog;
}

class PageCalls {
public:
    explicit PageCalls(platform::ui::TemplateDialog* page);

    platform::core::HWND Hwnd() const { return m_hWnd; }

    // Runs fn on the UI thread and waits: several changes that belong
    // together are made in one call.
    void Run(const std::function<void()>& fn) const;

    // An information notice owned by the page; returns once it is closed.
    void Notice(const std::string& text) const;
    // An information notice without an owner window, with a "Do not show
    // again" style check box labelled checkLabel; true when the box was
    // ticked as it closed.
    bool UnownedNoticeWithCheckBox(const std::string& text, const std::string& checkLabel) const;
    // The open-file dialog or folder picker of request, owned by the page;
    // the paths chosen, none when cancelled.
    std::vector<std::string> AskForPaths(platform::ui::FileDialogRequest request) const;

protected:
    // The controls by their ids, for the page's own adapter, which knows
    // them.
    void Show(int id, bool shown) const;
    void SetText(int id, const std::string& text) const;
    bool IsChecked(int id) const;
    void SetProgressRange(int id, int low, int high) const;
    void SetProgressPos(int id, int position) const;
    // Adds a line at the end of list id and keeps the last line in sight
    // (ListCtrl::AppendFollowing: while lines keep coming the list catches
    // up at most every 100 ms).
    void AppendLine(int id, const std::string& line) const;

private:
    platform::ui::TemplateDialog* m_page;
    platform::core::HWND m_hWnd;
};
