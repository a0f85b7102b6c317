// The video window: a top-level window with menu bar 200 whose client area (the picture)
// the engine draws into. It keeps the picture's aspect, goes full screen with an idle-cursor
// hider, carries the on-screen display and forwards most commands to its owner.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QRect>
#include <QSize>

#include "engine/interface/ivm_player.h"
#include "platform/ui/menu.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/window.h"
#include "programs/varnplayer/ui/multi_picture_dialog.h"
#include "programs/varnplayer/ui/osd_window.h"

class CVideoWindow : public CWnd {
 public:
  static constexpr UINT kCursorTimer = 1;
  static constexpr UINT kRaiseOwnerTimer = 2;
  static constexpr UINT kPendingSizeTimer = 3;
  // The control items' ids in the menu bar and in the context menu.
  struct ControlItems {
    UINT fullScreen, restore, time, naturalSize, keepAspect;
    UINT channels[4];
    UINT pause, stop, play, capture, multiPicture, mute, topMost;
  };

  CVideoWindow();
  ~CVideoWindow() override;

  // The settings file the top-most flag is read from and written back to.
  void SetSettingsPath(std::string path) { settingsPath_ = std::move(path); }
  // Makes the window for `owner` (0 when the owner is no window) over `engine` (the host's
  // engine, never null), hidden.
  BOOL CreateVideoWindow(CWnd* owner, IVMPlayer* engine);

  void FitToPicture();
  // 0 toggles, 1 only enters; only for video that plays or pauses.
  void SetFullScreen(int enter);
  void EnterFullScreen();
  void LeaveFullScreen();
  void ResizeToVideo(bool leaveFullScreen);
  void SetOwnerActive(bool active) { raiseOwnerOnClick_ = !active; }
  void EnableResize(bool enable);
  // Opens the multi-picture preview (nothing while the owner is disabled).
  void StartMultiPicture();
  // Ends the preview when it is visible: 1, else 0.
  int CloseMultiPicture();
  bool IsMultiPictureVisible() const;
  // Pictures of the next preview (from SubPicPlayNum).
  void SetPreviewPictureCount(int count);
  CMultiPictureDialog* MultiPicture() { return preview_.get(); }
  // Files dropped on the window go to the main dialog through this.
  std::function<void(const std::vector<std::string>&)> onDropFiles;
  void ShowOsdText(const std::string& text) { osd_.ShowText(text); }
  void SetCaptureAvailable(bool on) { captureAvailable_ = on; }
  void SetScreenSaverAllowed(bool on) { screenSaverAllowed_ = on; }

  COsdWindow& Osd() { return osd_; }
  CWnd& Picture();
  // The handle the engine draws into: the client area below the menu bar.
  HWND PictureHandle();
  bool IsFullScreen() const { return fullScreen_; }
  bool IsTopMostFlag() const { return topMost_; }
  platform::ui::MenuBar& MenuBar() { return *menuBar_; }
  bool HasMenuBar() const { return menuBar_ != nullptr && menuBar_->Height() > 0; }
  const std::vector<std::string>& Drives() const { return drives_; }
  // Client size of the picture area.
  SIZE PictureSize() const;

  // Menu item states of a pop-up of the menu bar, as they are set just before it opens.
  void UpdateMenuStates(const HMENU& popup, int position);
  // The context menu (sub-menu 1 of the pop-up menu resource), at a screen point.
  void ShowContextMenu(POINT screen);
  bool IsPopupOpen() const { return popupOpen_; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Input on the picture (client coordinates of the picture).
  void PictureMouseMove(POINT point);
  void PictureLButtonDown(POINT point);
  void RaiseOwner();
  void PictureLButtonDblClk();
  void PictureResized(int cx, int cy);
  void SeekByWheel(short delta);
  void PaintPicture(CDC& dc);

 protected:
  void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
  void OnClose() override;
  void OnSysCommand(UINT command, LPARAM lParam) override;
  BOOL OnKeyDown(UINT key) override;
  void OnMouseWheel(UINT flags, short delta, POINT screen) override;
  void OnTimer(UINT id) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnDropFiles(const std::vector<std::string>& files, POINT point) override;
  void OnDestroy() override;
  void OnContextMenu(CWnd* window, POINT screen) override;
  // Whether the pointer is over the engine's picture (the cursor is hidden only there).
  virtual bool PointerOverPicture() const;

 private:
  class CPicture;

  int EngineState() const;
  bool EngineHasVideo() const;
  void UpdateControlStates(CMenu& menu, const ControlItems& items);
  void ForwardToOwner(UINT id);
  void BuildMenuBar();
  void PlacePicture();
  void ToggleKeepAspect();
  void ToggleTopMost();
  void ToggleMute();
  void ShowTimeProgress();
  void ApplyVideoRect();
  void KeepProportions();
  // The engine's video size, {0, 0} when it has none.
  std::pair<int, int> VideoSize() const;
  // Sizes the window so that its picture shows the video at its own size (smaller when the
  // screen is smaller), on the work area.
  void FitWindowToVideo();
  // Resizes the window (not a user's resize) and waits for the desktop to grant the size.
  void ResizeWindow(QSize size);
  // Waits for the desktop to report `size` when it differs from the size before the request.
  void ExpectSize(QSize size, QSize before);
  void EndPendingSize();

  IVMPlayer* engine_ = nullptr;
  HWND owner_ = nullptr;
  std::string settingsPath_;
  std::unique_ptr<CPicture> picture_;
  COsdWindow osd_;
  std::unique_ptr<CMultiPictureDialog> preview_;
  int previewSavedState_ = 1;
  std::unique_ptr<platform::ui::MenuBar> menuBar_;
  std::vector<std::string> drives_;
  bool keepAspect_ = true;
  bool topMost_ = false;
  bool popupOpen_ = false;
  bool captureAvailable_ = false;
  bool screenSaverAllowed_ = true;
  bool raiseOwnerOnClick_ = true;
  bool clickActivated_ = false;
  bool resizeEnabled_ = true;
  bool fullScreen_ = false;
  QRect savedGeometry_;
  std::pair<int, int> fullScreenVideo_{0, 0};  // the video's size when full screen began
  bool resizeOnLeave_ = false;
  QSize pendingSize_;  // asked of the desktop and not yet reported; empty when none
  bool timerRunning_ = false;
  int idleTicks_ = 0;
  bool cursorVisible_ = true;
  POINT lastMouse_{-1, -1};
  bool adjustingSize_ = false;
};
