#pragma once
// The kit's message box: modal, on the UI thread (a worker's call is run
// there for it and waits), returning the pressed button's id.
#include <string>

#include "platform/core/Messages.h"

namespace platform::ui {

constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// owner 0 shows a box that belongs to no page.
int KitMessageBox(core::HWND owner, const std::string& text, const std::string& caption,
                  unsigned type);

// The extended box: no owner, with a check box labelled checkLabel when
// withCheckBox is set. *checkResult receives the button's id when the box
// was ticked, else 0. Called from a worker, the box blocks no window: the
// worker waits for its answer while every page stays usable.
int KitMessageBoxEx(const std::string& text, const std::string& caption, unsigned type,
                    bool withCheckBox, const std::string& checkLabel, int* checkResult);

}  // namespace platform::ui
