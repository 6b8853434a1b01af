#pragma once
// Places a message box, file dialog or folder picker centred over the page
// that owns it (or, for a box that belongs to no page, over the page the
// user is on, else the screen), with or without a window manager.
//
// Qt's own placement guesses a frame of 10 x 40 pixels when it knows no
// frame, and the pages are frameless, so its boxes land that far up and to
// the left; a window manager may also place a dialog by its own rules. A
// dialog made through CentredOverOwner<> is moved, once its size is final,
// so that the centre of its frame is the owner's centre, and moved again
// once the window manager has framed it (the frame it measured with was
// then still unknown). It never moves again after that, so the user can
// drag it freely.
#include <QMargins>
#include <QPointer>
#include <QWidget>

class QMoveEvent;
class QShowEvent;

namespace platform::ui {

// The window a dialog of owner is centred over: owner's window, else the
// visible page that is active or was shown last; null for the screen.
QWidget* PlacementAnchor(QWidget* owner);

// The widths of the frame that the window manager put around a window
// (none without one, or before it has framed the window).
QMargins FrameMarginsOf(const QWidget& window);

// Moves dialog so that its frame is centred over anchor (over the middle of
// the screen without one), kept inside that screen's available area.
// Returns the frame margins it measured with.
QMargins CentreDialogOver(QWidget& dialog, const QWidget* anchor);

// A dialog type (QMessageBox, QFileDialog) that centres itself over anchor
// when shown.
template <class Dialog>
class CentredOverOwner : public Dialog {
public:
    explicit CentredOverOwner(QWidget* parent, QWidget* anchor = nullptr)
        : Dialog(parent), m_anchor(anchor ? anchor : PlacementAnchor(parent)) {}

protected:
    void showEvent(QShowEvent* event) override {
        Dialog::showEvent(event);  // sizes the dialog and lets Qt place it first
        m_margins = CentreDialogOver(*this, m_anchor);
        m_framedYet = !m_margins.isNull();
    }
    void moveEvent(QMoveEvent* event) override {
        Dialog::moveEvent(event);
        if (m_framedYet || !this->isVisible()) return;
        const QMargins margins = FrameMarginsOf(*this);
        if (margins.isNull()) return;
        m_framedYet = true;  // from here the dialog is the user's to move
        if (margins != m_margins) CentreDialogOver(*this, m_anchor);
    }

private:
    QPointer<QWidget> m_anchor;
    QMargins m_margins;
    bool m_framedYet = false;
};

}  // namespace platform::ui
