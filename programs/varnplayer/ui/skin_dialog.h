// The skinned main window: reads a skin package onto the dialog (outline, background,
// element objects), lets the user drag the window by its background, and turns what the
// user does with an element into a call that carries the element's name.
#pragma once

#include <string>

#include "programs/varnplayer/ui/player_base_dialog.h"
#include "toolkit/skin/ui/skin_host.h"
#include "toolkit/skin/ui/skin_package.h"

class CSkinDialog : public CPlayerBaseDialog, public skin::ISkinHost {
 public:
  explicit CSkinDialog(DialogTemplate dialogTemplate, CWnd* parent = nullptr,
                       varnplayer::CVideoSettings settings = varnplayer::CVideoSettings());

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Loads the skin.ini; when it fails the previous skin comes back, and when that fails
  // too (or there was none) string 112 is shown and the dialog ends. False then.
  bool LoadSkin(const std::string& iniPath);
  const std::string& SkinFile() const { return skinFile_; }
  const skin::CSkinPackage& Skin() const { return skin_; }

  // Elements by name (the first of the kind with that name; nothing when none).
  void SetButtonState(const std::string& name, int state);
  int GetButtonState(const std::string& name, int defaultState) const;
  void EnableButton(const std::string& name, bool enable);
  bool GetButtonRect(const std::string& name, RECT* rect) const;  // screen; the last match
  int SetProgressPos(const std::string& name, int value);
  int GetProgressPos(const std::string& name) const;
  void EnableProgress(const std::string& name, bool enable);
  void SetKnobPos(const std::string& name, int position);
  int GetKnobPos(const std::string& name) const;
  void EnableKnobPosition(const std::string& name, int position, bool enable);
  void SetKnobDefault(const std::string& name, int position, bool move);
  void SetTimeText(const std::string& name, const std::string& text);
  void SetIndicator(const std::string& name, int frame);
  int GetIndicator(const std::string& name, int defaultFrame) const;
  void SetContextMenuId(int id) { contextMenuId_ = id; }
  int ContextMenuId() const { return contextMenuId_; }
  void EnableTooltips(bool on) { skin_.EnableTooltips(on); }
  // True while the window follows the pointer itself (the desktop could not move it).
  bool IsDraggingWindow() const { return dragging_; }

  // ISkinHost: the element reports, by index; they call the operations by name.
  void OnSkinButtonClicked(int index) override;
  void OnSkinTrackbarNotify(int index, int code, int position) override;
  void OnSkinProgressNotify(int index) override;
  void OnSkinKnobNotify(int index) override;
  void OnSkinMouseMove(const std::string&, int, int) override {}

 protected:
  virtual void OnSkinFunction(const std::string&) {}
  virtual void OnSkinTrackbar(const std::string&, int, int) {}
  virtual void OnSkinProgress(const std::string&) {}
  virtual void OnSkinKnob(const std::string&) {}
  virtual void OnBeforeSkinLoad() {}
  virtual void OnAfterSkinLoad() {}

  void OnPaint(CDC& dc) override;
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnActivate(UINT state, CWnd* other, BOOL minimized) override;

 private:
  bool LoadSkinObjects();

  skin::CSkinPackage skin_;
  std::string skinFile_;
  int contextMenuId_ = 0;
  bool pressed_ = false;  // the left button went down on the window itself
  bool dragging_ = false;
  POINT pressPoint_{};  // client coordinates
  POINT lastCursor_{};
};
