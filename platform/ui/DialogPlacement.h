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
// while it settles on screen if the window manager frames it or it takes
// another size.
#include <QMargins>
#include <QPointer>
#include <QWidget>

class QShowEvent;

namespace platform::ui {

// The window a dialog of owner is centred over: owner's window, else the
// active page, else the page on screen; null for the screen.
QWidget* PlacementAnchor(QWidget* owner);

// The widths of the frame that the window manager put around a window
// (none without one, or before it has framed the window).
QMargins FrameMarginsOf(const QWidget& window);

// Moves dialog so that its frame is centred over anchor (over the middle of
// the screen without one), kept inside that screen's available area.
// Returns the frame margins it measured with.
QMargins CentreDialogOver(QWidget& dialog, const QWidget* anchor);

// Centres dialog over anchor now, and again during a moment after its window
// is first on screen whenever its frame (unknown until a window manager
// frames it) or its size changes. A move alone never centres it again: the
// dialog is the user's to drag.
void PlaceOverAnchor(QWidget& dialog, QWidget* anchor);

// A dialog type (QMessageBox, QFileDialog) that centres itself over anchor
// (by default its owner's page) when shown.
template <class Dialog>
class CentredOverOwner : public Dialog {
public:
    explicit CentredOverOwner(QWidget* parent, QWidget* anchor = nullptr)
        : Dialog(parent), m_anchor(anchor ? anchor : PlacementAnchor(parent)) {}

protected:
    void showEvent(QShowEvent* event) override {
        Dialog::showEvent(event);  // sizes the dialog and lets Qt place it first
        PlaceOverAnchor(*this, m_anchor);
    }

private:
    QPointer<QWidget> m_anchor;
};

}  // namespace platform::ui
