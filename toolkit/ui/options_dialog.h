// Option pages shown in a tree by the modal options dialog.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "toolkit/ui/small_controls.h"

class QTreeWidgetItem;

// The template of the options dialog and the numbers of its tree, page frame and caption:
// the video player's dialog 144 and the audio player's copy 137 share one layout.
struct OptionsDialogLayout {
  int templateId;
  int tree;
  int frame;
  int caption;
};
inline constexpr OptionsDialogLayout kVideoOptionsLayout{144, 1024, 1025, 1026};
inline constexpr OptionsDialogLayout kAudioOptionsLayout{137, 1007, 1008, 1009};

class CTreeCtrlPage : public CDialog {
 public:
  explicit CTreeCtrlPage(DialogTemplate dialogTemplate, CWnd* parent = nullptr)
      : CDialog(std::move(dialogTemplate), parent) {}

  // Kept only when it names an existing window.
  void SetNotifyWindow(CWnd* window);
  CWnd* NotifyWindow() const { return notify_; }
  // Sends WM_COMMAND `command` (lParam 0) to the notify window, when there is one.
  void NotifyCommand(UINT command);
  virtual void OnChange() {}
  virtual void OnApply() {}

  void OnOK() override;
  void OnCancel() override;
  bool OnDialogKey(int qtKey, QWidget* target) override;

 private:
  CWnd* notify_ = nullptr;
};

class COptionsDialog : public CDialog {
 public:
  static constexpr UINT kShowPageMessage = WM_USER + 100;  // 0x464
  static constexpr int kTree = 1024;
  static constexpr int kFrame = 1025;
  static constexpr int kCaption = 1026;

  explicit COptionsDialog(CWnd* parent = nullptr, const OptionsDialogLayout& layout = kVideoOptionsLayout);

  bool AddPage(CTreeCtrlPage& page, const std::string& title, CTreeCtrlPage* parentPage = nullptr);
  void SetCaption(const std::string& caption) { caption_ = caption; }
  void SetNotifyWindow(CWnd* window);
  int currentPage = -1;

  bool ShowPage(int index);
  RECT PageRect() const { return pageRect_; }
  std::string CaptionText() const { return captionBar_.GetWindowText(); }
  CTreeCtrl& Tree() { return tree_; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnDialogKey(int qtKey, QWidget* target) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Entry {
    CTreeCtrlPage* page;
    CTreeCtrlPage* parent;
    std::string title;
  };
  void OnTreeSelection(QTreeWidgetItem* item);
  // Copies an entry's title into the tree's buffer when the tree asks for an item text.
  void SupplyItemText(NMTVDISPINFO& info) const;

  OptionsDialogLayout layout_;
  std::vector<Entry> entries_;
  std::unordered_map<CTreeCtrlPage*, QTreeWidgetItem*> items_;
  std::string caption_;
  CWnd* notify_ = nullptr;
  RECT pageRect_{};
  CCaptionStatic captionBar_;
  CTreeCtrl tree_;
  bool selecting_ = false;
};
