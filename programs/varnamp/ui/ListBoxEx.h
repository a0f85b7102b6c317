// CListBoxEx: the audio player's playlist window. It paints its rows and its own scroll bar,
// handles selection, row dragging, dropped files with a marker row, keys, wheel and arrow
// timers, the item menu and the edit dialog, adds files, folders, URLs and M3U lists, and
// chooses the next item for the main window. The items live in a CListModel; titles and
// lengths come from a CMediaInfoWorker, which the list stops and joins before its items and
// its engine reference go.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFont>
#include <QObject>

#include "engine/interface/IVMPlayer.h"
#include "platform/ui/window.h"
#include "programs/varnamp/core/ListModel.h"

namespace varnamp {

class CMediaInfoWorker;

class CListBoxEx : public CWnd {
 public:
  // Worker answers waiting (posted by the worker thread to the list).
  static constexpr UINT kInfoDoneMessage = 1336;
  // Item menu commands.
  enum Command : UINT {
    kCmdPlaySelected = 32771,
    kCmdRemoveSelected = 32772,
    kCmdKeepSelected = 32773,
    kCmdNothing = 32774,
    kCmdEditSelected = 32775,
  };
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

  // The engine the worker asks for titles and lengths (a reference is held; null: none).
  void SetEngine(IVMPlayer* engine);
  // The last folder of the file dialogs (audio.ini's InitFilePath), kept by the caller.
  void SetLastFolder(std::string* lastFolder) { lastFolder_ = lastFolder; }

  // Items (all repaint when they change something).
  int GetCount() const { return model_.Count(); }
  int InsertItem(const std::string& title, const std::string& path, int seconds, int position);
  int RemoveItems(int first, int count);
  void ClearList();
  int RemoveSelected();
  int SwapItems(int a, int b);
  int SelectOnly(int index, bool value);
  void SetAllSelected(bool value, bool all);
  std::optional<std::string> GetTitle(int index) const;
  std::optional<std::string> GetPath(int index) const;
  int GetSeconds(int index) const;  // -1 for an invalid index
  int IsSelected(int index) const;  // -1 for an invalid index
  // The current item's local path; false for an empty list and for items that are not local
  // files or CD tracks (stream addresses).
  bool GetCurrentLocalPath(std::string* path);
  void SetCurrentIndex(int index);
  int GetCurrentIndex();
  int GetFocusIndex() const { return model_.FocusIndex(); }
  int GetTopIndex() const { return model_.TopIndex(); }
  void SetPlayOrder(int mode);
  // The new current index (-1 for an empty list); path gets its local path (empty when it
  // has none).
  int NextItem(std::string* path);
  int PreviousItem(std::string* path);
  bool ItemRect(int index, RECT* rect) const;
  int HitTest(POINT point, int* index) const;
  // Tests choose the random order's generator (a uniform index below count).
  void SetRandomIndex(CListModel::RandomIndex random) { model_.SetRandomIndex(std::move(random)); }
  const CListModel& Model() const { return model_; }

  // Adding; position -1 appends. The list's own commands pass the marker index.
  int AddFile(const std::string& path, int position);
  int AddUrl(const std::string& text, int position);
  int AddPlaylist(const std::string& path, int position);
  void AddFolder(const std::string& folder, bool recursive, int position);
  // The command line's words: a media file, an M3U list or a folder (with sub-folders).
  int AddPath(const std::string& path, bool clearFirst);
  // Dropped or chosen names: shortcuts resolved, then lists, media files and folders.
  void AddChosenFiles(const std::vector<std::string>& files, int position);

  // M3U lists, given as stored URLs or local paths.
  int LoadM3u(const std::string& list, int position);
  int SaveM3u(const std::string& list);
  // default.m3u in the settings folder; lastPlayIndex becomes the current item.
  static std::filesystem::path DefaultListPath();
  bool LoadDefaultList(int lastPlayIndex);
  bool SaveDefaultList();

  // Dialog commands.
  int AddFilesDialog(bool clearFirst);
  bool LoadListDialog();
  bool SaveListDialog();
  void PlaySelected();
  void EditSelected();

  // Scrolling and keys (the playlist window forwards its wheel and keys here).
  void ScrollByWheel(int delta);
  void PageUp();
  void PageDown();
  void MoveUp(bool scrollOnly);
  void MoveDown(bool scrollOnly);
  // Keys as virtual key codes; true when the list handled the key.
  bool HandleKey(UINT virtualKey, bool shift);

  // The worker: StopMediaInfo while a menu is open, AllowMediaInfo afterwards.
  void StopMediaInfo();
  void AllowMediaInfo();
  // Applies the worker's waiting answers now (the posted message does it too).
  void TakeMediaInfo();

  // Drag and drop with the marker row (point in client coordinates).
  void OnDragEnter(POINT point);
  void OnDragOver(POINT point);
  void OnDragLeave();
  void OnDrop(const std::vector<std::string>& files, POINT point);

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

  void Changed();
  void RequestMediaInfo();
  void StopWorker();
  int InsertAtMarker() const;
  void PaintRows(CDC& dc);
  void PaintScrollBar(CDC& dc);
  int TextWidth(std::string_view text) const;
  void ShowMessage(int stringId);
  void SetThumbFromPoint(int y);

  CListModel model_;
  UINT notifyMessage_ = 0;
  // Where the worker posts: set when the window exists, read on the worker thread.
  std::shared_ptr<std::atomic<HWND>> postTarget_ = std::make_shared<std::atomic<HWND>>(nullptr);
  std::unique_ptr<CMediaInfoWorker> worker_;
  IVMPlayer* engine_ = nullptr;
  std::unique_ptr<QObject> eventFilter_;
  std::string* lastFolder_ = nullptr;
  std::string ownLastFolder_;

  QFont font_;
  bool mouseSelecting_ = false;
  bool thumbDragging_ = false;
  bool upPressed_ = false;
  bool downPressed_ = false;
  bool arrowTimer_ = false;
  int wheelRemainder_ = 0;

  COLORREF textColour_;
  COLORREF backColour_;
  COLORREF scrollColour_;
  COLORREF frameColour_;
};

}  // namespace varnamp
