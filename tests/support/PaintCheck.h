#pragma once
// Whether a window shows what it should: what its backing store holds (as
// the window system would show it) against a fresh rendering of it.
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "support/QtWait.h"

namespace testsupport {

// True once the window as painted equals a fresh rendering of it. The window
// system paints a little after a change, so this waits for that paint (and
// gives up after a while).
inline bool PaintedAsCurrent(QWidget* window) {
    return WaitUntil(
        [window] {
            QImage shown =
                window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            return shown == fresh;
        },
        3000);
}

}  // namespace testsupport
