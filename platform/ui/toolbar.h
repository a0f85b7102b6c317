// A tool bar: buttons with images from an image list and tool tips; a click posts the
// button's command to the owner as WM_COMMAND.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls.h"

class QToolBar;
class QAction;

struct ToolButton {
  UINT command = 0;  // 0: a separator
  int image = -1;
  std::string tip;
  bool checkable = false;
};

class CToolBar : public CWnd {
 public:
  bool Create(CWnd* owner, const RECT& rect, UINT id, const CImageList& images, const std::vector<ToolButton>& buttons);
  bool EnableButton(UINT command, bool enable);
  bool CheckButton(UINT command, bool check);
  bool IsButtonChecked(UINT command) const;
  bool IsButtonEnabled(UINT command) const;
  int GetButtonCount() const;
  // The button's action, as a click reaches it.
  QAction* ButtonAction(UINT command) const;
};
