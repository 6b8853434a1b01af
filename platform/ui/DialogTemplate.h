#pragma once
// Page templates and menus kept as our own tables in the resources:
//   ":/templates/<id>.tsv" and ":/menus/<id>.tsv".
// A template line is tab-separated:
//   dialog  <width> <height> <styles>
//   <id> <kind> <x> <y> <width> <height> <styles> <text>
// with rectangles in dialog units, styles joined by "|", id -1 for none and
// '#' starting a comment line. Kinds: bitmap (text = image resource id),
// static, group, button, defbutton, radio, check, edit, list, progress.
// A menu line is "popup <name>" or "item <id> <text>".
#include <QRect>
#include <string>
#include <utility>
#include <vector>

namespace platform::ui {

// Dialog units to pixels: 1.5 px per horizontal, 1.625 px per vertical unit
// (the edges are converted, so neighbouring controls stay flush).
int DluToPixelsX(int x);
int DluToPixelsY(int y);
QRect DluRect(int x, int y, int cx, int cy);

struct ControlTemplate {
    int id = -1;
    std::string kind;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::vector<std::string> styles;
    std::string text;
    bool HasStyle(const std::string& style) const;
};

struct DialogTemplate {
    int cx = 0, cy = 0;
    std::vector<std::string> styles;
    std::vector<ControlTemplate> controls;
    bool HasStyle(const std::string& style) const;
};

// False (with a line number in *error) for a malformed table.
bool ParseDialogTemplate(const std::string& text, DialogTemplate* out, std::string* error);
bool LoadDialogTemplate(int id, DialogTemplate* out);

struct MenuPopup {
    std::string name;
    std::vector<std::pair<int, std::string>> items;  // command id, text
};
bool ParseMenuTemplate(const std::string& text, std::vector<MenuPopup>* out, std::string* error);
bool LoadMenuTemplate(int id, std::vector<MenuPopup>* out);

// The bytes of a resource path such as ":/templates/102.tsv"; false when missing.
bool ReadResource(const std::string& path, std::string* out);

}  // namespace platform::ui
