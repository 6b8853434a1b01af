/*
 * Maps a window handle to its registered widget, or null.
 */
#include "platform/ui/WidgetLookup.h"

namespace platform::ui {

QWidget* WidgetOf(core::HWND hWnd) {
    if (hWnd == 0) return nullptr;
    return dynamic_cast<QWidget*>(core::LookupTarget(hWnd));
}

}  // namespace platform::ui
