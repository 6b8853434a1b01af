#pragma once
// Services of the kit that pages and workers call: the open-file dialog and
// folder picker, the default browser, the wait cursor and menus built from
// our menu tables.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DialogSeam.h"

class QMenu;
class QWidget;

namespace platform::ui {

// Shows the open-file dialog (or, with request.folder, the folder picker)
// on the UI thread, from any thread, owned by request.owner; returns the
// chosen paths, empty on cancel. request.filter uses the kit's form
// "Name (*.ext)|pattern|Name|pattern||".
std::vector<std::string> KitFileDialog(const FileDialogRequest& request);

// Asks the default browser to open an address; false when it could not.
bool OpenAddress(const std::string& address);

// Shows the wait cursor for the life of the object (UI thread).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A menu resource: its pop-ups as Qt menus whose actions carry the command
// id as data. Keeps them alive as long as it lives.
class KitMenu {
public:
    KitMenu();
    ~KitMenu();
    bool LoadMenu(int id);
    // The pop-up at index, or null.
    QMenu* GetSubMenu(int index) const;

private:
    std::vector<std::unique_ptr<QMenu>> m_popups;
};

}  // namespace platform::ui
