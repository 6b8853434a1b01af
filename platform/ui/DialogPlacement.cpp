#include "platform/ui/DialogPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "platform/ui/KitDialog.h"

namespace platform::ui {
namespace {

bool IsVisiblePage(const QWidget* window) {
    return window && window->isVisible() && !window->isMinimized() && qobject_cast<const KitDialog*>(window);
}

// Waits for the first exposure of a dialog's window; by then a window
// manager has framed it, and the dialog is centred again when its frame
// differs from the one it was centred with. Then it removes itself.
class RecentreWhenFramed : public QObject {
public:
    RecentreWhenFramed(QWidget& dialog, QWidget* anchor, const QMargins& used)
        : QObject(&dialog), m_dialog(&dialog), m_anchor(anchor), m_used(used) {
        dialog.windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && m_dialog->windowHandle() == watched &&
            m_dialog->windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            if (FrameMarginsOf(*m_dialog) != m_used) CentreDialogOver(*m_dialog, m_anchor);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_dialog;
    QPointer<QWidget> m_anchor;
    QMargins m_used;
};

}  // namespace

QWidget* PlacementAnchor(QWidget* owner) {
    if (owner) return owner->window();
    if (QWidget* active = QApplication::activeWindow(); IsVisiblePage(active)) return active;
    // Else the page on screen: the wizard shows one page at a time.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (IsVisiblePage(window)) return window;
    return nullptr;
}

QMargins FrameMarginsOf(const QWidget& window) {
    const QRect frame = window.frameGeometry(), client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QMargins CentreDialogOver(QWidget& dialog, const QWidget* anchor) {
    const bool overAnchor = anchor && anchor->isVisible();
    QScreen* screen = overAnchor ? anchor->screen() : dialog.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QPoint centre = overAnchor ? anchor->frameGeometry().center() : area.center();

    const QMargins margins = FrameMarginsOf(dialog);
    const QSize frameSize = dialog.size().grownBy(margins);
    QRect frame(QPoint(0, 0), frameSize);
    frame.moveCenter(centre);
    // Kept on the screen, the top-left corner first (where its caption is).
    if (area.isValid()) {
        frame.moveRight(std::min(frame.right(), area.right()));
        frame.moveBottom(std::min(frame.bottom(), area.bottom()));
        frame.moveLeft(std::max(frame.left(), area.left()));
        frame.moveTop(std::max(frame.top(), area.top()));
    }
    dialog.move(frame.topLeft());  // a window's position is that of its frame
    return margins;
}

void PlaceOverAnchor(QWidget& dialog, QWidget* anchor) {
    const QMargins used = CentreDialogOver(dialog, anchor);
    if (dialog.windowHandle() && !dialog.windowHandle()->isExposed()) new RecentreWhenFramed(dialog, anchor, used);
}

}  // namespace platform::ui
