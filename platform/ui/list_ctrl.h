// The list view control: icon, small-icon, list and report views of one set of items, with
// an image list, check boxes, column widths, hit tests, one-click activation, item data,
// multiple selection, header clicks and label editing. Notifications go to the parent as
// WM_NOTIFY.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

class CImageList;
class QStandardItem;
class QWidget;
namespace platform::ui {
class ListViewWidget;
// The widget a template's list view control is made of.
QWidget* MakeListViewWidget(QWidget* parent);
}  // namespace platform::ui

// View styles (low two bits) and style flags.
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;

// Extended styles.
constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
constexpr DWORD LVS_EX_TRACKSELECT = 0x0008;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;
constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x0040;

// Item states.
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;

// Image lists of a view.
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;

// Notifications (NMHDR codes).
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);
constexpr UINT LVN_ITEMACTIVATE = static_cast<UINT>(-114);
constexpr UINT LVN_ENDLABELEDIT = static_cast<UINT>(-106);

// Hit test results.
constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;

// A click, activation, item change or header click: the item (-1: none), the column and
// the point in client coordinates.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  POINT ptAction{};
  std::uintptr_t lParam = 0;
};

// The end of a label edit: pszText is the new text (null when the edit was cancelled). The
// parent returns TRUE to keep the text.
struct NMLVDISPINFO {
  NMHDR hdr;
  int iItem = -1;
  const char* pszText = nullptr;
};

struct LVHITTESTINFO {
  POINT pt{};  // client coordinates
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = -1;
};

class CListCtrl : public CWnd {
 public:
  bool Create(CWnd* parent, const RECT& rect, UINT id, DWORD style = LVS_REPORT);

  DWORD GetStyle() const { return style_; }
  void ModifyStyle(DWORD remove, DWORD add);
  DWORD GetExtendedStyle() const { return extendedStyle_; }
  void SetExtendedStyle(DWORD style);

  // Colours of the view's background, of the text's background and of the text.
  void SetBkColor(COLORREF colour);
  void SetTextBkColor(COLORREF colour);
  void SetTextColor(COLORREF colour);

  // The view draws images of the list by index; the list stays the caller's. Normal images
  // are shown in icon view, small ones in the other views.
  void SetImageList(const CImageList* images, int which);
  // Redraws after the images of the list changed.
  void RefreshImages();

  int InsertColumn(int column, const std::string& heading, int width);
  bool SetColumnWidth(int column, int width);
  int GetColumnWidth(int column) const;
  int GetColumnCount() const;

  int InsertItem(int index, const std::string& text, int image = -1);
  bool SetItemText(int index, int column, const std::string& text);
  std::string GetItemText(int index, int column) const;
  bool SetItemImage(int index, int image);
  int GetItemImage(int index) const;
  bool SetItemData(int index, std::uintptr_t data);
  std::uintptr_t GetItemData(int index) const;
  int GetItemCount() const;
  bool DeleteItem(int index);
  void DeleteAllItems();

  bool SetCheck(int index, bool checked);
  bool GetCheck(int index) const;

  // Selection: several items unless LVS_SINGLESEL.
  int GetNextSelected(int after = -1) const;
  int GetSelectedCount() const;
  bool SetSelected(int index);
  bool SetItemState(int index, UINT state, UINT mask);
  UINT GetItemState(int index, UINT mask) const;

  // The item at a client point (-1 when none); SubItemHitTest fills the column as well.
  int HitTest(POINT point, UINT* flags = nullptr) const;
  int SubItemHitTest(LVHITTESTINFO* info) const;
  // The item's rectangle in client coordinates (false for an invalid index).
  bool GetItemRect(int index, RECT* rect) const;
  // The column's cell of an item in client coordinates.
  bool GetSubItemRect(int index, int column, RECT* rect) const;

  // Orders the items by a comparison of their data (negative: first before second).
  using CompareFunction = std::function<int(std::uintptr_t first, std::uintptr_t second)>;
  bool SortItems(const CompareFunction& compare);
  // Starts editing an item's label (needs LVS_EDITLABELS).
  bool EditLabel(int index);

  // Mouse moves over the items, also without a button held, reach OnMouseMove in client
  // coordinates (the view sees them as well). Set once the window exists.
  void TrackMouseMoves(bool on);

  // Programmatic clicks as the mouse makes them, for keyboardless callers and tests.
  void ClickItem(int index);
  void ClickColumn(int column);

 protected:
  void PreSubclassWindow() override;

 private:
  platform::ui::ListViewWidget* View() const;
  QStandardItem* Cell(int index, int column) const;
  void SendListNotify(UINT code, int item, int column, POINT point = {}) const;
  bool EndLabelEdit(int index, const std::string& text);
  void ApplyStyle();

  DWORD style_ = LVS_REPORT;
  DWORD extendedStyle_ = 0;
};
