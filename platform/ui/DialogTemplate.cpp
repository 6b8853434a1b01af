/*
 * Reads the tab-separated page and menu tables kept as Qt resources into DialogTemplate and
 * MenuPopup values, and converts dialog units to pixels. TableLines cuts the text into numbered
 * lines, SplitFields cuts each line into fields, and the numeric fields pass through ParseInt.
 * Each parser builds its result in a local and writes it to *out only when every line was
 * accepted. LoadDialogTemplate and LoadMenuTemplate join ReadResource to a parser and drop the
 * error text.
 */
#include "platform/ui/DialogTemplate.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace platform::ui {
namespace {

// Keeps empty fields: two separators in a row give an empty field between them, and a line without
// a separator gives one field, so fields[0] always exists.
std::vector<std::string> SplitFields(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    while (true) {
        auto end = line.find(separator, start);
        fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fields;
}

// Strips only spaces and carriage returns at both ends, not tabs; text made only of those gives an
// empty string.
std::string Trim(const std::string& text) {
    auto first = text.find_first_not_of(" \r");
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(" \r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> SplitStyles(const std::string& field) {
    std::vector<std::string> styles;
    for (const std::string& part : SplitFields(field, '|')) {
        std::string style = Trim(part);
        if (!style.empty()) styles.push_back(style);
    }
    return styles;
}

// After trimming, accepts an optional sign and decimal digits, so -1, the id for none, parses; any
// trailing character, as in 12x, rejects the field and leaves *out as it was.
bool ParseInt(const std::string& field, int* out) {
    std::string text = Trim(field);
    if (text.empty()) return false;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0') return false;
    *out = static_cast<int>(value);
    return true;
}

bool Contains(const std::vector<std::string>& styles, const std::string& style) {
    return std::find(styles.begin(), styles.end(), style) != styles.end();
}

// Lines without the trailing '\r', comments and blank lines dropped; each
// with its 1-based number.
std::vector<std::pair<int, std::string>> TableLines(const std::string& text) {
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream stream(text);
    std::string line;
    int number = 0;
    while (std::getline(stream, line)) {
        // Counts every line read, dropped ones too, so an error names the line as it stands in the
        // file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only a '#' in the first column marks a comment.
        if (Trim(line).empty() || line[0] == '#') continue;
        lines.emplace_back(number, line);
    }
    return lines;
}

// Returns false so a parser can report and stop in one statement; error may be null, as the
// loaders pass it.
bool Fail(std::string* error, int line, const char* what) {
    if (error) *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

}  // namespace

// lround rounds halves away from zero: 3 units give 4.5, so 5 pixels.
int DluToPixelsX(int x) { return static_cast<int>(std::lround(x * 1.5)); }
// 5 units give 8.125, so 8 pixels.
int DluToPixelsY(int y) { return static_cast<int>(std::lround(y * 1.625)); }

QRect DluRect(int x, int y, int cx, int cy) {
    // Both edges are converted and the size is their difference: x 3 and cx 3 give left 5 and
    // right 9, so width 4, and a control starting at x 6 begins at pixel 9, with no gap or
    // overlap.
    int left = DluToPixelsX(x), top = DluToPixelsY(y);
    return QRect(left, top, DluToPixelsX(x + cx) - left, DluToPixelsY(y + cy) - top);
}

bool ControlTemplate::HasStyle(const std::string& style) const { return Contains(styles, style); }
bool DialogTemplate::HasStyle(const std::string& style) const { return Contains(styles, style); }

bool ParseDialogTemplate(const std::string& text, DialogTemplate* out, std::string* error) {
    DialogTemplate result;
    bool haveDialog = false;
    // A malformed line returns at once, leaving *out as it was.
    for (const auto& [number, line] : TableLines(text)) {
        std::vector<std::string> fields = SplitFields(line, '\t');
        // The keyword is compared untrimmed; a later dialog line overwrites the size, and control
        // lines may come before it.
        if (fields[0] == "dialog") {
            if (fields.size() < 3 || !ParseInt(fields[1], &result.cx) || !ParseInt(fields[2], &result.cy))
                return Fail(error, number, "dialog needs a width and a height");
            if (fields.size() > 3) result.styles = SplitStyles(fields[3]);
            haveDialog = true;
            continue;
        }
        ControlTemplate control;
        if (fields.size() < 6 || !ParseInt(fields[0], &control.id) || !ParseInt(fields[2], &control.x) ||
            !ParseInt(fields[3], &control.y) || !ParseInt(fields[4], &control.cx) ||
            !ParseInt(fields[5], &control.cy))
            return Fail(error, number, "a control needs an id, a kind and a rectangle");
        // The kind is trimmed, but the text is kept as written, spaces included; fields after the
        // eighth are ignored.
        control.kind = Trim(fields[1]);
        if (fields.size() > 6) control.styles = SplitStyles(fields[6]);
        if (fields.size() > 7) control.text = fields[7];
        result.controls.push_back(std::move(control));
    }
    if (!haveDialog) return Fail(error, 0, "no dialog line");
    *out = std::move(result);
    return true;
}

bool ParseMenuTemplate(const std::string& text, std::vector<MenuPopup>* out, std::string* error) {
    std::vector<MenuPopup> popups;
    for (const auto& [number, line] : TableLines(text)) {
        std::vector<std::string> fields = SplitFields(line, '\t');
        // Each item goes to the popup opened most recently; an item before any popup, a short line
        // or an unknown keyword fails. Text with no lines gives no popups and succeeds.
        if (fields[0] == "popup" && fields.size() >= 2) {
            popups.push_back({fields[1], {}});
        } else if (fields[0] == "item" && fields.size() >= 3 && !popups.empty()) {
            int id = 0;
            if (!ParseInt(fields[1], &id)) return Fail(error, number, "an item needs a numeric id");
            // The item text is stored untrimmed.
            popups.back().items.emplace_back(id, fields[2]);
        } else {
            return Fail(error, number, "expected a popup or an item within a popup");
        }
    }
    *out = std::move(popups);
    return true;
}

bool ReadResource(const std::string& path, std::string* out) {
    QFile file(QString::fromStdString(path));
    // A missing resource or an unopenable file returns false and leaves *out untouched.
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readAll();
    out->assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

bool LoadDialogTemplate(int id, DialogTemplate* out) {
    std::string text;
    // Id 102 reads ":/templates/102.tsv"; the parse error text is discarded, so a caller sees only
    // false.
    return ReadResource(":/templates/" + std::to_string(id) + ".tsv", &text) &&
           ParseDialogTemplate(text, out, nullptr);
}

bool LoadMenuTemplate(int id, std::vector<MenuPopup>* out) {
    std::string text;
    return ReadResource(":/menus/" + std::to_string(id) + ".tsv", &text) &&
           ParseMenuTemplate(text, out, nullptr);
}

}  // namespace platform::ui
