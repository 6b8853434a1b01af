/*
 * Carries out the kit's services on the UI thread, whatever thread asks. KitFileDialog and
 * OpenAddress hand their work to UiBridge::RunOnUiThread and fill a local result captured by
 * reference. Both first let the current DialogSeam, when there is one, answer instead of showing
 * anything. The file dialog is Qt's own, centred over the owner's widget, with the kit's filter
 * string converted and every override cursor lifted while it is open. WaitCursor pushes one
 * override cursor for its lifetime, and KitMenu turns a loaded menu template into QMenus that it
 * owns.
 */
#include "platform/ui/KitServices.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QUrl>

#include "platform/ui/DialogPlacement.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/UiBridge.h"
#include "platform/ui/WidgetLookup.h"

namespace platform::ui {
namespace {

// "Name (*.ext)|pattern|...||" to Qt's "Name (pattern);;...". The name is
// shown as written; the pattern is what filters.
QStringList QtFilters(const std::string& filter) {
    // Pieces alternate name then pattern, so "Text (*.txt)|*.txt||" splits into "Text (*.txt)",
    // "*.txt" and two empty pieces. The first empty name stops the loop, giving one filter.
    QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList result;
    // Stopping while i + 1 < size drops a last name that has no pattern after it.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        // Qt separates patterns with spaces where the kit uses semicolons: "*.htm;*.html" becomes
        // "*.htm *.html".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        result << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return result;
}

// Lifts every override cursor (such as a page's wait cursor) for as long as
// a file dialog or folder picker is open, where the user points and clicks,
// and puts them back afterwards in their order.
class OverrideCursorsLifted {
public:
    OverrideCursorsLifted() {
        // restoreOverrideCursor pops the top of Qt's override stack. The loop therefore saves
        // every cursor, topmost first, and ends once overrideCursor returns null.
        while (const QCursor* cursor = QApplication::overrideCursor()) {
            m_lifted.push_back(*cursor);
            QApplication::restoreOverrideCursor();
        }
    }
    ~OverrideCursorsLifted() {
        // Pushing them back from the bottom of the saved list rebuilds the stack as it was, with
        // the topmost pushed last.
        for (auto cursor = m_lifted.rbegin(); cursor != m_lifted.rend(); ++cursor)
            QApplication::setOverrideCursor(*cursor);
    }
    OverrideCursorsLifted(const OverrideCursorsLifted&) = delete;
    OverrideCursorsLifted& operator=(const OverrideCursorsLifted&) = delete;

private:
    std::vector<QCursor> m_lifted;  // the topmost first
};

std::vector<std::string> RunFileDialog(const FileDialogRequest& request) {
    // Made before the seam is asked, so the destructor puts the cursors back on every return, the
    // seam's early one included.
    OverrideCursorsLifted ordinaryPointer;
    if (DialogSeam* seam = CurrentDialogSeam())
        if (auto answer = seam->OnFileDialog(request)) return *answer;

    CentredOverOwner<QFileDialog> dialog(WidgetOf(request.owner));
    dialog.setWindowTitle(QString::fromStdString(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (request.folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        // multiple wins over mustExist. With neither set, a name that does not exist yet may be
        // typed.
        dialog.setFileMode(request.multiple     ? QFileDialog::ExistingFiles
                           : request.mustExist ? QFileDialog::ExistingFile
                                               : QFileDialog::AnyFile);
        QStringList filters = QtFilters(request.filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // Hides the " (patterns)" part that QtFilters appends, so the user sees only the name
            // as written.
            dialog.setOption(QFileDialog::HideNameFilterDetails);
        }
        if (!request.defaultExtension.empty())
            dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
        if (!request.initialName.empty()) dialog.selectFile(QString::fromStdString(request.initialName));
    }
    // With an owner, only that window is blocked; without one, the whole application is.
    dialog.setWindowModality(request.owner ? Qt::WindowModal : Qt::ApplicationModal);
    std::vector<std::string> chosen;
    // A cancelled dialog leaves chosen empty.
    if (dialog.exec() == QDialog::Accepted)
        for (const QString& path : dialog.selectedFiles()) chosen.push_back(path.toStdString());
    return chosen;
}

}  // namespace

std::vector<std::string> KitFileDialog(const FileDialogRequest& request) {
    std::vector<std::string> chosen;
    // chosen is captured by reference and returned. The result therefore relies on RunOnUiThread
    // having run the call before it returns.
    UiBridge::Instance().RunOnUiThread([&] { chosen = RunFileDialog(request); });
    return chosen;
}

bool OpenAddress(const std::string& address) {
    bool opened = false;
    UiBridge::Instance().RunOnUiThread([&] {
        // A seam, when present, answers in place of the desktop's browser.
        if (DialogSeam* seam = CurrentDialogSeam())
            opened = seam->OnOpenAddress(address);
        else
            opened = QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
    });
    return opened;
}

// Each WaitCursor pushes exactly one override cursor and pops one, so nested instances stack and
// unwind in order.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

KitMenu::KitMenu() = default;
KitMenu::~KitMenu() = default;

bool KitMenu::LoadMenu(int id) {
    std::vector<MenuPopup> popups;
    // On a failed load, the menus from an earlier load stay as they were.
    if (!LoadMenuTemplate(id, &popups)) return false;
    m_popups.clear();
    for (const MenuPopup& popup : popups) {
        // Each pop-up becomes a parentless QMenu owned by m_popups. The clear above deletes those
        // of an earlier load, so pointers from GetSubMenu do not outlive the next successful
        // LoadMenu.
        auto menu = std::make_unique<QMenu>(QString::fromStdString(popup.name));
        for (const auto& [command, text] : popup.items)
            menu->addAction(QString::fromStdString(text))->setData(command);
        m_popups.push_back(std::move(menu));
    }
    return true;
}

QMenu* KitMenu::GetSubMenu(int index) const {
    // Out of range, including before any successful load, gives null.
    if (index < 0 || index >= static_cast<int>(m_popups.size())) return nullptr;
    return m_popups[static_cast<std::size_t>(index)].get();
}

}  // namespace platform::ui
