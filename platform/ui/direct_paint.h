// Paints part of a window straight into its top-level window's backing store and sends that
// part to the display at once, without a pass of Qt's repaint machinery (no update request, no
// paint event, no other widget painted). For a window that paints every pixel of the area
// itself, drawn often (a meter): the pass costs more than the drawing.
#pragma once

#include <functional>

#include <QPainter>

#include "platform/ui/window.h"

namespace platform::ui {

// `paint` draws in the window's client coordinates; the painter is cut to `area`. False, with
// nothing done, when the window is not shown on screen or its backing store is not a picture
// in memory: the caller then repaints the usual way.
bool PaintDirect(CWnd& window, const RECT& area, const std::function<void(QPainter&)>& paint);

}  // namespace platform::ui
