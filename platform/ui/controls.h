// The standard controls with their classic calls, over Qt widgets. Each can be made with
// Create or take over a template control (SubclassDlgItem / BindControl); notifications go
// to the parent as WM_COMMAND (list, combo, edit) or WM_NOTIFY (tree, list view).
#pragma once

#include <string>
#include <vector>

#include <QImage>

#include "platform/ui/window.h"

class QListWidget;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD EN_CHANGE = 0x0300;
constexpr int LB_ERR = -1;
constexpr int CB_ERR = -1;
constexpr UINT TVN_SELCHANGED = static_cast<UINT>(-402);
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);

struct NMHDR {
  HWND hwndFrom = nullptr;
  std::uintptr_t idFrom = 0;
  UINT code = 0;
};

class CEdit : public CWnd {
 public:
  bool Create(CWnd* parent, const RECT& rect, UINT id);
 protected:
  void PreSubclassWindow() override;
 private:
  QLineEdit* Edit() const;
};

class CListBox : public CWnd {
 public:
  bool Create(CWnd* parent, const RECT& rect, UINT id);
  int AddString(const std::string& text);
  int InsertString(int index, const std::string& text);
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  std::string GetText(int index) const;
  int SetItemData(int index, std::uintptr_t data);
  std::uintptr_t GetItemData(int index) const;
 protected:
  void PreSubclassWindow() override;
 private:
  QListWidget* List() const;
};

class CComboBox : public CWnd {
 public:
  bool Create(CWnd* parent, const RECT& rect, UINT id, bool editable = false);
  int AddString(const std::string& text);
  int InsertString(int index, const std::string& text);
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  std::string GetLBText(int index) const;
  int SetItemData(int index, std::uintptr_t data);
  std::uintptr_t GetItemData(int index) const;
 protected:
  void PreSubclassWindow() override;
 private:
  QComboBox* Combo() const;
};

class CProgressCtrl : public CWnd {
 public:
  bool Create(CWnd* parent, const RECT& rect, UINT id);
  void SetRange(int lower, int upper);
  int SetPos(int pos);  // returns the previous position
  int GetPos() const;
 private:
  QProgressBar* Bar() const;
};

class CSpinButtonCtrl : public CWnd {
 public:
  bool Create(CWnd* parent, const RECT& rect, UINT id);
  void SetRange(int lower, int upper);
  int SetPos(int pos);
  int GetPos() const;
 private:
  QSpinBox* Spin() const;
};

using HTREEITEM = QTreeWidgetItem*;
constexpr HTREEITEM TVI_ROOT = nullptr;

// Tree styles beyond the template's.
constexpr DWORD TVS_TRACKSELECT = 0x0200;  // the item under the pointer is drawn hot (underlined)

// Asks the parent for an item's text (items inserted with text supplied on request).
constexpr UINT TVN_GETDISPINFO = static_cast<UINT>(-452);
// Sent when an item opens or closes (by the user or by Expand), before its children show.
constexpr UINT TVN_ITEMEXPANDING = static_cast<UINT>(-405);
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_COLLAPSERESET = 0x8000;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_PARAM = 0x0004;
struct TVITEM {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  char* pszText = nullptr;  // the parent copies the text here (UTF-8, zero-terminated)
  int cchTextMax = 0;       // bytes in pszText
  std::uintptr_t lParam = 0;
};
struct NMTVDISPINFO {
  NMHDR hdr;
  TVITEM item;
};
struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = 0;  // TVE_EXPAND or TVE_COLLAPSE
  TVITEM itemNew;
};
class CImageList;

class CTreeCtrl : public CWnd {
 public:
  // Bytes of the buffer a text request offers.
  static constexpr int kTextRequestBuffer = 260;

  bool Create(CWnd* parent, const RECT& rect, UINT id);
  DWORD GetStyle() const { return style_; }
  void ModifyStyle(DWORD remove, DWORD add);
  HTREEITEM InsertItem(const std::string& text, HTREEITEM parent = TVI_ROOT);
  // An item whose text the parent supplies on request (TVN_GETDISPINFO), with its data.
  HTREEITEM InsertCallbackItem(std::uintptr_t data, HTREEITEM parent = TVI_ROOT);
  bool SelectItem(HTREEITEM item);
  HTREEITEM GetSelectedItem() const;
  std::string GetItemText(HTREEITEM item) const;
  bool SetItemData(HTREEITEM item, std::uintptr_t data);
  std::uintptr_t GetItemData(HTREEITEM item) const;
  bool Expand(HTREEITEM item, bool expand);
  HTREEITEM GetParentItem(HTREEITEM item) const;
  int GetCount() const;
  void DeleteAllItems();
  // Deletes an item with its children.
  bool DeleteItem(HTREEITEM item);
  // Walks the tree: the first top item, an item's first child, the next sibling (null at
  // the end).
  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  bool ItemHasChildren(HTREEITEM item) const;
  bool IsExpanded(HTREEITEM item) const;
  // TVE_EXPAND, TVE_COLLAPSE, or TVE_COLLAPSE | TVE_COLLAPSERESET (also deletes the children).
  bool Expand(HTREEITEM item, UINT code);
  // Images by index from a list that stays the caller's.
  void SetImageList(const CImageList* images);
  HTREEITEM InsertItem(const std::string& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT);
  bool SetItemImage(HTREEITEM item, int image, int selectedImage);
  bool GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  // The text of a callback item, asked of the parent now.
  std::string RequestItemText(HTREEITEM item) const;
 protected:
  void PreSubclassWindow() override;
  // An item opens (TVE_EXPAND) or closes (TVE_COLLAPSE): the tree's own handling comes
  // first; true keeps the notification from the parent.
  virtual bool OnItemExpanding(HTREEITEM, UINT) { return false; }
 private:
  QTreeWidget* Tree() const;
  void ShowItemImage(HTREEITEM item) const;
  void SendExpandNotify(HTREEITEM item, UINT action);
  DWORD style_ = 0;
  const CImageList* images_ = nullptr;
};

// Images of one size, drawn by index.
class CImageList {
 public:
  bool Create(int cx, int cy);
  int Add(const QImage& image);  // index, or -1 for a wrong size
  // Puts an image in place of image `index` (false for a wrong size or index).
  bool Replace(int index, const QImage& image);
  // Grows with blank images or shrinks to `count` images.
  void SetImageCount(int count);
  void RemoveAll() { images_.clear(); }
  int Width() const { return cx_; }
  int Height() const { return cy_; }
  int GetImageCount() const { return static_cast<int>(images_.size()); }
  bool Draw(CDC& dc, int index, POINT at) const;
  const QImage& Image(int index) const { return images_[static_cast<std::size_t>(index)]; }
 private:
  int cx_ = 0, cy_ = 0;
  std::vector<QImage> images_;
};

class CToolTipCtrl {
 public:
  // Shows `text` as the tool tip of the window.
  static void AddTool(CWnd& window, const std::string& text);
  static std::string GetText(const CWnd& window);
};

#include "platform/ui/list_ctrl.h"
