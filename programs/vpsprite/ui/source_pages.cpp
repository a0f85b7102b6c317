/*
 * Builds the main dialog's source pages. The list pages show a SourceList in a list view with
 * per-type icons and, when asked, check boxes. The batch page fills that list from an open-files
 * dialog, and the VCD page fills it from a chosen drive's MPEGAV\*.dat entries. Every list edit
 * changes list_ first, then ShowList rebuilds the rows from it, so row i is always item i. The
 * single-file page previews one file through a filter graph: Release clears the graph, path,
 * points and controls together, OpenFile sets them again, and a 300 ms timer moves the slider
 * during play.
 */
#include "programs/vpsprite/ui/source_pages.h"


#include <strings.h>

#include "platform/base/log.h"
#include "platform/base/window_messages.h"
#include "platform/disc/disc_file_view.h"
#include "platform/disc/drive_table.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/core/interfaces.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "platform/media/render/video_renderer.h"
#include "platform/ui/file_types.h"
#include "platform/ui/program_resources.h"
#include "platform/ui/resources.h"
#include "platform/ui/services.h"
#include "platform/ui/string_table.h"
#include "platform/ui/toolbar.h"
#include "programs/vpsprite/core/progress_text.h"
#include "programs/vpsprite/ui/resource_ids.h"

namespace vpsprite {
namespace {
// Timer id used by SetTimer, KillTimer and the check in OnTimer.
constexpr UINT kPositionTimer = 1;
// Both lower- and upper-case extensions are listed; ";;" separates the media choice from the
// all-files choice.
constexpr const char* kMediaFilter = "Media Files (*.dat *.mpg *.avi *.wav *.mp3 *.DAT *.MPG *.AVI *.WAV *.MP3);;All Files (*)";

// The generated icons of the lists, in the order of the strip IDB_FILE_TYPES.
enum GeneratedIcon { kVideoIcon = 0, kAudioIcon = 1, kOtherIcon = 2, kGeneratedIcons = 3 };
}  // namespace

// Every page builds its dialog from the template resource with the given id.
CSourcePage::CSourcePage(int templateId, CWnd* parent) : CDialog(platform::ui::LoadDialogTemplate(templateId), parent) {}

// List pages ---------------------------------------------------------------------------------

CListSourcePage::CListSourcePage(int templateId, CWnd* parent, bool checkedOnly)
    : CSourcePage(templateId, parent), list_(checkedOnly), checkBoxes_(checkedOnly) {}

BOOL CListSourcePage::OnInitDialog() {
  CSourcePage::OnInitDialog();
  // The list view takes the rectangle of the IDC_LIST_PLACE marker, converted from screen to page
  // coordinates; without the marker it gets an empty rectangle.
  RECT place{};
  if (CWnd* marker = GetDlgItem(IDC_LIST_PLACE)) {
    marker->GetWindowRect(&place);
    ScreenToClient(&place);
  }
  view_.Create(this, place, IDC_FILE_LIST);
  icons_.Create(16, 16);
  const QImage strip = platform::ui::LoadBitmapResource(IDB_FILE_TYPES);
  // The strip's first three 16x16 cells become image indices 0, 1 and 2, matching GeneratedIcon;
  // IconFor appends theme icons after them.
  for (int i = 0; i < kGeneratedIcons; ++i) icons_.Add(strip.copy(i * 16, 0, 16, 16));
  view_.SetImageList(&icons_, LVSIL_SMALL);
  // Only pages constructed with checkedOnly true (the VCD page) get check boxes.
  if (checkBoxes_) view_.SetExtendedStyle(view_.GetExtendedStyle() | LVS_EX_CHECKBOXES);
  view_.ShowWindow(true);
  // The columns split the width less 20 pixels in parts 4:2:1; a 370-pixel place gives 350, so
  // 200, 100 and 50 pixels.
  const int width = static_cast<int>(place.right - place.left) - 20;
  view_.InsertColumn(0, "文件名", width * 4 / 7);
  view_.InsertColumn(1, "文件类型", width * 2 / 7);
  view_.InsertColumn(2, "转换状态", width / 7);
  return TRUE;
}

// A header click sorts by that column (a second click on it reverses the order).
LRESULT CListSourcePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam != 0) {
    // For WM_NOTIFY the lParam points to the notification; the id and code check sends every other
    // notification on to the base class.
    const auto* info = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (info->hdr.idFrom == IDC_FILE_LIST && info->hdr.code == LVN_COLUMNCLICK) {
      // Check states are copied into list_ before sorting, because ShowList rebuilds the rows from
      // list_ and would otherwise drop boxes the user changed.
      SyncFromView();
      list_.SortByColumn(info->iSubItem);
      ShowList();
      return 0;
    }
  }
  return CSourcePage::WindowProc(message, wParam, lParam);
}

void CListSourcePage::SyncFromView() {
  // Row i's box goes to item i, which holds because ShowList inserts rows in list order; the loop
  // stops at the shorter of the two counts. Pages without boxes leave the items' flags as they
  // are.
  if (!checkBoxes_) return;
  for (int i = 0; i < view_.GetItemCount() && i < static_cast<int>(list_.Items().size()); ++i)
    list_.Items()[static_cast<std::size_t>(i)].checked = view_.GetCheck(i);
}

void CListSourcePage::ShowList() {
  // The view is cleared and refilled in full, so row indices always equal item indices;
  // SyncFromView and the batch page's removal rely on this.
  view_.DeleteAllItems();
  for (const SourceItem& item : list_.Items()) {
    const int row = view_.InsertItem(view_.GetItemCount(), item.path, item.image);
    view_.SetItemText(row, 1, item.typeName);
    view_.SetItemText(row, 2, item.status);
    if (checkBoxes_) view_.SetCheck(row, item.checked);
  }
}

bool CListSourcePage::AddFile(const std::string& path, bool local) {
  std::optional<platform::ui::FileType> type = platform::ui::FileTypeOf(path, local);
  // A path FileTypeOf cannot type adds nothing. The new item is the list's last one, so back() is
  // the item to give its icon.
  if (!type) return false;
  list_.Add(path, std::move(type->name));
  list_.Items().back().image = IconFor(type->mimeType, type->icon);
  return true;
}

// The icon theme's icon of the type when it has one (one image per type), else ours by kind.
int CListSourcePage::IconFor(const std::string& mimeType, const QIcon& themeIcon) {
  // One cache entry per MIME type, so a theme icon is added to the image list only the first time
  // its type is seen.
  if (const auto known = iconOfType_.find(mimeType); known != iconOfType_.end()) return known->second;
  // For example "video/mpeg" gives kVideoIcon, "audio/mpeg" gives kAudioIcon, and anything else
  // gives kOtherIcon.
  int index = mimeType.starts_with("video/") ? kVideoIcon : mimeType.starts_with("audio/") ? kAudioIcon : kOtherIcon;
  if (!themeIcon.isNull()) {
    const QImage image = themeIcon.pixmap(16, 16).toImage().scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Scaling keeps the aspect, so a non-square theme icon comes out smaller than 16x16 in one
    // direction; it is rejected and the generated icon stays.
    const int added = image.width() == 16 && image.height() == 16 ? icons_.Add(image) : -1;
    if (added >= 0) index = added;
  }
  // The index is cached even when the theme icon was rejected, so that type is not tried again.
  iconOfType_[mimeType] = index;
  return index;
}

CBatchPage::CBatchPage(CWnd* parent) : CListSourcePage(IDD_BATCH_PAGE, parent, false) {}

void CBatchPage::AddFiles(const std::vector<std::string>& paths) {
  // Paths that AddFile rejects are skipped silently; the view is rebuilt once after all the
  // additions.
  for (const std::string& path : paths) AddFile(path, true);
  ShowList();
}

BOOL CBatchPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_ADD_FILES: {
      platform::ui::FileDialogRequest request;
      request.owner = GetSafeHwnd();
      request.filter = kMediaFilter;
      request.multiple = true;
      // An empty result adds nothing but still rebuilds the view.
      AddFiles(platform::ui::Services().openFiles(request));
      return TRUE;
    }
    case IDC_REMOVE_FILES: {
      std::vector<int> selected;
      // Row indices equal item indices. Erasing from the last collected index backwards keeps each
      // earlier index pointing at its item, as long as the rows come in rising order: for rows 1
      // and 3, item 3 goes first and item 1 is still at index 1.
      for (int i = view_.GetNextSelected(); i >= 0; i = view_.GetNextSelected(i)) selected.push_back(i);
      for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        list_.Items().erase(list_.Items().begin() + *it);
      ShowList();
      return TRUE;
    }
    default:
      return CSourcePage::OnCommand(wParam, lParam);
  }
}

CVcdPage::CVcdPage(CWnd* parent, std::string initialDrive)
    : CListSourcePage(IDD_VCD_PAGE, parent, true), initialDrive_(std::move(initialDrive)) {
  // The drive combo box is bound to IDC_DRIVE; the list has check boxes.
  BindControl(IDC_DRIVE, drives_);
}

BOOL CVcdPage::OnInitDialog() {
  CListSourcePage::OnInitDialog();
  for (const platform::disc::Drive& drive : platform::disc::LoadDriveTable()) {
    const int index = drives_.AddString(drive.Root());
    // The first three characters are compared without case, so "d:\" selects the root "D:\"; a
    // shorter initialDrive_ selects nothing, and if several roots match, the last one wins.
    if (initialDrive_.size() >= 3 && strncasecmp(initialDrive_.c_str(), drive.Root().c_str(), 3) == 0)
      drives_.SetCurSel(index);
  }
  // Without drives the list view is hidden, the no-drive text is shown, and Refresh is not called.
  if (drives_.GetCount() == 0) {
    view_.ShowWindow(false);
    if (CWnd* text = GetDlgItem(IDC_NO_DRIVE)) text->ShowWindow(true);
    return TRUE;
  }
  // When no root matched initialDrive_, the first drive is selected.
  if (drives_.GetCurSel() < 0) drives_.SetCurSel(0);
  Refresh();
  return TRUE;
}

void CVcdPage::Refresh() {
  // The list is emptied first, so earlier check states and statuses are lost on each refresh.
  list_.Items().clear();
  const int selected = drives_.GetCurSel();
  if (selected >= 0) {
    std::string folder = drives_.GetLBText(selected);
    // A backslash is appended unless the root already ends in a separator: "D:" becomes "D:\",
    // while "D:\" and "D:/" stay as they are.
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
    for (const platform::disc::DiscEntry& entry : platform::disc::FindDiscEntries(folder + "MPEGAV\\*.dat")) {
      // Folders and the dot entries are skipped even when the pattern matched them.
      if (entry.isFolder || entry.name == "." || entry.name == "..") continue;
      AddFile(folder + "MPEGAV\\" + entry.name, false);
    }
  }
  ShowList();
  // A disc with no listed tracks hides the list and shows the no-disc text instead.
  const bool any = !list_.Items().empty();
  view_.ShowWindow(any);
  if (CWnd* text = GetDlgItem(IDC_NO_DISC)) text->ShowWindow(!any);
}

void CVcdPage::CheckAll(bool checked) {
  // The flags change in list_ and the rebuilt view takes its boxes from them, so no SyncFromView
  // is needed.
  for (SourceItem& item : list_.Items()) item.checked = checked;
  ShowList();
}

BOOL CVcdPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_REFRESH: Refresh(); return TRUE;
    case IDC_CHECK_ALL: CheckAll(true); return TRUE;
    case IDC_UNCHECK_ALL: CheckAll(false); return TRUE;
    default: return CSourcePage::OnCommand(wParam, lParam);
  }
}

// Single file --------------------------------------------------------------------------------

CSingleFilePage::CSingleFilePage(CWnd* parent, std::string initialPath, bool playFlag)
    : CSourcePage(IDD_SINGLE_PAGE, parent), initialPath_(std::move(initialPath)), play_(playFlag) {
  // The seek slider is bound to IDC_SEEK; its range and position are in milliseconds.
  BindControl(IDC_SEEK, seek_);
}

BOOL CSingleFilePage::OnInitDialog() {
  CSourcePage::OnInitDialog();
  CImageList images;
  images.Create(16, 16);
  const QImage strip = platform::ui::LoadBitmapResource(IDB_PAGE_TOOLBAR);
  // The strip's six 16x16 cells are toolbar images 0 to 5, which the button entries below refer
  // to; entries with id 0 and image -1 carry no command.
  for (int i = 0; i < 6; ++i) images.Add(strip.copy(i * 16, 0, 16, 16));
  toolbar_ = std::make_unique<CToolBar>();
  // When the marker control is missing, the toolbar is placed in a 200x30 rectangle at the top
  // left.
  RECT place{0, 0, 200, 30};
  if (CWnd* marker = GetDlgItem(IDC_PAGE_TOOLBAR_PLACE)) {
    marker->GetWindowRect(&place);
    ScreenToClient(&place);
  }
  // The toolbar's id is the marker's id plus 100, so the two controls do not share an id.
  toolbar_->Create(this, place, IDC_PAGE_TOOLBAR_PLACE + 100, images,
                   {{ID_PAGE_OPEN, 0, "打开一个文件"}, {0, -1, ""}, {ID_PAGE_PLAY, 1, "播放打开的文件"},
                    {ID_PAGE_STOP, 2, "停止播放"}, {0, -1, ""}, {ID_PAGE_WHOLE, 3, "转换全部"},
                    {ID_PAGE_SET_START, 4, "设定转换的起始点"}, {ID_PAGE_SET_END, 5, "设定转换的结束点"}});
  if (CWnd* area = GetDlgItem(IDC_VIDEO_AREA))
    if (QWidget* w = area->Widget()) w->setStyleSheet(QStringLiteral("background: black"));
  CheckDlgButton(IDC_PLAY_FLAG, play_);
  // The tool tips take the string resource with the control's own id; a missing string gives an
  // empty tip.
  for (int id : {IDC_PLAY_FLAG, IDC_SEEK})
    if (CWnd* control = GetDlgItem(static_cast<UINT>(id)))
      CToolTipCtrl::AddTool(*control, platform::ui::LoadStringText(id).value_or(""));
  // Puts the page into the no-file state: texts cleared, slider disabled, file commands disabled.
  Release();
  SetTimer(kPositionTimer, 300);
  // The initial file plays only if it opens; if it fails, OpenFile has already shown the error
  // box.
  if (!initialPath_.empty() && OpenFile(initialPath_)) Play();
  return TRUE;
}

bool CSingleFilePage::PlayFlag() {
  // While the window exists, the check box decides and play_ follows it; after that, the last
  // value or the one from SetPlayFlag is returned.
  if (Widget()) play_ = IsDlgButtonChecked(IDC_PLAY_FLAG);
  return play_;
}

bool CSingleFilePage::OpenFile(const std::string& path) {
  // Release runs first, so a failed open leaves the page empty even when a file was open before.
  Release();
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  ComPtr<IMediaSeeking> seeking;
  ComPtr<IMediaControl> control;
  LONGLONG duration = 0;
  // rendered stays E_FAIL when no graph was created; if RenderFile succeeded but a later step
  // failed, the logged code is a success and the message adds the no-duration note.
  HRESULT rendered = E_FAIL;
  if (!graph || FAILED(rendered = graph->RenderFile(path.c_str(), nullptr)) ||
      !(seeking = graph.As<IMediaSeeking>(IID_IMediaSeeking)) || !(control = graph.As<IMediaControl>(IID_IMediaControl)) ||
      FAILED(seeking->GetDuration(&duration))) {
    MORVANE_LOG(vpsprite, Error, "\"%s\": no graph plays it (0x%08X)%s", path.c_str(), static_cast<unsigned>(rendered),
                SUCCEEDED(rendered) ? ", or it has no duration" : "");
    ::MessageBox(GetSafeHwnd(), "不支持的文件格式", "视频转换器", MB_OK | MB_ICONERROR);
    return false;
  }
  // The interfaces are kept only after every required one has been obtained.
  graph_ = graph;
  seeking_ = seeking;
  control_ = control;
  // The picture fills the video area keeping its aspect; a file without video has none.
  LONG width = 0, height = 0;
  auto video = graph.As<IBasicVideo>(IID_IBasicVideo);
  auto window = graph.As<IVideoWindow>(IID_IVideoWindow);
  // Only a positive video size gets the video window; otherwise window_ stays null and picture_
  // stays empty, which PreviewImage and PictureRect report.
  if (video && window && SUCCEEDED(video->GetVideoSize(&width, &height)) && width > 0 && height > 0) {
    RECT area{};
    if (CWnd* marker = GetDlgItem(IDC_VIDEO_AREA)) {
      marker->GetWindowRect(&area);
      ScreenToClient(&area);
    }
    picture_ = FitPreview(area, width, height);
    window_ = window;
    // The renderer's window becomes a child of the page, placed over picture_.
    window_->put_Owner(reinterpret_cast<OAHWND>(GetSafeHwnd()));
    window_->put_WindowStyle(WS_CHILD);
    window_->SetWindowPosition(picture_.left, picture_.top, picture_.right - picture_.left, picture_.bottom - picture_.top);
    window_->put_Visible(OATRUE);
  }
  path_ = path;
  // Duration units are 10000 per millisecond, the same factor SeekTo multiplies by: 5 400 000 000
  // becomes 540 000 ms.
  const auto length = static_cast<std::uint32_t>(duration / 10000);
  // The points cover the whole length, and the slider runs from 0 to that length in milliseconds.
  points_.Reset(length);
  seek_.SetRange(0, static_cast<int>(length));
  seek_.EnableWindow(true);
  if (CWnd* w = GetDlgItem(IDC_FILE_TEXT)) w->SetWindowText(path);
  if (CWnd* w = GetDlgItem(IDC_LENGTH_TEXT)) w->SetWindowText(FormatPageTime(length));
  Pause();  // the first picture shows
  ShowPosition(0);
  ShowPoints();
  return true;
}

void CSingleFilePage::Release() {
  // The graph stops before the video window is hidden and detached from the page, and the
  // interfaces are then dropped.
  if (control_) control_->Stop();
  if (window_) {
    window_->put_Visible(OAFALSE);
    window_->put_Owner(0);
  }
  window_.Reset();
  seeking_.Reset();
  control_.Reset();
  graph_.Reset();
  picture_ = RECT{};
  playing_ = false;
  path_.clear();
  // Points of length 0 make SeekTo move only the slider until a file opens.
  points_.Reset(0);
  for (int id : {IDC_FILE_TEXT, IDC_LENGTH_TEXT, IDC_POSITION_TEXT, IDC_START_TEXT, IDC_END_TEXT})
    if (CWnd* w = GetDlgItem(id)) w->SetWindowText("");
  seek_.SetPos(0);
  seek_.SetSelection(0, 0);
  seek_.EnableWindow(false);
  EnableCommands();
}

void CSingleFilePage::Play() {
  // playing_ is set only when Run succeeds.
  if (!control_ || FAILED(control_->Run())) return;
  playing_ = true;
  EnableCommands();
}

void CSingleFilePage::Pause() {
  if (!control_) return;
  // The Pause result is not checked; playing_ is cleared either way.
  control_->Pause();
  playing_ = false;
  EnableCommands();
}

QImage CSingleFilePage::PreviewImage() const {
  // control_ is always set together with graph_. GetState waits up to 2000 ms for a pending state
  // change, and its result is not checked.
  if (!graph_ || !window_) return {};
  // Waits for the pause to complete, so the picture of the new place has arrived.
  FILTER_STATE state{};
  control_->GetState(2000, &state);
  for (auto& filter : FiltersOf(graph_.Get()))
    if (auto probe = filter.As<IVideoFrameProbe>(IID_IVideoFrameProbe)) return probe->CurrentImage();
  return {};
}

void CSingleFilePage::EnableCommands() {
  if (!toolbar_) return;
  const bool open = !path_.empty();
  // Open is never disabled here. With a file open, exactly one of Play and Stop is enabled,
  // depending on playing_.
  for (UINT id : {ID_PAGE_WHOLE, ID_PAGE_SET_START, ID_PAGE_SET_END}) toolbar_->EnableButton(id, open);
  toolbar_->EnableButton(ID_PAGE_PLAY, open && !playing_);
  toolbar_->EnableButton(ID_PAGE_STOP, open && playing_);
}

void CSingleFilePage::SeekTo(std::uint32_t ms) {
  seek_.SetPos(static_cast<int>(ms));
  ShowPosition(ms);
  if (!seeking_ || points_.Length() == 0) return;
  // The position is read back from the slider, so the value set on the slider is the one sent to
  // the graph.
  LONGLONG position = static_cast<LONGLONG>(seek_.GetPos()) * 10000;
  seeking_->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

void CSingleFilePage::ShowPosition(std::uint32_t ms) {
  if (CWnd* w = GetDlgItem(IDC_POSITION_TEXT)) w->SetWindowText(FormatPageTime(ms));
}

void CSingleFilePage::ShowPoints() {
  // The selection is set even without a file (Release left it at 0..0); the start and end texts
  // are written only with a file open.
  seek_.SetSelection(static_cast<int>(points_.Start()), static_cast<int>(points_.End()));
  if (path_.empty()) return;
  if (CWnd* w = GetDlgItem(IDC_START_TEXT)) w->SetWindowText(FormatPageTime(points_.Start()));
  if (CWnd* w = GetDlgItem(IDC_END_TEXT)) w->SetWindowText(FormatPageTime(points_.End()));
}

BOOL CSingleFilePage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Set Start and Set End use the slider's current value in milliseconds.
  const auto position = static_cast<std::uint32_t>(seek_.GetPos());
  switch (LOWORD(wParam)) {
    case ID_PAGE_OPEN: {
      platform::ui::FileDialogRequest request;
      request.owner = GetSafeHwnd();
      request.filter = kMediaFilter;
      const std::vector<std::string> files = platform::ui::Services().openFiles(request);
      if (!files.empty()) OpenFile(files.front());
      return TRUE;
    }
    case ID_PAGE_PLAY: Play(); return TRUE;
    case ID_PAGE_STOP: Pause(); return TRUE;
    case ID_PAGE_WHOLE: points_.Reset(points_.Length()); ShowPoints(); return TRUE;
    // The points are redrawn only when SetStart or SetEnd returns true.
    case ID_PAGE_SET_START: if (points_.SetStart(position)) ShowPoints(); return TRUE;
    case ID_PAGE_SET_END: if (points_.SetEnd(position)) ShowPoints(); return TRUE;
    default: return CSourcePage::OnCommand(wParam, lParam);
  }
}

// The slider shows its time while it moves; letting it go moves the preview there.
LRESULT CSingleFilePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Scroll messages are handled only with a file open: dragging updates the time text, and
  // TB_ENDTRACK seeks. Without a file they go to the base class.
  if (message == WM_HSCROLL && !path_.empty()) {
    if (LOWORD(wParam) == TB_ENDTRACK) SeekTo(static_cast<std::uint32_t>(seek_.GetPos()));
    else ShowPosition(static_cast<std::uint32_t>(seek_.GetPos()));
    return 0;
  }
  return CSourcePage::WindowProc(message, wParam, lParam);
}

// While the preview plays, the slider follows it (unless the user holds it).
void CSingleFilePage::OnTimer(UINT id) {
  // Nothing happens while paused, and nothing while the thumb is held, so the timer does not pull
  // the slider away from the user.
  if (id != kPositionTimer || !seeking_ || !playing_ || seek_.IsThumbPressed()) return;
  LONGLONG position = 0;
  if (FAILED(seeking_->GetCurrentPosition(&position))) return;
  const auto ms = static_cast<std::uint32_t>(position / 10000);
  seek_.SetPos(static_cast<int>(ms));
  ShowPosition(ms);
}

void CSingleFilePage::DestroyWindow() {
  // The timer is killed first so OnTimer cannot run between Release and the window's destruction.
  KillTimer(kPositionTimer);
  Release();
  CSourcePage::DestroyWindow();
}

}  // namespace vpsprite
