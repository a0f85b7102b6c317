// The state an X11 window manager gives a window when it is mapped again.
#pragma once

class QWidget;

namespace platform::ui {

// Makes a hidden top-level window's WM_HINTS ask to be mapped normal, not iconic. Qt writes
// "iconic" there when the window is minimised and puts "normal" back only when it changes the
// state itself; a window minimised and then hidden whose state the window manager's late
// property changes have already reset would otherwise come back iconic when shown. Nothing
// happens off X11 or before the window has its native window.
void AskNormalInitialState(QWidget& window);

}  // namespace platform::ui
