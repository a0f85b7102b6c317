// CListBoxEx: the audio player's playlist window, the view of a CListBoxController. It
// paints the rows and its own scroll bar, turns mouse, keys, wheel, arrow timer and dropped
// files into the controller's calls, and opens the item menu, the edit dialog and the file
// dialogs. The controller keeps the items and the media-information worker, which it stops
// and joins before its items and its engine reference go.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QObject>

#include "engine/interface/ivm_player.h"
#include "platform/ui/window.h"
#include "programs/varnamp/core/list_box_controller.h"

namespace varnamp {

class CListBoxEx : public CWnd, private IListBoxSite {
 public:
  // Worker answers waiting (posted by the worker thread to the list).
  static constexpr UINT kInfoDoneMessage = 1336;
  // Timer of the scroll bar's arrows.
  static constexpr UINT kArrowTimer = 0;
  static constexpr UINT kArrowTimerMs = 100;

  CListBoxEx();
  ~CListBoxEx() override;

  // Creation and look. The notify message (wParam 0, lParam 0) is sent to the parent when an
  // item is to be played.
  bool Create(UINT notifyMessage, const RECT& rect, CWnd* parent);
  void RecalcLayout();
  void SetTextColor(COLORREF colour);
  void SetBackColor(COLORREF colour);
  // Also sets the frame colour: each of red, green and blue plus 30, modulo 256.
  void SetScrollColor(COLORREF colour);
  COLORREF TextColor() const { return textColour_; }
  COLORREF BackColor() const { return backColour_; }
  COLORREF ScrollColor() const { return scrollColour_; }

  // The items and everything done with them.
  CListBoxController& Items() { return controller_; }
  const CListBoxController& Items() const { return controller_; }

  // The engine the worker asks for titles and lengths (a reference is held; null: none).
  void SetEngine(IVMPlayer* engine);
  // The last folder of the file dialogs (audio.ini's InitFilePath), kept by the caller.
  void SetLastFolder(std::string* lastFolder) { lastFolder_ = lastFolder; }

  // Dialog commands.
  int AddFilesDialog(bool clearFirst);
  bool LoadListDialog();
  bool SaveListDialog();
  void EditSelected();

  // Keys as virtual key codes; true when the list handled the key.
  bool HandleKey(UINT virtualKey, bool shift);

  // Drag and drop with the marker row (point in client coordinates).
  void OnDragEnter(POINT point) { controller_.DragEnter(point); }
  void OnDragOver(POINT point) { controller_.DragOver(point); }
  void OnDragLeave() { controller_.DragLeave(); }
  void OnDrop(const std::vector<std::string>& files, POINT point) { controller_.Drop(files, point); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DestroyWindow() override;

 protected:
  void OnPaint(CDC& dc) override;
  BOOL OnEraseBkgnd(CDC& dc) override;
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnLButtonDblClk(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnMouseWheel(UINT flags, short delta, POINT screen) override;
  void OnContextMenu(CWnd* window, POINT screen) override;
  void OnTimer(UINT id) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  class EventFilter;

  // IListBoxSite
  void Changed() override { Invalidate(); }
  void ShowMessage(int stringId) override;
  void NotifyPlay() override;
  std::string ResolveShortcut(const std::string& path) override;

  void PaintRows(CDC& dc);
  void PaintScrollBar(CDC& dc);
  int TextWidth(std::string_view text) const;
  std::string& LastFolder() { return lastFolder_ ? *lastFolder_ : ownLastFolder_; }

  CListBoxController controller_{*this};
  UINT notifyMessage_ = 0;
  // Where the worker posts: set when the window exists, read on the worker thread.
  std::shared_ptr<std::atomic<HWND>> postTarget_ = std::make_shared<std::atomic<HWND>>(nullptr);
  std::unique_ptr<QObject> eventFilter_;
  std::string* lastFolder_ = nullptr;
  std::string ownLastFolder_;

  QFont font_;

  COLORREF textColour_;
  COLORREF backColour_;
  COLORREF scrollColour_;
  COLORREF frameColour_;
};

}  // namespace varnamp
