// Framework windows: a CWnd is a QWidget with a handle in the platform's HWND registry.
// Posted messages reach WindowProc through Qt's event loop on the window's thread; sent
// messages are direct calls. Qt events become the classic handlers (OnPaint,
// OnLButtonDown, ...); a handler that calls the base version lets the widget's own
// processing run as well.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/base/messages.h"
#include "platform/ui/gdi.h"

class CWnd;

namespace platform::ui {
class WindowBridge;
// Makes sure a QApplication exists (programs create their own first; tests and tools
// may rely on this one).
void EnsureApplication();
// Qt's own standard texts (message box and file dialog buttons) in Chinese, as the programs'
// texts are; done by EnsureApplication and by the application shell.
void InstallChineseStandardTexts();
}  // namespace platform::ui

// What a dialog template says about one control: used by CWnd::CreateFromTemplate.
struct DialogControl;

class CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // A plain framework window, child of parent (top-level without one); rect in pixels.
  bool CreateWnd(CWnd* parent, const RECT& rect, UINT id, bool visible = true);
  // Takes over an existing widget (made by a dialog template, or by the caller).
  void Attach(QWidget* widget, UINT id = 0);
  // Makes this object the control `id` of the dialog parent (takes over its widget).
  bool SubclassDlgItem(UINT id, CWnd* parent);
  // Builds this object's widget for a template control: the default makes the Qt widget
  // that the control's kind calls for; owner-drawn controls override it.
  virtual QWidget* CreateFromTemplate(const DialogControl& control, QWidget* parent);

  QWidget* Widget() const { return widget_; }
  HWND GetSafeHwnd() const { return hwnd_; }
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromWidget(const QWidget* widget);
  UINT GetDlgCtrlID() const { return id_; }
  CWnd* GetParent() const;
  CWnd* GetDlgItem(UINT id) const;

  void GetClientRect(RECT* rect) const;
  void GetWindowRect(RECT* rect) const;  // screen coordinates
  void ScreenToClient(RECT* rect) const;
  void ScreenToClient(POINT* point) const;
  void ClientToScreen(POINT* point) const;
  void MoveWindow(int x, int y, int cx, int cy, bool repaint = true);
  void MoveWindow(const RECT& rect, bool repaint = true) {
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
  }
  void ShowWindow(bool show);
  bool IsWindowVisible() const;
  void EnableWindow(bool enable);
  bool IsWindowEnabled() const;
  void Invalidate();
  void UpdateWindow();
  void RedrawWindow() { Invalidate(); UpdateWindow(); }
  // Paints the rectangle (client coordinates) now when the window is on screen, sending only
  // it to the display; a hidden window paints it when shown.
  void RedrawWindow(const RECT& rect);
  // Stops (false) or resumes (true) painting, for many changes in a row.
  void SetRedraw(bool redraw) { if (widget_) widget_->setUpdatesEnabled(redraw); }
  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;
  void SetFocus();
  bool HasFocus() const;

  // Top-level window looks: no caption or frame (skinned windows), above others, icon.
  void SetFrameless(bool frameless);
  void SetTopMost(bool topMost);
  bool IsTopMost() const;
  void SetIcon(const QIcon& icon);
  // Lets the desktop move the window with the pointer (a drag on a skinned window).
  bool StartWindowDrag();

  // Window shape; the window keeps the region. Returns false when the region is missing.
  bool SetWindowRgn(const CRgn& region, bool redraw = true);
  // The window's region kind (RGN_ERROR when it has none) and a copy of it.
  int GetWindowRgn(CRgn* region) const;

  // Mouse capture: one window of the process holds it.
  CWnd* SetCapture();
  static CWnd* GetCapture();
  static bool ReleaseCapture();
  // The framework window at a screen point (null when none).
  static CWnd* WindowFromPoint(POINT screen);
  // True when the application has an active top-level window.
  static bool HasActiveWindow();

  // Lets the window take dropped files (OnDropFiles).
  void DragAcceptFiles(bool accept);

  // Top-level windows: show commands (SW_*), z-order and activation, state, opacity.
  void ShowWindow(int showCommand);
  bool IsIconic() const;
  void BringWindowToTop();
  bool SetForegroundWindow();
  void SetWindowOpacity(double opacity);  // 0 (invisible) .. 1 (opaque)
  // The size of this top-level window when its client widget (this window, or `client`
  // inside it) is cx x cy: with what lies around the client now (a menu bar), without the
  // desktop's frame; the outer size adds the frame.
  SIZE WindowSizeForClient(int cx, int cy, const CWnd* client = nullptr) const;
  SIZE OuterSizeForClient(int cx, int cy, const CWnd* client = nullptr) const;
  // The desktop's work area (screen less panels) of the primary screen.
  static RECT GetWorkArea();

  UINT SetTimer(UINT id, UINT elapseMs);
  bool KillTimer(UINT id);

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Classic modal state: true while a modal dialog owned by this window runs.
  bool IsDisabledByModal() const { return modalDepth_ > 0; }

  // Every message, sent or posted, passes here. The default dispatches commands and timers
  // and delivers mouse and key messages to the widget as input.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void DestroyWindow();

 protected:
  virtual void PreSubclassWindow() {}
  virtual void OnPaint(CDC& dc);
  virtual BOOL OnEraseBkgnd(CDC& dc);
  virtual void OnLButtonDown(UINT flags, POINT point);
  virtual void OnLButtonUp(UINT flags, POINT point);
  virtual void OnLButtonDblClk(UINT flags, POINT point);
  virtual void OnRButtonUp(UINT flags, POINT point);
  virtual void OnMouseMove(UINT flags, POINT point);
  virtual void OnCaptureChanged(CWnd* newCapture);
  virtual void OnKillFocus(CWnd* newFocus);
  virtual void OnSetFocus();
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnTimer(UINT id);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnKeyDown(UINT key);
  virtual void OnDestroy() {}
  // Top-level activation: WA_ACTIVE, WA_CLICKACTIVE (a mouse button is down) or WA_INACTIVE.
  virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
  // Wheel turns in whole notches of WHEEL_DELTA; finer (touchpad) deltas add up first.
  virtual void OnMouseWheel(UINT flags, short delta, POINT screen);
  virtual void OnContextMenu(CWnd* window, POINT screen);
  // The close box; without Default() the window stays.
  virtual void OnClose();
  // SC_MAXIMIZE, SC_MINIMIZE, SC_RESTORE when the desktop changes the window's state; without
  // Default() the old state comes back.
  virtual void OnSysCommand(UINT command, LPARAM lParam);
  // Local files dropped on the window (after DragAcceptFiles(true)); point in client coordinates.
  virtual void OnDropFiles(const std::vector<std::string>& files, POINT point) { (void)files; (void)point; }
  // Lets the widget's own processing of the current event run as well.
  void Default() { passToWidget_ = true; }
  // Sends WM_COMMAND with a notification code to the parent.
  void NotifyParent(WORD code);
  // Paint events go to OnEraseBkgnd and OnPaint instead of the widget's own painting.
  bool ownerPaints_ = false;

 private:
  friend class platform::ui::WindowBridge;
  friend class CDialog;
  void Register();
  void Unregister();
  void WidgetDestroyed(QWidget* widget);
  UINT TimerIdOf(int qtId) const;
  bool Dispatch(QEvent* event);
  bool DispatchTopLevel(QEvent* event, bool& handled);

  QPointer<QWidget> widget_;
  std::unique_ptr<platform::ui::WindowBridge> bridge_;
  HWND hwnd_ = nullptr;
  UINT id_ = 0;
  bool ownsWidget_ = false;
  bool acceptsFiles_ = false;
  bool passToWidget_ = false;
  int modalDepth_ = 0;
  int wheelRemainder_ = 0;
  bool restoringState_ = false;
  std::map<UINT, int> timers_;  // our id -> Qt timer id
};

// The framework window behind a handle, for code that only has the HWND.
CWnd* FindFrameworkWindow(HWND hwnd);
