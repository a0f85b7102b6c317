/*
 * An owner-painted playlist window. model_ holds the items, selection, current index, scroll
 * position and drag marker. This class turns mouse, key, wheel, timer, drag and menu input into
 * model calls, then repaints through Changed. Painting draws a home-made scroll bar and one row
 * per visible item: number, title and length. Unknown lengths are filled in lazily. A paint that
 * meets an unasked item calls RequestMediaInfo, which queues jobs on a CMediaInfoWorker. The
 * worker posts kInfoDoneMessage to the handle held in postTarget_, and WindowProc then merges the
 * results on the window's thread through TakeMediaInfo.
 */
#include "programs/varnamp/ui/ListBoxEx.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QObject>

#include <atomic>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "platform/base/folders.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/input_messages.h"
#include "platform/ui/memory_dc.h"
#include "platform/ui/menu.h"
#include "platform/ui/services.h"
#include "platform/ui/shell.h"
#include "platform/ui/string_table.h"
#include "platform/ui/window_extras.h"
#include "programs/varnamp/core/M3uPlaylist.h"
#include "programs/varnamp/core/MediaInfoWorker.h"
#include "programs/varnamp/core/MediaUrl.h"
#include "programs/varnamp/core/PlayListFiles.h"
#include "programs/varnamp/ui/ItemInfoDialog.h"
#include "toolkit/ui/bitmap_helpers.h"
#include "toolkit/ui/owner_draw_menu.h"
#include "toolkit/ui/system_helpers.h"

namespace fs = std::filesystem;

namespace varnamp {
namespace {

constexpr int kEdge = 2;  // the classic SM_CXEDGE / SM_CYEDGE
// Resource id looked up by DrawResourceBitmapCell; when nothing is drawn from it, DrawArrow paints
// the arrows instead.
constexpr int kArrowBitmap = 136;
// Image id given to the context menu's play item.
constexpr int kPlayImage = 150;
// Wheel delta of one notch, used by OnMouseWheel.
constexpr int kWheelNotch = 120;
// Delta units per row in ScrollByWheel: a delta of 30 scrolls 2 rows and keeps 6 for the next
// call.
constexpr int kScrollByWheelStep = 12;
constexpr UINT kGetDialogCode = 0x0087;  // WM_GETDLGCODE
constexpr LRESULT kDialogCodes = 0x89;  // DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS

// kStringDataError has the same id and text as VarnAmp's own table.
enum ListString : int {
  kStringDataError = 108,
  kStringListFilter = 119,
  kStringLoadFilter = 120,
  kStringUnplayable = 121,
  kStringDamaged = 122,
  kStringAddFilter = 123,
};

// Fallback texts: the constructor registers them as defaults, and ListText also reads them
// directly.
const std::map<int, std::string>& ListStrings() {
  static const std::map<int, std::string> strings = {
      {kStringDataError, "数据操作错误！"},
      {kStringListFilter, "MPEG-1 Audio Layer-3 文件列表 (*.M3U)|*.m3u||"},
      {kStringLoadFilter, "MPEG-1 Audio Layer-3 文件列表 (*.M3U)|*.m3u||"},
      {kStringUnplayable, "媒体文件的路径不正确或不存在该文件"},
      {kStringDamaged, "媒体文件的信息被损坏，无法读取！"},
      {kStringAddFilter,
       "音频文件 (*.mp3;*.mp2;*.mp1;*.wav;*.mid;*.cda;*.m3u)|*.mp3;*.mp2;*.mp1;*.wav;*.mid;*.cda;*.m3u|"
       "所有文件 (*.*)|*.*||"},
  };
  return strings;
}

std::string ListText(int id) {
  // A text in the platform's string table wins over this file's table; an id found in neither
  // gives an empty string.
  if (std::optional<std::string> text = platform::ui::LoadStringText(id)) return *text;
  const auto found = ListStrings().find(id);
  return found != ListStrings().end() ? found->second : std::string();
}

// Half-open test: the right and bottom edges are outside, so {0, 0, 10, 10} holds (9, 9) but not
// (10, 0).
bool Contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Shrinks every side by `by`; used with 1 to fill the inside of the arrow frames.
RECT Deflated(RECT rect, int by) {
  rect.left += by;
  rect.top += by;
  rect.right -= by;
  rect.bottom -= by;
  return rect;
}

RECT Shifted(RECT rect, int dy) {
  rect.top += dy;
  rect.bottom += dy;
  return rect;
}

// static_cast truncates toward zero, so a Qt position of (12.7, -0.5) becomes (12, 0).
POINT PointOf(const QPointF& position) {
  return POINT{static_cast<LONG>(position.x()), static_cast<LONG>(position.y())};
}

// The folder of a chosen file, for the next dialog.
std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

// Light on a dark scroll colour, dark on a light one.
COLORREF ArrowColour(COLORREF scroll) {
  // COLORREF keeps red in the low byte, then green, then blue. The 299/587/114 weights are the
  // Rec. 601 luma, so the default scroll colour RGB(20, 20, 20) gives 20 and a light arrow.
  const int luma = (299 * (scroll & 0xFF) + 587 * ((scroll >> 8) & 0xFF) + 114 * ((scroll >> 16) & 0xFF)) / 1000;
  return luma < 128 ? RGB(230, 230, 230) : RGB(20, 20, 20);
}

// An arrow drawn by us when the program has no arrow bitmap.
void DrawArrow(CDC& dc, const RECT& box, bool up, COLORREF colour) {
  // Four rows: half runs 0 to 3 from top to bottom for an up arrow and 3 to 0 for a down arrow.
  // Each row is drawn from middle - half to middle + half + 1.
  const int middle = (box.left + box.right) / 2;
  const int height = 4;
  // Centres the four rows vertically; a box from 0 to 16 puts them on rows 6 to 9.
  const int top = (box.top + box.bottom) / 2 - height / 2;
  for (int row = 0; row < height; ++row) {
    const int half = up ? row : height - 1 - row;
    dc.Line(middle - half, top + row, middle + half + 1, top + row, colour);
  }
}

}  // namespace

// Qt's drag events and keys with their modifiers, which the framework's handlers do not carry.
class CListBoxEx::EventFilter : public QObject {
 public:
  // list_ is not owned. The filter itself is owned by the list's eventFilter_.
  explicit EventFilter(CListBoxEx* list) : list_(list) {}

  // Returning true consumes the event; returning false passes it on to the widget's normal
  // handling.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        // A drag is refused unless it carries at least one local file. Qt then sends no move or
        // drop events for it.
        if (!e->mimeData() || platform::ui::DroppedLocalFiles(*e->mimeData()).empty()) return false;
        e->acceptProposedAction();
        list_->OnDragEnter(PointOf(e->position()));
        return true;
      }
      case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        // Accepted unconditionally; OnDragOver itself does nothing while no marker is shown.
        e->acceptProposedAction();
        list_->OnDragOver(PointOf(e->position()));
        return true;
      }
      case QEvent::DragLeave:
        list_->OnDragLeave();
        return true;
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        // The drop is still accepted with an empty file list, so OnDrop always runs and removes
        // the marker.
        const std::vector<std::string> files =
            e->mimeData() ? platform::ui::DroppedLocalFiles(*e->mimeData()) : std::vector<std::string>{};
        e->acceptProposedAction();
        list_->OnDrop(files, PointOf(e->position()));
        return true;
      }
      case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        const UINT key = platform::ui::VirtualKeyFromQt(e->key());
        // Keys forwarded by the playlist window carry no modifiers: ask the keyboard too.
        const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0 || GetKeyState(VK_SHIFT) < 0;
        // A key that VirtualKeyFromQt cannot map gives 0. Such keys, and any key HandleKey
        // refuses, go back to Qt.
        return key != 0 && list_->HandleKey(key, shift);
      }
      default:
        return false;
    }
  }

 private:
  CListBoxEx* list_;
};

// frameColour_ is set directly here; it is only derived from the scroll colour when SetScrollColor
// runs. ListStrings is registered as defaults on each construction.
CListBoxEx::CListBoxEx()
    : textColour_(RGB(1, 0, 0)),
      backColour_(RGB(156, 211, 247)),
      scrollColour_(RGB(20, 20, 20)),
      frameColour_(RGB(1, 0, 1)) {
  ownerPaints_ = true;
  platform::ui::RegisterDefaultStrings(ListStrings());
}

// The worker is stopped before the members it reports on are destroyed.
CListBoxEx::~CListBoxEx() { StopWorker(); }

bool CListBoxEx::Create(UINT notifyMessage, const RECT& rect, CWnd* parent) {
  RECT placed = rect;  // a skin's rectangle of negative size shows nothing
  // Clamps width and height at zero: left 10 with right 4 becomes right 10.
  placed.right = std::max(placed.right, placed.left);
  placed.bottom = std::max(placed.bottom, placed.top);
  if (!CreateWnd(parent, placed, 0, true)) return false;
  notifyMessage_ = notifyMessage;
  // postTarget_ is shared with the worker's callback, so the callback posts to whatever handle is
  // stored here, which is the real one only once CreateWnd has succeeded.
  postTarget_->store(GetSafeHwnd());
  QWidget* widget = Widget();
  widget->setFocusPolicy(Qt::StrongFocus);
  widget->setAcceptDrops(true);
  eventFilter_ = std::make_unique<EventFilter>(this);
  widget->installEventFilter(eventFilter_.get());
  // Run after creation so the model gets the real client size.
  RecalcLayout();
  return true;
}

// Row metrics come from the fixed 12-point font: the line height is the font's height, the row gap
// is 4 and the left margin is 8. The client size is passed only when the widget exists, because
// GetClientRect needs it.
void CListBoxEx::RecalcLayout() {
  font_ = platform::ui::FontForFace("宋体", 12);
  ListMetrics metrics;
  metrics.lineHeight = QFontMetrics(font_).height();
  metrics.rowGap = 2 * kEdge;
  metrics.leftMargin = 4 * kEdge;
  model_.SetMetrics(metrics);
  if (Widget() != nullptr) {
    RECT client;
    GetClientRect(&client);
    model_.SetClientSize(client.right - client.left, client.bottom - client.top);
  }
  Invalidate();
}

void CListBoxEx::OnSize(UINT, int cx, int cy) {
  model_.SetClientSize(cx, cy);
  Invalidate();
}

void CListBoxEx::SetTextColor(COLORREF colour) {
  textColour_ = colour;
  Invalidate();
}

void CListBoxEx::SetBackColor(COLORREF colour) {
  backColour_ = colour;
  Invalidate();
}

// The frame colour is each channel plus 30, wrapping at 256: RGB(20, 20, 20) gives RGB(50, 50,
// 50), and RGB(240, 0, 0) gives RGB(14, 30, 30).
void CListBoxEx::SetScrollColor(COLORREF colour) {
  scrollColour_ = colour;
  const auto plus30 = [](DWORD part) { return static_cast<BYTE>((part + 30) % 256); };
  frameColour_ = RGB(plus30(colour & 0xFF), plus30((colour >> 8) & 0xFF), plus30((colour >> 16) & 0xFF));
  Invalidate();
}

// --- the worker ---

void CListBoxEx::SetEngine(IVMPlayer* engine) {
  // The old worker is stopped first. That clears infoAsked on every item, so the new worker is
  // asked again for anything still pending.
  StopWorker();
  engine_ = engine;
  // With no engine there is no worker, and the media-info calls below return at once.
  if (engine_ == nullptr) return;
  std::shared_ptr<std::atomic<HWND>> target = postTarget_;
  // The callback holds its own share of postTarget_ rather than this, and reads the handle only
  // when it posts.
  worker_ = std::make_unique<CMediaInfoWorker>(engine_, [target] { ::PostMessage(target->load(), kInfoDoneMessage, 0, 0); });
  // The repaint meets the unasked rows and so starts the first RequestMediaInfo.
  Invalidate();
}

void CListBoxEx::StopWorker() {
  worker_.reset();  // joins the thread, then lets the engine go
  // Items whose info was asked but not yet taken count as unasked again; infoDone is left as it
  // is.
  for (int i = 0; i < model_.Count(); ++i) model_.Item(i)->infoAsked = false;
}

void CListBoxEx::StopMediaInfo() {
  if (worker_) worker_->Stop();
}

void CListBoxEx::AllowMediaInfo() {
  if (worker_) worker_->Allow();
}

// Collects every item that is neither done nor asked into one batch, not only the visible ones.
void CListBoxEx::RequestMediaInfo() {
  if (!worker_) return;
  std::vector<MediaInfoJob> jobs;
  for (int i = 0; i < model_.Count(); ++i) {
    PlaylistItem& item = *model_.Item(i);
    if (item.infoDone || item.infoAsked) continue;
    const std::optional<std::string> local = LocalPathOf(item.path);
    // Items LocalPathOf gives nothing for, and CD track paths, are marked done without a job.
    if (!local || IsCdTrackUrl(*local)) {
      item.infoDone = true;  // nothing the engine could tell
      continue;
    }
    item.infoAsked = true;
    // The job carries the item's id, its path as stored, and its current index as a hint.
    jobs.push_back({item.id, item.path, i});
  }
  if (!jobs.empty()) worker_->Request(std::move(jobs));
}

// Runs on the window's thread, from WindowProc, after the worker's message.
void CListBoxEx::TakeMediaInfo() {
  if (!worker_) return;
  const std::vector<MediaInfoResult> results = worker_->TakeResults();
  if (results.empty()) return;
  // Items usually stay where they were asked for; a map of all ids only when one moved.
  std::unordered_map<PlaylistItemId, int> indexOf;
  // Tries the hinted index first and accepts it only when the ids match. Otherwise it builds the
  // id map once and reuses it for the rest of the batch, since nothing in the loop moves items.
  const auto find = [&](const MediaInfoResult& result) -> PlaylistItem* {
    if (PlaylistItem* hinted = model_.Item(result.indexHint); hinted && hinted->id == result.id) return hinted;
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
    // An empty title keeps the one already shown; the length is always replaced.
    if (!result.title.empty()) item.title = result.title;
    item.seconds = result.seconds;
  }
  // Repaints even when every result was dropped.
  Invalidate();
}

// --- items ---

void CListBoxEx::Changed() { Invalidate(); }

// Returns the model's result and repaints only when it is nonzero.
int CListBoxEx::InsertItem(const std::string& title, const std::string& path, int seconds, int position) {
  const int done = model_.InsertItem(title, path, seconds, position);
  if (done) Changed();
  return done;
}

int CListBoxEx::RemoveItems(int first, int count) {
  // first == -1 is the whole-list form. Only then are all queued jobs cancelled; results for items
  // removed in other ways are dropped by TakeMediaInfo, which cannot find them.
  if (first == -1 && worker_) worker_->CancelAll();
  const int done = model_.RemoveItems(first, count);
  if (done) Changed();
  return done;
}

// Passes first == -1, the value on which RemoveItems also cancels every worker job.
void CListBoxEx::ClearList() { RemoveItems(-1, 1); }

int CListBoxEx::RemoveSelected() {
  const int done = model_.RemoveSelected();
  Changed();
  return done;
}

int CListBoxEx::SwapItems(int a, int b) {
  const int done = model_.SwapItems(a, b);
  if (done) Changed();
  return done;
}

int CListBoxEx::SelectOnly(int index, bool value) {
  const int done = model_.SelectOnly(index, value);
  if (done) Changed();
  return done;
}

void CListBoxEx::SetAllSelected(bool value, bool all) {
  model_.SetAllSelected(value, all);
  Changed();
}

// nullopt when model_.Item finds no item at that index.
std::optional<std::string> CListBoxEx::GetTitle(int index) const {
  const PlaylistItem* item = model_.Item(index);
  return item ? std::optional<std::string>(item->title) : std::nullopt;
}

std::optional<std::string> CListBoxEx::GetPath(int index) const {
  const PlaylistItem* item = model_.Item(index);
  return item ? std::optional<std::string>(item->path) : std::nullopt;
}

// -1 both for no such item and for a length not yet known, since items are added with -1.
int CListBoxEx::GetSeconds(int index) const {
  const PlaylistItem* item = model_.Item(index);
  return item ? item->seconds : -1;
}

// Three-way answer: 1 selected, 0 not selected, -1 no such item.
int CListBoxEx::IsSelected(int index) const {
  const PlaylistItem* item = model_.Item(index);
  return item ? (item->selected ? 1 : 0) : -1;
}

// False when there is no current item or it has no local path; path may be null to test only.
bool CListBoxEx::GetCurrentLocalPath(std::string* path) {
  const int index = GetCurrentIndex();
  if (index < 0) return false;
  const std::optional<std::string> local = LocalPathOf(model_.Item(index)->path);
  if (!local) return false;
  if (path != nullptr) *path = *local;
  return true;
}

void CListBoxEx::SetCurrentIndex(int index) {
  model_.SetCurrentIndex(index);
  Changed();
}

// When the model's answer differs from its stored raw index, the highlighted row changes, so it
// repaints; that is why this method is not const.
int CListBoxEx::GetCurrentIndex() {
  const int before = model_.CurrentIndexRaw();
  const int index = model_.GetCurrentIndex();
  if (index != before) Changed();
  return index;
}

void CListBoxEx::SetPlayOrder(int mode) { model_.SetPlayOrder(mode); }

int CListBoxEx::NextItem(std::string* path) {
  const int index = model_.NextItem();
  // The path is empty when there is no next item (-1) or the item has no local path.
  if (path != nullptr) *path = index >= 0 ? LocalPathOf(model_.Item(index)->path).value_or("") : std::string();
  Changed();
  return index;
}

int CListBoxEx::PreviousItem(std::string* path) {
  const int index = model_.PreviousItem();
  if (path != nullptr) *path = index >= 0 ? LocalPathOf(model_.Item(index)->path).value_or("") : std::string();
  Changed();
  return index;
}

bool CListBoxEx::ItemRect(int index, RECT* rect) const { return model_.ItemRect(index, rect); }

// Always returns 1; the item index, from the model's hit test, goes to *index.
int CListBoxEx::HitTest(POINT point, int* index) const {
  if (index != nullptr) *index = model_.HitTest(point);
  return 1;
}

// --- adding ---

int CListBoxEx::InsertAtMarker() const { return model_.MarkerIndex(); }

int CListBoxEx::AddFile(const std::string& path, int position) {
  if (path.empty()) return 0;
  // The length is added as -1, unknown, so a later paint queues the item for the worker.
  const std::string url = MakeMediaUrl(path);
  return InsertItem(TitleForUrl(url), url, -1, position);
}

int CListBoxEx::AddUrl(const std::string& text, int position) { return AddFile(text, position); }

int CListBoxEx::AddPlaylist(const std::string& path, int position) {
  if (path.empty()) return 0;
  return LoadM3u(MakeMediaUrl(path), position);
}

void CListBoxEx::AddFolder(const std::string& folder, bool recursive, int position) {
  // Subfolders are entered only when recursive; files that are neither playlist nor media, or
  // cannot be classified, are skipped.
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

// 0 only when the kind cannot be found; otherwise 1, even if nothing was added.
int CListBoxEx::AddPath(const std::string& given, bool clearFirst) {
  int kind = 0;
  if (!GetPathKind(given, &kind)) return 0;
  // A command-line word may be relative to the folder the program was started in; the
  // items (and the default list they are saved to) need the whole path.
  std::error_code error;
  const fs::path absolute = fs::absolute(given, error);
  // On error the given text is used as is; otherwise "./a/../b.mp3" started in /music becomes
  // /music/b.mp3.
  const std::string path = error ? given : absolute.lexically_normal().string();
  // The list is cleared only after the kind check, so a bad path leaves it intact.
  if (clearFirst) ClearList();
  if (kind == kPathMediaFile) AddFile(path, -1);
  else if (kind == kPathPlaylist) AddPlaylist(path, -1);
  else if (kind == kPathFolder) AddFolder(path, true, -1);
  return 1;
}

void CListBoxEx::AddChosenFiles(const std::vector<std::string>& files, int position) {
  for (const std::string& file : files) {
    // ResolveShortcut gives an empty string for a file it does not resolve, and the file itself is
    // then used.
    const std::string target = ResolveShortcut(file);
    const std::string& path = target.empty() ? file : target;
    int kind = 0;
    if (!ClassifyPath(path, &kind)) continue;
    if (kind == kClassPlaylist) AddPlaylist(path, position);
    else if (kind == kClassMedia) AddFile(path, position);
    else if (kind == kClassFolder) AddFolder(path, false, position);
  }
}

// --- M3U ---

int CListBoxEx::LoadM3u(const std::string& list, int position) {
  if (list.empty()) return 0;
  const std::optional<std::string> local = LocalPathOf(MakeMediaUrl(list));
  // The list may be given as a path or a URL; it is read only from a local path that is not a CD
  // track.
  if (!local || IsCdTrackUrl(*local)) return 0;
  const std::optional<std::vector<PlaylistEntry>> entries = LoadM3uFile(*local);
  if (!entries) return 0;
  // Entries go straight into the model, with one repaint at the end. The result is 1 even for a
  // list with no entries.
  for (const PlaylistEntry& entry : *entries) model_.InsertItem(entry.title, entry.path, entry.seconds, position);
  Changed();
  return 1;
}

int CListBoxEx::SaveM3u(const std::string& list) {
  const std::optional<std::string> local = LocalPathOf(MakeMediaUrl(list));
  if (!local || IsCdTrackUrl(*local)) return 0;
  std::vector<PlaylistEntry> entries;
  for (int i = 0; i < model_.Count(); ++i) {
    // While the drag marker is shown, the row at MarkerIndex is left out of the file.
    if (model_.Dragging() && i == model_.MarkerIndex()) continue;
    const PlaylistItem& item = *model_.Item(i);
    entries.push_back({item.title, item.path, item.seconds});
  }
  return SaveM3uFile(*local, entries) ? 1 : 0;
}

fs::path CListBoxEx::DefaultListPath() { return platform::SettingsFolder() / "default.m3u"; }

// False when the file is missing or cannot be loaded; the last play index is applied only after a
// successful load.
bool CListBoxEx::LoadDefaultList(int lastPlayIndex) {
  const fs::path file = DefaultListPath();
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return false;
  if (!LoadM3u(file.string(), -1)) return false;
  SetCurrentIndex(lastPlayIndex);
  return true;
}

bool CListBoxEx::SaveDefaultList() {
  std::error_code error;
  // A failure to create the folder is ignored here; SaveM3u then reports the failed write.
  fs::create_directories(DefaultListPath().parent_path(), error);
  return SaveM3u(DefaultListPath().string()) != 0;
}

// --- dialogs ---

int CListBoxEx::AddFilesDialog(bool clearFirst) {
  // When lastFolder_ is set, the remembered folder is shared through it; otherwise this list keeps
  // its own in ownLastFolder_.
  std::string& lastFolder = lastFolder_ ? *lastFolder_ : ownLastFolder_;
  CFileDialog dialog(true, "*.*", {}, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     ListText(kStringAddFilter), this);
  std::error_code error;
  // The remembered folder is offered only while it still exists as a folder.
  if (!lastFolder.empty() && fs::is_directory(lastFolder, error)) dialog.SetInitialFolder(lastFolder);
  const int result = dialog.DoModal();
  // A cancelled dialog returns 0 and leaves the list untouched.
  if (result != IDOK) return 0;
  if (clearFirst) ClearList();
  // New items go in at the marker position the model reports.
  AddChosenFiles(dialog.GetPathNames(), InsertAtMarker());
  // The folder of the first chosen file is the one remembered.
  if (!dialog.GetPathNames().empty()) lastFolder = FolderOf(dialog.GetPathNames().front());
  return result;
}

bool CListBoxEx::LoadListDialog() {
  std::string& lastFolder = lastFolder_ ? *lastFolder_ : ownLastFolder_;
  CFileDialog dialog(true, "*.*", {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, ListText(kStringLoadFilter), this);
  std::error_code error;
  if (!lastFolder.empty() && fs::is_directory(lastFolder, error)) dialog.SetInitialFolder(lastFolder);
  if (dialog.DoModal() != IDOK || dialog.GetPathName().empty()) return false;
  // The list is emptied before the chosen file is loaded at the end.
  ClearList();
  LoadM3u(dialog.GetPathName(), -1);
  lastFolder = FolderOf(dialog.GetPathName());
  return true;
}

bool CListBoxEx::SaveListDialog() {
  std::string& lastFolder = lastFolder_ ? *lastFolder_ : ownLastFolder_;
  CFileDialog dialog(false, "m3u", {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, ListText(kStringListFilter), this);
  std::error_code error;
  if (!lastFolder.empty() && fs::is_directory(lastFolder, error)) dialog.SetInitialFolder(lastFolder);
  if (dialog.DoModal() != IDOK || dialog.GetPathName().empty()) return false;
  // The folder is remembered before saving, so it changes even when the save fails.
  lastFolder = FolderOf(dialog.GetPathName());
  if (SaveM3u(dialog.GetPathName())) return true;
  ShowMessage(kStringDataError);  // the old list, if any, is still there
  return false;
}

void CListBoxEx::ShowMessage(int stringId) { ::MessageBox(GetSafeHwnd(), ListText(stringId), "VarnAmp", MB_OK); }

void CListBoxEx::PlaySelected() {
  if (model_.Count() == 0) return;
  // A negative FirstSelected falls back to item 0.
  const int index = std::max(model_.FirstSelected(), 0);
  if (!LocalPathOf(model_.Item(index)->path)) {
    ShowMessage(kStringUnplayable);
    return;
  }
  model_.SetCurrentIndex(index);
  Changed();
  // SendMessage waits for the parent to handle notifyMessage_ before this returns.
  if (CWnd* parent = GetParent()) parent->SendMessage(notifyMessage_, 0, 0);
}

void CListBoxEx::EditSelected() {
  // Works on the focus item, not on the selection.
  PlaylistItem* item = model_.Item(model_.FocusIndex());
  if (item == nullptr) return;
  const std::optional<std::string> local = LocalPathOf(item->path);
  if (!local) {
    ShowMessage(kStringDamaged);
    return;
  }
  // The id is kept because the modal dialog runs while the list can still change; the pointer is
  // looked up again afterwards.
  const PlaylistItemId id = item->id;
  CItemInfoDialog dialog(this);
  dialog.SetItem(item->title, *local);
  dialog.SetLastFolder(lastFolder_ ? lastFolder_ : &ownLastFolder_);
  if (dialog.DoModal() != IDOK) return;
  item = model_.Item(model_.IndexOf(id));  // the list may have changed under the dialog
  if (item == nullptr) return;
  if (dialog.GetNewPath().empty()) {
    ShowMessage(kStringUnplayable);
    return;
  }
  // Any queued job for the old path is cancelled, and the info flags are reset, so the next paint
  // asks for the new path's length.
  if (worker_) worker_->Cancel(id);
  item->title = dialog.GetNewTitle();
  item->path = MakeMediaUrl(dialog.GetNewPath());
  item->seconds = -1;
  item->infoDone = false;
  item->infoAsked = false;
  Changed();
}

// --- scrolling and keys ---

void CListBoxEx::PageUp() {
  // Repaints only when the model reports a move.
  if (model_.PageUp()) Changed();
}

void CListBoxEx::PageDown() {
  if (model_.PageDown()) Changed();
}

void CListBoxEx::MoveUp(bool scrollOnly) {
  model_.MoveUp(scrollOnly);
  Changed();
}

void CListBoxEx::MoveDown(bool scrollOnly) {
  model_.MoveDown(scrollOnly);
  Changed();
}

// Deltas add up across calls; positive rows scroll up. For example, 30 gives 2 rows and leaves 6;
// a following -10 leaves -4, which is under one step, so nothing scrolls. The loop stops early
// when the model can scroll no further.
void CListBoxEx::ScrollByWheel(int delta) {
  wheelRemainder_ += delta;
  const int rows = wheelRemainder_ / kScrollByWheelStep;
  wheelRemainder_ -= rows * kScrollByWheelStep;
  for (int i = 0; i < std::abs(rows); ++i) {
    if (!(rows > 0 ? model_.ScrollRowUp() : model_.ScrollRowDown())) break;
  }
  Changed();
}

void CListBoxEx::OnMouseWheel(UINT, short delta, POINT) {
  // Whole notches: positive turns scroll up, as ScrollByWheel does.
  const int notches = std::max(std::abs(delta / kWheelNotch), 1);
  for (int i = 0; i < notches; ++i) {
    if (!(delta > 0 ? model_.ScrollRowUp() : model_.ScrollRowDown())) break;
  }
  Changed();
}

bool CListBoxEx::HandleKey(UINT virtualKey, bool shift) {
  // End moves the thumb by the track's full height and Home moves it to 0. Shift with the arrow
  // keys only scrolls.
  const RECT track = model_.Track();
  switch (virtualKey) {
    case VK_RETURN: PlaySelected(); return true;
    case VK_PRIOR: PageUp(); return true;
    case VK_NEXT: PageDown(); return true;
    case VK_END: model_.ScrollToThumb(track.bottom - track.top); Changed(); return true;
    case VK_HOME: model_.ScrollToThumb(0); Changed(); return true;
    case VK_UP: MoveUp(shift); return true;
    case VK_DOWN: MoveDown(shift); return true;
    default: return false;
  }
}

// --- mouse ---

void CListBoxEx::SetThumbFromPoint(int y) {
  // Turns a client y into an offset inside the track.
  model_.ScrollToThumb(y - model_.Track().top);
  Changed();
}

void CListBoxEx::OnLButtonDown(UINT flags, POINT point) {
  // Takes the keyboard focus first, so keys reach the list after any click. The areas are then
  // tested in order: items, arrows, track.
  SetFocus();
  if (Contains(model_.ItemArea(), point)) {
    if (model_.Count() == 0) return;
    model_.Click(model_.HitTest(point), (flags & MK_SHIFT) != 0, (flags & MK_CONTROL) != 0);
    mouseSelecting_ = true;
    SetCapture();
    Changed();
  } else if (Contains(model_.UpArrow(), point) || Contains(model_.DownArrow(), point)) {
    (Contains(model_.UpArrow(), point) ? upPressed_ : downPressed_) = true;
    // The first page step comes only when the timer fires; OnTimer repeats it while the arrow
    // stays pressed.
    SetTimer(kArrowTimer, kArrowTimerMs);
    SetCapture();
    Changed();
  } else if (Contains(model_.Track(), point) && model_.Count() > 0) {
    const RECT thumb = model_.Thumb();
    // A click outside the thumb moves it to the pointer. A click on the thumb starts the drag from
    // where the thumb already is.
    if (point.y < thumb.top || point.y >= thumb.bottom) SetThumbFromPoint(point.y);
    thumbDragging_ = true;
    SetCapture();
  }
}

void CListBoxEx::OnMouseMove(UINT, POINT point) {
  if (mouseSelecting_) {
    const RECT area = model_.ItemArea();
    // Each move event above or below the item area scrolls one row.
    if (point.y < area.top) model_.ScrollRowUp();
    else if (point.y >= area.bottom) model_.ScrollRowDown();
    const int under = model_.HitTest(point);
    const int focus = model_.FocusIndex();
    // The focus item is moved to the row under the pointer and the focus follows it, so dragging a
    // row reorders the list.
    if (model_.IsValid(under) && model_.IsValid(focus) && under != focus && model_.MoveItem(focus, under))
      model_.SetFocusIndex(under);
    Changed();
  } else if (thumbDragging_) {
    SetThumbFromPoint(point.y);
  }
}

void CListBoxEx::OnLButtonUp(UINT, POINT) {
  // Every press mode ends here, the arrow timer stops, and the capture is released only if this
  // window holds it.
  mouseSelecting_ = thumbDragging_ = upPressed_ = downPressed_ = false;
  KillTimer(kArrowTimer);
  if (GetCapture() == this) ReleaseCapture();
  Changed();
}

void CListBoxEx::OnLButtonDblClk(UINT, POINT point) {
  if (Contains(model_.ItemArea(), point)) PlaySelected();
}

void CListBoxEx::OnTimer(UINT id) {
  if (id != kArrowTimer) return;
  // One page per tick, in the pressed arrow's direction.
  if (upPressed_) PageUp();
  else if (downPressed_) PageDown();
}

void CListBoxEx::OnContextMenu(CWnd*, POINT screen) {
  POINT point = screen;
  // The menu position stays in screen coordinates; only the hit test needs client ones.
  ScreenToClient(&point);
  if (!Contains(model_.ItemArea(), point)) return;
  const int index = model_.HitTest(point);
  // The item under the pointer goes through SelectOnly before the menu opens. A point with no item
  // leaves the selection unchanged.
  if (model_.IsValid(index)) SelectOnly(index, true);
  // Items are greyed only when the list is empty.
  const UINT grey = model_.Count() == 0 ? MF_GRAYED : 0;
  COwnerDrawMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING | grey, kCmdPlaySelected, "播放选中文件");
  menu.AppendMenu(MF_STRING | grey, kCmdRemoveSelected, "删除选中的文件");
  menu.AppendMenu(MF_STRING | grey, kCmdKeepSelected, "只保留选中的文件");
  menu.AppendMenu(MF_STRING | grey, kCmdEditSelected, "编辑选中的文件...");
  COwnerDrawMenu::SetItemImage(kCmdPlaySelected, kPlayImage);
  // These calls are static, so they set state on COwnerDrawMenu as a class, not on this menu
  // object.
  COwnerDrawMenu::SetColor(2, RGB(255, 255, 255));
  COwnerDrawMenu::SetMenuColor(RGB(231, 235, 222));
  COwnerDrawMenu::SetGradientColors(RGB(156, 211, 247), RGB(156, 211, 247));
  menu.ConvertToOwnerDraw();
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

BOOL CListBoxEx::OnCommand(WPARAM wParam, LPARAM) {
  switch (LOWORD(wParam)) {
    case kCmdPlaySelected: PlaySelected(); return TRUE;
    case kCmdRemoveSelected: RemoveSelected(); return TRUE;
    case kCmdKeepSelected:
      // SetAllSelected(true, false) runs on the model first, and RemoveSelected then removes
      // whatever is selected afterwards.
      model_.SetAllSelected(true, false);
      RemoveSelected();
      return TRUE;
    case kCmdNothing: return TRUE;
    case kCmdEditSelected: EditSelected(); return TRUE;
    // Unknown commands return FALSE and go on to other handlers.
    default: return FALSE;
  }
}

// --- drag and drop ---

void CListBoxEx::OnDragEnter(POINT point) {
  // A marker already shown is kept; an empty list starts the marker at -1.
  if (model_.Dragging()) return;
  model_.BeginMarker(model_.Count() == 0 ? -1 : model_.HitTest(point));
  Changed();
}

void CListBoxEx::OnDragOver(POINT point) {
  if (!model_.Dragging()) return;
  model_.MoveMarker(model_.HitTest(point));
  Changed();
}

void CListBoxEx::OnDragLeave() {
  model_.EndMarker();
  Changed();
}

void CListBoxEx::OnDrop(const std::vector<std::string>& files, POINT point) {
  // A drop without a recognised drag enter first starts a marker at the drop point. The position
  // is read after EndMarker, from what the model still reports.
  if (!model_.Dragging()) OnDragEnter(point);
  OnDragLeave();
  int position = model_.MarkerIndex();
  // Clamped to the last item: with 5 items a marker at 7 gives 4, and an empty list gives -1.
  if (position >= model_.Count()) position = model_.Count() - 1;
  AddChosenFiles(files, position);
}

// --- messages ---

LRESULT CListBoxEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The worker's done message is handled on the window's thread, where the model may be changed.
  if (message == kInfoDoneMessage) {
    TakeMediaInfo();
    return 0;
  }
  // Answering WM_GETDLGCODE with these codes keeps arrow keys and characters for the list inside a
  // dialog.
  if (message == kGetDialogCode) return kDialogCodes;
  return CWnd::WindowProc(message, wParam, lParam);
}

void CListBoxEx::DestroyWindow() {
  // The worker's thread is joined before the window goes away.
  StopWorker();
  CWnd::DestroyWindow();
}

// --- painting ---

BOOL CListBoxEx::OnEraseBkgnd(CDC&) { return TRUE; }

int CListBoxEx::TextWidth(std::string_view text) const { return QFontMetrics(font_).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size()))); }

void CListBoxEx::OnPaint(CDC& dc) {
  RECT client;
  GetClientRect(&client);
  // Everything is drawn into memory, which covers the whole client rectangle.
  CMemoryDC memory(&dc, client);
  memory.FillSolidRect(client, backColour_);
  // The scroll bar is drawn first, then the rows.
  PaintScrollBar(memory);
  PaintRows(memory);
}

void CListBoxEx::PaintScrollBar(CDC& dc) {
  const RECT track = model_.Track(), up = model_.UpArrow(), down = model_.DownArrow();
  dc.FillSolidRect(track, backColour_);
  for (const RECT& box : {track, up, down}) dc.FrameRect(box, frameColour_);
  for (const RECT& arrow : {up, down}) dc.FillSolidRect(Deflated(arrow, 1), scrollColour_);
  // A false return means the arrow bitmap drew nothing; DrawArrow then paints that arrow.
  const bool upDrawn = DrawResourceBitmapCell(dc, kArrowBitmap, up.left, up.top - (upPressed_ ? 1 : 0), 2, 0, 2,
                                              upPressed_ ? 0 : 1);
  const bool downDrawn = DrawResourceBitmapCell(dc, kArrowBitmap, down.left, down.top + (downPressed_ ? 1 : 0), 2, 1,
                                                2, downPressed_ ? 0 : 1);
  // Pressed arrows sit one pixel further out, as the bitmap's pressed cells are drawn.
  if (!upDrawn) DrawArrow(dc, Shifted(up, upPressed_ ? -1 : 0), true, ArrowColour(scrollColour_));
  if (!downDrawn) DrawArrow(dc, Shifted(down, downPressed_ ? 1 : 0), false, ArrowColour(scrollColour_));
  // The thumb is drawn only when the list has items.
  if (model_.Count() > 0) dc.FillSolidRect(model_.Thumb(), scrollColour_);
}

void CListBoxEx::PaintRows(CDC& dc) {
  const RECT area = model_.ItemArea();
  const ListMetrics& metrics = model_.Metrics();
  RECT row;
  // Selected rows are filled first, from TopIndex until ItemRect finds no more visible rows; the
  // drag marker row is painted over them.
  for (int i = model_.TopIndex(); model_.ItemRect(i, &row); ++i) {
    if (model_.Item(i)->selected) dc.FillSolidRect(row, GetSysColor(COLOR_HIGHLIGHT));
  }
  if (model_.Dragging() && model_.ItemRect(model_.MarkerIndex(), &row)) dc.FillSolidRect(row, GetSysColor(COLOR_INFOBK));

  dc.SelectFont(font_);
  dc.SetBkMode(TRANSPARENT);
  bool lengthMissing = false;
  // The raw index is read so that painting never changes the current item, unlike GetCurrentIndex.
  const int current = model_.CurrentIndexRaw();
  for (int i = model_.TopIndex(); model_.ItemRect(i, &row); ++i) {
    const PlaylistItem& item = *model_.Item(i);
    // Text colour by priority: the drag marker row, then selected or current rows, then the normal
    // text colour.
    if (model_.Dragging() && i == model_.MarkerIndex()) dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
    else if (item.selected || i == current) dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    else dc.SetTextColor(textColour_);
    // Only items never asked trigger a request, so rows already queued or done do not ask again.
    if (item.seconds == -1 && !item.infoDone && !item.infoAsked) lengthMissing = true;
    const std::string length = LengthText(item.seconds);
    const int lengthWidth = length.empty() ? 0 : TextWidth(length);
    // The label ends where the length begins (one margin before the area's right edge), so
    // a long title never runs into its length.
    const int lengthLeft = area.right - metrics.leftMargin - lengthWidth;
    // The label is the 1-based number, a dot and the title, cut to fit. With area.right 300,
    // margin 8 and a length 30 wide, lengthLeft is 262 and the label gets 254.
    const std::string label = FitText(std::to_string(i + 1) + "." + item.title, lengthLeft - metrics.leftMargin,
                                      [this](std::string_view text) { return TextWidth(text); });
    RECT labelBox{metrics.leftMargin, row.top, lengthLeft, row.bottom};
    dc.DrawText(label, &labelBox, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    if (!length.empty()) {
      RECT lengthBox{lengthLeft, row.top, area.right - metrics.leftMargin, row.bottom};
      dc.DrawText(length, &lengthBox, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    }
  }
  // Queued after the rows are drawn; RequestMediaInfo then asks for every unasked item in the
  // list.
  if (lengthMissing) RequestMediaInfo();
}

}  // namespace varnamp
