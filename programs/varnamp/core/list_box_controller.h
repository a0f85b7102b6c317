// The playlist's behaviour without a window: the items (a CListModel), adding files, folders,
// URLs and M3U lists, the default list, the next item, selection, the mouse, keys, wheel and
// scroll-bar arrows, the drag marker, the item menu's commands and the media-information
// worker. CListBoxEx is its view: it paints the model, turns window input into these calls
// and shows the dialogs; the site is how the controller reaches back to it.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/interface/ivm_player.h"
#include "platform/base/win_types.h"
#include "programs/varnamp/core/list_model.h"

namespace varnamp {

class CMediaInfoWorker;

// Messages the list shows (string numbers of the program's table).
enum ListMessage : int {
  kListMessageDataError = 108,
  kListMessageUnplayable = 121,
  kListMessageDamaged = 122,
};

class IListBoxSite {
 public:
  // Something shown changed: repaint.
  virtual void Changed() = 0;
  virtual void ShowMessage(int stringId) = 0;
  // An item is to be played (the notify message to the parent).
  virtual void NotifyPlay() = 0;
  // The target of a shortcut, empty when the name is none.
  virtual std::string ResolveShortcut(const std::string& path) = 0;

 protected:
  ~IListBoxSite() = default;
};

// What a left button press started; the view captures the mouse for every kind but kNone.
enum class ListPress { kNone, kRows, kArrow, kThumb };

// The focused item as the edit dialog gets it.
struct EditableItem {
  PlaylistItemId id = 0;
  std::string title;
  std::string localPath;
};

class CListBoxController {
 public:
  // Item menu commands.
  enum Command : UINT {
    kCmdPlaySelected = 32771,
    kCmdRemoveSelected = 32772,
    kCmdKeepSelected = 32773,
    kCmdNothing = 32774,
    kCmdEditSelected = 32775,
  };

  explicit CListBoxController(IListBoxSite& site);
  ~CListBoxController();
  CListBoxController(const CListBoxController&) = delete;
  CListBoxController& operator=(const CListBoxController&) = delete;

  // The engine the worker asks for titles and lengths (a reference is held; null: none);
  // wake runs on the worker thread when answers wait (post a message, then TakeMediaInfo).
  void SetEngine(IVMPlayer* engine, std::function<void()> wake);
  // Joins the worker and lets the engine go; unanswered items are asked again later.
  void StopWorker();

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
  void SetPlayOrder(int mode) { model_.SetPlayOrder(mode); }
  // The new current index (-1 for an empty list); path gets its local path (empty when it
  // has none).
  int NextItem(std::string* path);
  int PreviousItem(std::string* path);
  bool ItemRect(int index, RECT* rect) const { return model_.ItemRect(index, rect); }
  int HitTest(POINT point, int* index) const;
  // Tests choose the random order's generator (a uniform index below count).
  void SetRandomIndex(CListModel::RandomIndex random) { model_.SetRandomIndex(std::move(random)); }
  const CListModel& Model() const { return model_; }
  // The view's measures (font and client size).
  void SetMetrics(const ListMetrics& metrics) { model_.SetMetrics(metrics); }
  void SetClientSize(int width, int height) { model_.SetClientSize(width, height); }

  // Adding; position -1 appends. The list's own commands pass the marker index.
  int InsertAtMarker() const { return model_.MarkerIndex(); }
  int AddFile(const std::string& path, int position);
  int AddUrl(const std::string& text, int position) { return AddFile(text, position); }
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

  // The first selected item (or the first) plays, unless it has no local path.
  void PlaySelected();
  // The edit dialog's item: none (after the damaged-item message) without a local path.
  std::optional<EditableItem> ItemToEdit();
  // The dialog's answer; nothing when the item went meanwhile.
  void ApplyEdit(PlaylistItemId id, const std::string& title, const std::string& path);
  // The item menu's commands but editing (the view opens the dialog); false: not one.
  bool RunCommand(UINT command);

  // Scrolling and keys (the view maps the keys).
  void ScrollByWheel(int delta);
  // Whole notches of a mouse wheel: positive turns scroll up.
  void MouseWheel(int delta);
  void PageUp();
  void PageDown();
  void MoveUp(bool scrollOnly);
  void MoveDown(bool scrollOnly);
  // Home and End: the scroll bar's thumb to the top or the bottom.
  void ScrollToStart();
  void ScrollToEnd();

  // The mouse (client coordinates). While an arrow is pressed the view runs the arrow timer.
  ListPress ButtonDown(POINT point, bool shift, bool control);
  void MouseMove(POINT point);
  void ButtonUp();
  void DoubleClick(POINT point);
  void ArrowTimer();
  bool UpPressed() const { return upPressed_; }
  bool DownPressed() const { return downPressed_; }
  // Whether the item menu opens at this point; an item under it becomes the only selection.
  bool PrepareItemMenu(POINT point);

  // Drag and drop with the marker row.
  void DragEnter(POINT point);
  void DragOver(POINT point);
  void DragLeave();
  void Drop(const std::vector<std::string>& files, POINT point);

  // The worker: StopMediaInfo while a menu is open, AllowMediaInfo afterwards.
  void StopMediaInfo();
  void AllowMediaInfo();
  // Asks for every item without title and length yet (painting finds them).
  void RequestMediaInfo();
  // Applies the worker's waiting answers.
  void TakeMediaInfo();

 private:
  void Changed() { site_.Changed(); }
  void SetThumbFromPoint(int y);

  IListBoxSite& site_;
  CListModel model_;
  std::unique_ptr<CMediaInfoWorker> worker_;
  int wheelRemainder_ = 0;
  bool mouseSelecting_ = false;
  bool thumbDragging_ = false;
  bool upPressed_ = false;
  bool downPressed_ = false;
};

}  // namespace varnamp
