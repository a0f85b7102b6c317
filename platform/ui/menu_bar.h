// A window's menu bar from a MENU table: each top-level pop-up is built from the menu model
// when it opens (so CheckMenuItem and EnableMenuItem show), and a chosen command is posted
// to the window as WM_COMMAND.
#pragma once

#include <memory>

#include "platform/ui/menu.h"

class QMenuBar;

namespace platform::ui {

class MenuBar {
 public:
  // Builds the bar over the window's widget and moves the window's children down by its
  // height, growing the window by as much (the bar lies outside the template's area).
  MenuBar(CWnd& window, int menuId);
  ~MenuBar();
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  bool IsLoaded() const { return loaded_; }
  CMenu& Menu() { return menu_; }
  QMenuBar* Bar() const { return bar_; }

 private:
  CMenu menu_;
  QMenuBar* bar_ = nullptr;  // a child of the window's widget
  bool loaded_ = false;
};

}  // namespace platform::ui
