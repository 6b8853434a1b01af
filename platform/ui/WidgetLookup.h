#pragma once
// From a window handle to the widget that carries it (UI thread only).
#include <QWidget>

#include "platform/core/Messages.h"

namespace platform::ui {

QWidget* WidgetOf(core::HWND hWnd);

}  // namespace platform::ui
