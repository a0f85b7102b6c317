// A window's menu bar from a MENU table: each top-level pop-up is built from the menu model
// when it opens (so CheckMenuItem and EnableMenuItem show), and a chosen command is posted
// to the window as WM_COMMAND.
#pragma once

#include <functional>
#include <memory>

#include <QMenuBar>
#include <QPointer>

#include "platform/ui/menu.h"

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
  // Called with a pop-up and its position in the bar just before it is filled and opens
  // (the place to enable, grey and tick its items).
  void SetOpeningHook(std::function<void(const HMENU& popup, int position)> hook) { openingHook_ = std::move(hook); }
  // The bar's height while it shows, 0 while hidden (full screen).
  int Height() const;
  void Show(bool visible);

 private:
  CMenu menu_;
  QPointer<QMenuBar> bar_;  // a child of the window's widget, gone with it or with this object
  bool loaded_ = false;
  std::function<void(const HMENU&, int)> openingHook_;
};

}  // namespace platform::ui
