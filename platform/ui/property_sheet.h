// A modal sheet of property pages on tabs, with OK and Cancel (no Apply, no Help). A page's
// window is made when its tab is first shown; OK asks the shown page to let go
// (OnKillActive), then every made page applies (OnApply); Cancel resets every made page.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/property_page.h"

class QTabBar;

class CPropertySheet : public CDialog {
 public:
  static constexpr int kTabPlace = 0x3020;
  static constexpr int kPagePlace = 0x3021;

  // The sheet is sized for its largest page; `startPage` is shown first (0 when out of range).
  CPropertySheet(const std::string& title, std::vector<CPropertyPage*> pages, int startPage = 0,
                 CWnd* parent = nullptr, int iconId = 0);

  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  int GetActiveIndex() const { return active_; }
  CPropertyPage* GetActivePage() const;
  // Shows page `index` as a click on its tab does; false when the shown page refuses to go,
  // the new page refuses to show, or the index is out of range.
  bool SetActivePage(int index);
  QTabBar* TabBar() const { return tabs_; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void DestroyWindow() override;

 private:
  void ShowPage(int index);

  std::vector<CPropertyPage*> pages_;
  std::vector<bool> made_;
  int active_ = -1;
  int startPage_;
  int iconId_;
  QTabBar* tabs_ = nullptr;  // owned by the sheet's widget
  bool switching_ = false;
};
