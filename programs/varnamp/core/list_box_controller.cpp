/*
 * Sits between the playlist model, a background media-info worker and the window site. Item edits,
 * selection, scrolling, mouse, drag-and-drop and M3U loading and saving all act on model_, and a
 * call that may have altered it ends with Changed(). RequestMediaInfo queues the items that are
 * not yet described, and TakeMediaInfo folds the worker's answers back in, matched by item id.
 * Each item's infoAsked and infoDone flags keep an item from being asked for twice. The wake
 * callback given to SetEngine goes to the worker.
 */
#include "programs/varnamp/core/list_box_controller.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "platform/base/folders.h"
#include "programs/varnamp/core/m3u_playlist.h"
#include "programs/varnamp/core/media_info_worker.h"
#include "programs/varnamp/core/media_url.h"
#include "programs/varnamp/core/play_list_files.h"

namespace fs = std::filesystem;

namespace varnamp {
namespace {

// One wheel notch as Windows reports it.
constexpr int kWheelNotch = 120;
// In ScrollByWheel, each 12 units of accumulated delta scroll one row.
constexpr int kScrollByWheelStep = 12;

// Half-open test: a point on the right or bottom edge is outside, as with a Windows RECT.
bool Contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

CListBoxController::CListBoxController(IListBoxSite& site) : site_(site) {}

// The worker's thread is joined here, before the model it writes flags for is destroyed.
CListBoxController::~CListBoxController() { StopWorker(); }

// --- the worker ---

void CListBoxController::SetEngine(IVMPlayer* engine, std::function<void()> wake) {
  // The old worker goes first, so only one thread runs at a time. A null engine leaves no worker,
  // and then every worker call below does nothing.
  StopWorker();
  if (engine == nullptr) return;
  worker_ = std::make_unique<CMediaInfoWorker>(engine, std::move(wake));
  Changed();
}

void CListBoxController::StopWorker() {
  worker_.reset();  // joins the thread, then lets the engine go
  // Answers still pending died with the old worker, so the flags are cleared and a later request
  // asks for those items again.
  for (int i = 0; i < model_.Count(); ++i) model_.Item(i)->infoAsked = false;
}

void CListBoxController::StopMediaInfo() {
  if (worker_) worker_->Stop();
}

void CListBoxController::AllowMediaInfo() {
  if (worker_) worker_->Allow();
}

void CListBoxController::RequestMediaInfo() {
  if (!worker_) return;
  std::vector<MediaInfoJob> jobs;
  for (int i = 0; i < model_.Count(); ++i) {
    PlaylistItem& item = *model_.Item(i);
    if (item.infoDone || item.infoAsked) continue;
    const std::optional<std::string> local = LocalPathOf(item.path);
    // Items that are not local, and CD tracks, are marked done so they are never queued.
    if (!local || IsCdTrackUrl(*local)) {
      item.infoDone = true;  // nothing the engine could tell
      continue;
    }
    item.infoAsked = true;
    // The index is a hint only; TakeMediaInfo checks it against the id because the list can change
    // before the answer arrives.
    jobs.push_back({item.id, item.path, i});
  }
  // All new items go to the worker in one batch.
  if (!jobs.empty()) worker_->Request(std::move(jobs));
}

void CListBoxController::TakeMediaInfo() {
  if (!worker_) return;
  const std::vector<MediaInfoResult> results = worker_->TakeResults();
  if (results.empty()) return;
  // Items usually stay where they were asked for; a map of all ids only when one moved.
  std::unordered_map<PlaylistItemId, int> indexOf;
  const auto find = [&](const MediaInfoResult& result) -> PlaylistItem* {
    // The hinted index is trusted only when the item there still has the result's id.
    if (PlaylistItem* hinted = model_.Item(result.indexHint); hinted && hinted->id == result.id) return hinted;
    // The id-to-index map is built at most once per call, and only when a hint misses.
    if (indexOf.empty())
      for (int i = 0; i < model_.Count(); ++i) indexOf[model_.Item(i)->id] = i;
    const auto found = indexOf.find(result.id);
    return found != indexOf.end() ? model_.Item(found->second) : nullptr;
  };
  for (const MediaInfoResult& result : results) {
    PlaylistItem* found = find(result);
    if (found == nullptr) continue;  // removed meanwhile
    PlaylistItem& item = *found;
    if (!item.infoAsked || item.path != result.path) continue;  // edited meanwhile: asked again
    item.infoAsked = false;
    item.infoDone = true;  // a failure too: asked again only when edited or added again
    if (!result.described) continue;
    // An empty title keeps the item's current one, while the duration is always overwritten.
    if (!result.title.empty()) item.title = result.title;
    item.seconds = result.seconds;
  }
  Changed();
}

// --- items ---

int CListBoxController::InsertItem(const std::string& title, const std::string& path, int seconds, int position) {
  // The model returns 0 when nothing was inserted, and then nothing is signalled.
  const int done = model_.InsertItem(title, path, seconds, position);
  if (done) Changed();
  return done;
}

int CListBoxController::RemoveItems(int first, int count) {
  // A first index of -1 clears the whole list, so every pending worker job is cancelled too.
  if (first == -1 && worker_) worker_->CancelAll();
  const int done = model_.RemoveItems(first, count);
  if (done) Changed();
  return done;
}

void CListBoxController::ClearList() { RemoveItems(-1, 1); }

int CListBoxController::RemoveSelected() {
  const int done = model_.RemoveSelected();
  // Unlike the other edits, this signals even when nothing was removed.
  Changed();
  return done;
}

int CListBoxController::SwapItems(int a, int b) {
  const int done = model_.SwapItems(a, b);
  if (done) Changed();
  return done;
}

int CListBoxController::SelectOnly(int index, bool value) {
  const int done = model_.SelectOnly(index, value);
  if (done) Changed();
  return done;
}

void CListBoxController::SetAllSelected(bool value, bool all) {
  model_.SetAllSelected(value, all);
  Changed();
}

// Indexes out of range give nullopt here, -1 from GetSeconds, and -1 from IsSelected, which
// otherwise gives 1 or 0.
std::optional<std::string> CListBoxController::GetTitle(int index) const {
  const PlaylistItem* item = model_.Item(index);
  return item ? std::optional<std::string>(item->title) : std::nullopt;
}

std::optional<std::string> CListBoxController::GetPath(int index) const {
  const PlaylistItem* item = model_.Item(index);
  return item ? std::optional<std::string>(item->path) : std::nullopt;
}

int CListBoxController::GetSeconds(int index) const {
  const PlaylistItem* item = model_.Item(index);
  return item ? item->seconds : -1;
}

int CListBoxController::IsSelected(int index) const {
  const PlaylistItem* item = model_.Item(index);
  return item ? (item->selected ? 1 : 0) : -1;
}

// A null path only tests whether the current item is a local file.
bool CListBoxController::GetCurrentLocalPath(std::string* path) {
  const int index = GetCurrentIndex();
  if (index < 0) return false;
  const std::optional<std::string> local = LocalPathOf(model_.Item(index)->path);
  if (!local) return false;
  if (path != nullptr) *path = *local;
  return true;
}

void CListBoxController::SetCurrentIndex(int index) {
  model_.SetCurrentIndex(index);
  Changed();
}

int CListBoxController::GetCurrentIndex() {
  // The model may correct a stale current index while reading it, so a change is signalled only
  // when the value moved.
  const int before = model_.CurrentIndexRaw();
  const int index = model_.GetCurrentIndex();
  if (index != before) Changed();
  return index;
}

int CListBoxController::NextItem(std::string* path) {
  const int index = model_.NextItem();
  // The path is empty when there is no next item or the item is not a local file.
  if (path != nullptr) *path = index >= 0 ? LocalPathOf(model_.Item(index)->path).value_or("") : std::string();
  Changed();
  return index;
}

int CListBoxController::PreviousItem(std::string* path) {
  const int index = model_.PreviousItem();
  if (path != nullptr) *path = index >= 0 ? LocalPathOf(model_.Item(index)->path).value_or("") : std::string();
  Changed();
  return index;
}

int CListBoxController::HitTest(POINT point, int* index) const {
  if (index != nullptr) *index = model_.HitTest(point);
  // Always reports success; an empty area is left to the model's hit test.
  return 1;
}

// --- adding ---

int CListBoxController::AddFile(const std::string& path, int position) {
  if (path.empty()) return 0;
  const std::string url = MakeMediaUrl(path);
  // Seconds -1 marks the duration as unknown until the worker fills it in.
  return InsertItem(TitleForUrl(url), url, -1, position);
}

int CListBoxController::AddPlaylist(const std::string& path, int position) {
  if (path.empty()) return 0;
  return LoadM3u(MakeMediaUrl(path), position);
}

// Each file and playlist is inserted at the same position. Subfolders are entered only when
// recursive is set, and paths that fail classification are skipped.
void CListBoxController::AddFolder(const std::string& folder, bool recursive, int position) {
  for (const FolderEntry& entry : ListFolder(folder)) {
    if (entry.folder) {
      if (recursive) AddFolder(entry.path, true, position);
      continue;
    }
    int kind = 0;
    if (!ClassifyPath(entry.path, &kind)) continue;
    if (kind == kClassPlaylist) AddPlaylist(entry.path, position);
    else if (kind == kClassMedia) AddFile(entry.path, position);
  }
}

int CListBoxController::AddPath(const std::string& given, bool clearFirst) {
  int kind = 0;
  // An unknown path returns 0 before the list is cleared, so a bad word does not empty the list.
  if (!GetPathKind(given, &kind)) return 0;
  // A command-line word may be relative to the folder the program was started in; the
  // items (and the default list they are saved to) need the whole path.
  std::error_code error;
  const fs::path absolute = fs::absolute(given, error);
  // For example, "songs\a.mp3" given while the program runs in C:\music becomes
  // C:\music\songs\a.mp3; if absolute() fails, the word is used as given.
  const std::string path = error ? given : absolute.lexically_normal().string();
  if (clearFirst) ClearList();
  if (kind == kPathMediaFile) AddFile(path, -1);
  else if (kind == kPathPlaylist) AddPlaylist(path, -1);
  else if (kind == kPathFolder) AddFolder(path, true, -1);
  // Returns 1 even when the folder or playlist added nothing.
  return 1;
}

void CListBoxController::AddChosenFiles(const std::vector<std::string>& files, int position) {
  for (const std::string& file : files) {
    // An empty result means there is no shortcut target, and the chosen file itself is used.
    const std::string target = site_.ResolveShortcut(file);
    const std::string& path = target.empty() ? file : target;
    int kind = 0;
    if (!ClassifyPath(path, &kind)) continue;
    if (kind == kClassPlaylist) AddPlaylist(path, position);
    else if (kind == kClassMedia) AddFile(path, position);
    else if (kind == kClassFolder) AddFolder(path, false, position);
  }
}

// --- M3U ---

int CListBoxController::LoadM3u(const std::string& list, int position) {
  if (list.empty()) return 0;
  // The name goes through MakeMediaUrl and back so that only local, non-CD files are read.
  const std::optional<std::string> local = LocalPathOf(MakeMediaUrl(list));
  if (!local || IsCdTrackUrl(*local)) return 0;
  const std::optional<std::vector<PlaylistEntry>> entries = LoadM3uFile(*local);
  if (!entries) return 0;
  // Entries go straight to the model, and one Changed follows the whole list instead of one per
  // item.
  for (const PlaylistEntry& entry : *entries) model_.InsertItem(entry.title, entry.path, entry.seconds, position);
  Changed();
  return 1;
}

int CListBoxController::SaveM3u(const std::string& list) {
  const std::optional<std::string> local = LocalPathOf(MakeMediaUrl(list));
  if (!local || IsCdTrackUrl(*local)) return 0;
  std::vector<PlaylistEntry> entries;
  for (int i = 0; i < model_.Count(); ++i) {
    // While a drag is in progress, the marker row lives in the model and must not be saved as an
    // item.
    if (model_.Dragging() && i == model_.MarkerIndex()) continue;
    const PlaylistItem& item = *model_.Item(i);
    entries.push_back({item.title, item.path, item.seconds});
  }
  return SaveM3uFile(*local, entries) ? 1 : 0;
}

fs::path CListBoxController::DefaultListPath() { return platform::SettingsFolder() / "default.m3u"; }

bool CListBoxController::LoadDefaultList(int lastPlayIndex) {
  const fs::path file = DefaultListPath();
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return false;
  if (!LoadM3u(file.string(), -1)) return false;
  // The saved current item is restored only once the list has loaded.
  SetCurrentIndex(lastPlayIndex);
  return true;
}

bool CListBoxController::SaveDefaultList() {
  std::error_code error;
  // The folder is created first; its error is ignored because SaveM3u reports the failure anyway.
  fs::create_directories(DefaultListPath().parent_path(), error);
  return SaveM3u(DefaultListPath().string()) != 0;
}

// --- commands ---

void CListBoxController::PlaySelected() {
  if (model_.Count() == 0) return;
  // With nothing selected, the first item is played.
  const int index = std::max(model_.FirstSelected(), 0);
  // An item that is not local shows a message instead of playing, and the current index is left
  // alone.
  if (!LocalPathOf(model_.Item(index)->path)) {
    site_.ShowMessage(kListMessageUnplayable);
    return;
  }
  model_.SetCurrentIndex(index);
  Changed();
  site_.NotifyPlay();
}

std::optional<EditableItem> CListBoxController::ItemToEdit() {
  const PlaylistItem* item = model_.Item(model_.FocusIndex());
  if (item == nullptr) return std::nullopt;
  const std::optional<std::string> local = LocalPathOf(item->path);
  if (!local) {
    site_.ShowMessage(kListMessageDamaged);
    return std::nullopt;
  }
  // The id is returned so ApplyEdit can find the item again after the dialog closes.
  return EditableItem{item->id, item->title, *local};
}

void CListBoxController::ApplyEdit(PlaylistItemId id, const std::string& title, const std::string& path) {
  PlaylistItem* item = model_.Item(model_.IndexOf(id));  // the list may have changed under the dialog
  if (item == nullptr) return;
  if (path.empty()) {
    site_.ShowMessage(kListMessageUnplayable);
    return;
  }
  // Cancelling first keeps a late answer for the old path from being applied to the edited item.
  if (worker_) worker_->Cancel(id);
  item->title = title;
  item->path = MakeMediaUrl(path);
  // Resetting the duration and both flags makes the next RequestMediaInfo ask about the new path.
  item->seconds = -1;
  item->infoDone = false;
  item->infoAsked = false;
  Changed();
}

bool CListBoxController::RunCommand(UINT command) {
  // Returns true for the commands this list handles, including kCmdNothing, and false so the
  // caller handles the rest.
  switch (command) {
    case kCmdPlaySelected: PlaySelected(); return true;
    case kCmdRemoveSelected: RemoveSelected(); return true;
    case kCmdKeepSelected:
      model_.SetAllSelected(true, false);
      RemoveSelected();
      return true;
    case kCmdNothing: return true;
    default: return false;
  }
}

// --- scrolling and keys ---

void CListBoxController::PageUp() {
  if (model_.PageUp()) Changed();
}

void CListBoxController::PageDown() {
  if (model_.PageDown()) Changed();
}

void CListBoxController::MoveUp(bool scrollOnly) {
  model_.MoveUp(scrollOnly);
  Changed();
}

void CListBoxController::MoveDown(bool scrollOnly) {
  model_.MoveDown(scrollOnly);
  Changed();
}

void CListBoxController::ScrollByWheel(int delta) {
  // The remainder carries partial steps between calls. From 0, a delta of 30 gives 2 rows with 6
  // left over; a following -30 gives -24, which is -2 rows with 0 left. Division truncates toward
  // zero, so the remainder keeps the delta's sign.
  wheelRemainder_ += delta;
  const int rows = wheelRemainder_ / kScrollByWheelStep;
  wheelRemainder_ -= rows * kScrollByWheelStep;
  for (int i = 0; i < std::abs(rows); ++i) {
    // Positive rows scroll up, and the loop stops at the first row the model cannot scroll, at
    // either end.
    if (!(rows > 0 ? model_.ScrollRowUp() : model_.ScrollRowDown())) break;
  }
  Changed();
}

void CListBoxController::MouseWheel(int delta) {
  // A delta of 240 scrolls 2 rows, while 60 gives 0 and is raised to 1, so every wheel event moves
  // at least one row.
  const int notches = std::max(std::abs(delta / kWheelNotch), 1);
  for (int i = 0; i < notches; ++i) {
    if (!(delta > 0 ? model_.ScrollRowUp() : model_.ScrollRowDown())) break;
  }
  Changed();
}

void CListBoxController::ScrollToStart() {
  model_.ScrollToThumb(0);
  Changed();
}

void CListBoxController::ScrollToEnd() {
  const RECT track = model_.Track();
  // Thumb offsets are measured from the track's top, so the track's height puts the thumb at the
  // bottom.
  model_.ScrollToThumb(track.bottom - track.top);
  Changed();
}

// --- mouse ---

void CListBoxController::SetThumbFromPoint(int y) {
  model_.ScrollToThumb(y - model_.Track().top);
  Changed();
}

ListPress CListBoxController::ButtonDown(POINT point, bool shift, bool control) {
  // Presses are tested against the rows, then the arrows, then the track; a press on rows of an
  // empty list does nothing.
  if (Contains(model_.ItemArea(), point)) {
    if (model_.Count() == 0) return ListPress::kNone;
    model_.Click(model_.HitTest(point), shift, control);
    mouseSelecting_ = true;
    Changed();
    return ListPress::kRows;
  }
  if (Contains(model_.UpArrow(), point) || Contains(model_.DownArrow(), point)) {
    (Contains(model_.UpArrow(), point) ? upPressed_ : downPressed_) = true;
    Changed();
    return ListPress::kArrow;
  }
  if (Contains(model_.Track(), point) && model_.Count() > 0) {
    const RECT thumb = model_.Thumb();
    // A press outside the thumb jumps it to the pointer; a press on the thumb starts dragging from
    // where it is.
    if (point.y < thumb.top || point.y >= thumb.bottom) SetThumbFromPoint(point.y);
    thumbDragging_ = true;
    return ListPress::kThumb;
  }
  return ListPress::kNone;
}

void CListBoxController::MouseMove(POINT point) {
  if (mouseSelecting_) {
    const RECT area = model_.ItemArea();
    // Holding the pointer above or below the rows scrolls one row per move.
    if (point.y < area.top) model_.ScrollRowUp();
    else if (point.y >= area.bottom) model_.ScrollRowDown();
    const int under = model_.HitTest(point);
    const int focus = model_.FocusIndex();
    // Dragging reorders items: the focused item moves to the row under the pointer, and focus
    // follows it.
    if (model_.IsValid(under) && model_.IsValid(focus) && under != focus && model_.MoveItem(focus, under))
      model_.SetFocusIndex(under);
    Changed();
  } else if (thumbDragging_) {
    SetThumbFromPoint(point.y);
  }
}

void CListBoxController::ButtonUp() {
  // Every press state ends here, whichever one began.
  mouseSelecting_ = thumbDragging_ = upPressed_ = downPressed_ = false;
  Changed();
}

void CListBoxController::DoubleClick(POINT point) {
  if (Contains(model_.ItemArea(), point)) PlaySelected();
}

void CListBoxController::ArrowTimer() {
  if (upPressed_) PageUp();
  else if (downPressed_) PageDown();
}

bool CListBoxController::PrepareItemMenu(POINT point) {
  // Returns true for any point in the rows, even an empty row; a hit row becomes the only
  // selection.
  if (!Contains(model_.ItemArea(), point)) return false;
  const int index = model_.HitTest(point);
  if (model_.IsValid(index)) SelectOnly(index, true);
  return true;
}

// --- drag and drop ---

void CListBoxController::DragEnter(POINT point) {
  if (model_.Dragging()) return;
  // An empty list starts the marker at -1.
  model_.BeginMarker(model_.Count() == 0 ? -1 : model_.HitTest(point));
  Changed();
}

void CListBoxController::DragOver(POINT point) {
  if (!model_.Dragging()) return;
  model_.MoveMarker(model_.HitTest(point));
  Changed();
}

void CListBoxController::DragLeave() {
  model_.EndMarker();
  Changed();
}

void CListBoxController::Drop(const std::vector<std::string>& files, POINT point) {
  // A drop that arrives with no DragEnter first starts a marker, so there is a position to read.
  if (!model_.Dragging()) DragEnter(point);
  DragLeave();
  int position = model_.MarkerIndex();
  // The position is clamped to the last item: with 5 items, marker 5 becomes 4, and an empty list
  // gives -1.
  if (position >= model_.Count()) position = model_.Count() - 1;
  AddChosenFiles(files, position);
}

}  // namespace varnamp
