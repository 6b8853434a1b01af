#pragma once
// The one seam through which tests answer the dialogs that the program
// shows (message boxes now; file dialogs and the folder picker use it too).
// Nothing installs it in the program, so real dialogs run there.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Messages.h"

namespace platform::ui {

struct MessageBoxRequest {
    core::HWND owner = 0;
    std::string text;
    std::string caption;
    unsigned type = 0;
    bool hasCheckBox = false;
    std::string checkLabel;
};

struct MessageBoxAnswer {
    int button = 0;
    bool checked = false;
};

struct FileDialogRequest {
    core::HWND owner = 0;
    std::string title;
    std::string filter;
    std::string defaultExtension;
    bool multiple = false;
    bool folder = false;  // a folder picker rather than an open-file dialog
    std::string initialName;  // text the name box starts with
    bool mustExist = false;   // only existing files may be chosen
};

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    // Called on the UI thread. An empty result lets the real dialog run.
    virtual std::optional<MessageBoxAnswer> OnMessageBox(const MessageBoxRequest&) { return {}; }
    // Chosen paths; an empty vector is a cancel.
    virtual std::optional<std::vector<std::string>> OnFileDialog(const FileDialogRequest&) { return {}; }
    // An address the program asks the default browser to open.
    virtual bool OnOpenAddress(const std::string&) { return false; }
};

// Installs (or with null removes) the seam; tests only.
void InstallDialogSeam(DialogSeam* seam);
DialogSeam* CurrentDialogSeam();

}  // namespace platform::ui
