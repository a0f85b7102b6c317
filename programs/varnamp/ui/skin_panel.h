// The skinned tool windows that the main window owns (the equalizer and the playlist): shape
// and pictures from a panel skin file of the current skin folder, bitmap buttons and bars,
// dragging by the background with snapping, right clicks and unhandled commands passed to the
// owner, the accelerator table while the panel is active.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/accelerators.h"
#include "programs/varnamp/ui/skin_host_dialog.h"
#include "toolkit/skin/ui/skin_package.h"

class QObject;

namespace varnamp {

class CSkinPanelBase : public CSkinHostDialog {
 public:
  using CSkinHostDialog::CSkinHostDialog;
};

class CSkinPanel : public CSkinPanelBase {
 public:
  // The accelerator table translated while a panel is active (the main window's commands).
  static constexpr int kAccelerators = 157;

  CSkinPanel(DialogTemplate dialogTemplate, CWnd* owner);
  ~CSkinPanel() override;

  // Makes the window (hidden) as a tool window of the owner; the panel file must be set.
  bool CreatePanel();
  CWnd* Owner() const { return owner_; }

  // The panel skin file for the next creation.
  void SetPanelFile(const std::string& path) { panelFile_ = path; }
  // Loads a panel skin file; on failure the previous one comes back, and without one the
  // panel hides itself (false).
  bool LoadPanelSkin(const std::string& path);
  const std::string& LoadedFile() const { return loadedFile_; }

  void ShowTooltips(bool on);

  // The snap list, tried in the order added; a window's rectangle is read at each move (a
  // window made later is seen). A null window stands for the desktop's work area.
  void AddSnapWindow(const CWnd* window) { snapWindows_.push_back(window); }
  void SetSnapEnabled(bool on) { snapOn_ = on; }
  void SetSnapDistance(int pixels) { snapDistance_ = pixels; }

  // Moves the window by an offset without activating it or changing its z-order.
  void MoveBy(int dx, int dy);

  void SetButtonState(const std::string& name, int state);
  int GetButtonState(const std::string& name) const;  // 0 without such a button
  bool GetButtonRect(const std::string& name, RECT* rect) const;
  void SetSliderPos(const std::string& name, int position);
  int GetSliderPos(const std::string& name) const;  // 0 without such a bar

  const skin::CSkinPackage& Package() const { return package_; }
  bool IsActiveLook() const { return active_; }

  // Called at the end of every successful panel skin load, and before/after each load.
  virtual void ApplyPanelSkin() {}
  virtual void OnBeforeSkinLoad() {}
  virtual void OnAfterSkinLoad() {}

  // A key press before the panel handles it; TRUE when it was used up.
  virtual BOOL PreTranslateMessage(MSG* msg);

  void OnSkinButtonClicked(int index) override;
  void OnSkinProgressNotify(int index) override;

 protected:
  BOOL OnInitDialog() override;
  void OnPaint(CDC& dc) override;
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnContextMenu(CWnd* window, POINT screen) override;
  // Menu and accelerator commands the panel does not handle go to the owner.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Esc and Enter never end a panel; the close box and WM_CLOSE only ask the owner to hide it
  // (OnClose).
  bool OnDialogKey(int qtKey, QWidget* target) override;
  void OnOK() override {}
  void OnCancel() override { OnClose(); }
  void OnClose() override {}

  // Sends a message to the owner (0 without one).
  LRESULT SendToOwner(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Shows sub-menu `subMenu` of the menu resource at the top-left corner of the button with
  // that function name, as an owner-drawn menu; chosen commands come to this panel.
  void ShowButtonMenu(const std::string& functionName, int subMenu);
  void SetMenuResource(int id) { menuResource_ = id; }
  int MenuResource() const { return menuResource_; }

 private:
  class KeyFilter;
  bool LoadMainSection();
  void DeleteSkinObjects();

  CWnd* owner_;
  std::string panelFile_;
  std::string loadedFile_;
  skin::CSkinPackage package_;
  CBitmap activePicture_;
  bool active_ = false;
  bool tooltips_ = true;
  bool dragging_ = false;
  POINT dragStart_{};
  std::vector<const CWnd*> snapWindows_;
  bool snapOn_ = true;
  int snapDistance_ = 10;
  int menuResource_ = 0;
  HACCEL accelerators_;
  std::unique_ptr<QObject> keyFilter_;
};

}  // namespace varnamp
