#include "platform/ui/DialogPlacement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "platform/ui/KitDialog.h"

namespace platform::ui {
namespace {

bool IsVisiblePage(const QWidget* window) {
    return window && window->isVisible() && !window->isMinimized() && qobject_cast<const KitDialog*>(window);
}

// Watches a dialog from its first exposure for a moment: a window manager
// frames a window as it maps it, sometimes well after the first exposure,
// and a file dialog may take its final size only then. Whenever its frame
// or its size differs from the ones it was centred with, it is centred
// again; a move alone never does that, so the dialog is the user's to drag.
// Then it removes itself.
class RecentreWhenFramed : public QObject {
public:
    static constexpr int kPollMs = 20;
    static constexpr int kSettleMs = 1500;

    RecentreWhenFramed(QWidget& dialog, QWidget* anchor, const QMargins& used)
        : QObject(&dialog), m_dialog(&dialog), m_anchor(anchor), m_used(used), m_size(dialog.size()) {
        dialog.windowHandle()->installEventFilter(this);
        connect(&m_poll, &QTimer::timeout, this, [this] { Check(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && m_dialog->windowHandle() == watched &&
            m_dialog->windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            m_exposed.start();
            Check();
            m_poll.start(kPollMs);
        }
        return false;
    }

private:
    void Check() {
        if (FrameMarginsOf(*m_dialog) != m_used || m_dialog->size() != m_size) {
            m_used = CentreDialogOver(*m_dialog, m_anchor);
            m_size = m_dialog->size();
        }
        if (m_exposed.elapsed() > kSettleMs || !m_dialog->isVisible()) {
            m_poll.stop();
            deleteLater();
        }
    }

    QWidget* m_dialog;
    QPointer<QWidget> m_anchor;
    QMargins m_used;
    QSize m_size;
    QElapsedTimer m_exposed;  // since the first exposure
    QTimer m_poll;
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
