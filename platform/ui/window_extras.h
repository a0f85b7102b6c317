// Small window services the skinned panels need: owned tool windows that do not take the
// activation, tooltips switched per window, the CJK font behind classic face names, and
// the state of the Shift and Ctrl keys.
#pragma once

#include <string_view>

#include <QFont>

#include "platform/ui/window.h"

namespace platform::ui {

// Makes a top-level window a tool window owned by `owner`: it stays above its owner, has no
// task-bar entry, is shown without taking the activation, and is hidden while its owner is
// minimised.
void MakeOwnedToolWindow(CWnd& window, CWnd& owner);

// Tooltips of a window and all its children on or off (on by default).
void SetToolTipsEnabled(CWnd& window, bool on);
bool ToolTipsEnabled(const CWnd& window);

// A font of `pixelHeight` for a face name of the classic Chinese system ("宋体", "新宋体",
// "黑体", "SimSun", ...): the installed CJK font stands in; other names are asked first.
QFont FontForFace(std::string_view face, int pixelHeight);
// The same face with its whole line (ascent and descent) at most `cellHeight` pixels, so that
// descenders and underscores of a line drawn in a box that high stay inside it.
QFont FontForCellHeight(std::string_view face, int cellHeight);

}  // namespace platform::ui

// The wait cursor for the life of the object (nests).
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// High bit set while the key is down (VK_SHIFT, VK_CONTROL, VK_MENU); 0 for other keys.
short GetKeyState(int virtualKey);
