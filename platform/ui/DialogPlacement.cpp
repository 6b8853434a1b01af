#include "platform/ui/DialogPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/KitDialog.h"

namespace platform::ui {
namespace {

bool IsVisiblePage(const QWidget* window) {
    return window && window->isVisible() && !window->isMinimized() && qobject_cast<const KitDialog*>(window);
}

}  // namespace

QWidget* PlacementAnchor(QWidget* owner) {
    if (owner) return owner->window();
    if (QWidget* active = QApplication::activeWindow(); IsVisiblePage(active)) return active;
    // The page shown last: top-level widgets come in order of creation, and
    // the wizard makes each page after the one that opens it.
    QWidget* last = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (IsVisiblePage(window)) last = window;
    return last;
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

}  // namespace platform::ui
