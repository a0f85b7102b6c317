// Menus: MENU tables by number, pop-up tracking on QMenu, owner-drawn items measured and
// drawn by the menu object through a proxy style, chosen commands posted by id.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/gdi.h"

class CWnd;
class CMenu;
class QMenu;

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_OWNERDRAW = 0x0100;
// A checked item shows a dot instead of a tick; neighbouring radio items form one group.
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// One line of a MENU table.
struct MenuTableItem {
  UINT flags = MF_STRING;
  UINT id = 0;
  std::string text;
  std::vector<MenuTableItem> children{};  // for MF_POPUP
};

void RegisterMenuResource(int id, std::vector<MenuTableItem> items);

struct MenuItem {
  UINT id = 0;
  std::string text;
  UINT flags = 0;
  std::uintptr_t itemData = 0;
  std::shared_ptr<struct MenuData> sub;
};

struct MenuData {
  std::vector<MenuItem> items;
  CMenu* object = nullptr;  // the menu object attached to this menu, if any
};
using HMENU = std::shared_ptr<MenuData>;

struct MenuMeasureInfo {
  UINT itemID = 0;
  std::uintptr_t itemData = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
};

struct MenuDrawInfo {
  UINT itemID = 0;
  UINT itemState = 0;  // ODS_*
  RECT rcItem{};
  CDC* dc = nullptr;
  std::uintptr_t itemData = 0;
};

class CMenu {
 public:
  CMenu() = default;
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  bool CreatePopupMenu();
  // Loads MENU table `id` (its top-level items usually open pop-ups).
  bool LoadMenu(int id);
  bool Attach(HMENU menu);
  HMENU Detach();
  HMENU GetSafeHmenu() const { return menu_; }

  int GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;  // 0xFFFFFFFF for a pop-up item
  std::string GetMenuString(int position) const;
  UINT GetMenuState(int position) const;   // flags of the item
  HMENU GetSubMenu(int position) const;
  std::uintptr_t GetItemData(int position) const;
  bool AppendMenu(UINT flags, UINT id, const std::string& text);
  bool AppendPopup(const std::string& text, HMENU sub, UINT flags = 0);
  // By position: new flags and item data; the id (or sub-menu) stays unless given.
  bool ModifyMenu(int position, UINT flags, UINT id, std::uintptr_t itemData);
  // Before the item at `position` (MF_BYPOSITION; past the end appends) or before the item
  // with command `position` in this menu or a sub-menu; false when there is no such item.
  bool InsertMenu(UINT position, UINT flags, UINT id, const std::string& text);
  // Removes the item at `position` (MF_BYPOSITION) or the item with that command, searched
  // in sub-menus too.
  bool DeleteMenu(UINT position, UINT flags);
  // By command: the item is looked for in the pop-ups too. The old state, or 0xFFFFFFFF.
  UINT CheckMenuItem(UINT id, bool checked);
  UINT EnableMenuItem(UINT id, bool enabled);

  // Shows the menu at the screen point. A chosen command is posted to owner as WM_COMMAND,
  // or returned with TPM_RETURNCMD.
  virtual int TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);

  virtual void MeasureItem(MenuMeasureInfo&) {}
  virtual void DrawItem(const MenuDrawInfo&) {}

  // Tests stand in for the user: the hook gets the built pop-up and returns the chosen id
  // (0 for none) instead of running it.
  static void SetTrackHook(std::function<UINT(QMenu&)> hook);

 protected:
  HMENU menu_;
};

namespace platform::ui {
// Builds the Qt pop-up of a menu (owner-drawn items through the proxy style).
std::unique_ptr<QMenu> BuildPopup(const HMENU& menu);
// Adds the menu's items to an existing Qt menu (a menu bar's pop-up).
void FillPopup(QMenu* popup, const HMENU& menu);
}  // namespace platform::ui
