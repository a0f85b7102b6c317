/*
 * Hosts the engine's video in a child widget below a menu bar, fits the window to the default
 * picture or to the video, switches full screen, hides the idle cursor there and shows a
 * multi-picture preview over the video. Many commands go to the owner dialog, either through the
 * OwnerCommands table or as the drive and activation messages. The fields fullScreen_,
 * adjustingSize_ and pendingSize_ tie OnSize, KeepProportions, ResizeWindow and the full-screen
 * pair together, so resizes the window makes itself are not taken for user resizes. Most methods
 * use engine_ without a check, so CreateVideoWindow must succeed before they are called.
 */
#include "programs/varnplayer/ui/video_window.h"

#include <cstdio>
#include <map>
#include <utility>

#include <QApplication>
#include <QCursor>
#include <QPoint>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "platform/ui/memory_dc.h"
#include "platform/ui/resources.h"
#include "platform/ui/win_app.h"
#include "programs/varnplayer/core/cd_door.h"
#include "programs/varnplayer/core/video_geometry.h"
#include "programs/varnplayer/core/video_settings.h"
#include "programs/varnplayer/ui/resource_ids.h"
#include "programs/varnplayer/ui/resources.h"
#include "toolkit/core/time_text.h"
#include "toolkit/ui/owner_draw_menu.h"
#include "toolkit/ui/system_helpers.h"

using varnplayer::LoadText;

namespace {

// Messages and commands sent to the owner. Drive commands start at kFirstDriveCommand, one per
// enumerated drive: three drives give 2100, 2101 and 2102.
constexpr UINT kOwnerDriveMessage = 1540;
constexpr UINT kOwnerActivated = 1551;
constexpr UINT kOwnerOpenFiles = 1538;
constexpr UINT kFirstDriveCommand = 2100;

// Commands of the menu bar, the context menu and the accelerators that the owner carries out.
const std::map<UINT, UINT>& OwnerCommands() {
  // Keys are this window's menu and accelerator ids; values are the WM_COMMAND ids that OnCommand
  // sends to the owner. Several keys share one value, so the menu-bar and context-menu forms of an
  // action reach the same owner command. 3012 and 3019 pass through unchanged.
  static const std::map<UINT, UINT> table = {
      {3000, 1525}, {3078, 1525}, {3002, 1526}, {3079, 1526}, {3001, 1527}, {3013, 1527}, {3080, 1527},
      {3014, 1528}, {3016, 1529}, {3015, 1530}, {3020, 1531}, {3082, 1531}, {3021, 1532}, {3083, 1532},
      {3022, 1533}, {3084, 1533}, {3023, 1534}, {3085, 1534}, {3027, 1535}, {3072, 1535}, {3028, 1536},
      {3088, 1536}, {3029, 1537}, {3030, 1537}, {3075, 1537}, {3035, 1538}, {3068, 1538}, {3037, 1539},
      {3069, 1539}, {3071, 1541}, {3012, 3012}, {3019, 3019},
  };
  return table;
}

bool IsOneOf(UINT id, std::initializer_list<UINT> ids) {
  for (UINT candidate : ids)
    if (candidate == id) return true;
  return false;
}

// One ControlItems layout for each menu, so UpdateControlStates can set either one. The braced
// group is the channel items, indexed by channel mode minus one.
constexpr CVideoWindow::ControlItems kMenuBarItems{
    3073, 3074, 3077, 3090, 3087, {3082, 3083, 3084, 3085}, 3079, 3080, 3078, 3075, 3076, 3081, 3086};
constexpr CVideoWindow::ControlItems kContextItems{
    3003, 3004, 3063, 3091, 3005, {3020, 3021, 3022, 3023}, 3002, 3001, 3000, 3029, 3026, 3007, 3064};

// Loaded again on every call. Both painting and the window's default size use it.
QImage DefaultPicture() { return platform::ui::LoadBitmapResource(varnplayer::kBitmapDefaultPicture); }

}  // namespace

// The client area below the menu bar: the engine's picture goes here, the default picture
// is painted here, and mouse input here is the window's.
class CVideoWindow::CPicture : public CWnd {
 public:
  explicit CPicture(CVideoWindow& window) : window_(window) {}

 protected:
  // Nothing is erased here, because PaintPicture either leaves the engine's picture alone or
  // covers the whole area itself.
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnPaint(CDC& dc) override { window_.PaintPicture(dc); }
  void OnMouseMove(UINT, POINT point) override { window_.PictureMouseMove(point); }
  void OnLButtonDown(UINT, POINT point) override { window_.PictureLButtonDown(point); }
  void OnLButtonDblClk(UINT, POINT) override { window_.PictureLButtonDblClk(); }
  void OnSize(UINT, int cx, int cy) override { window_.PictureResized(cx, cy); }
  void OnMouseWheel(UINT, short delta, POINT) override { window_.SeekByWheel(delta); }
  void OnContextMenu(CWnd*, POINT screen) override { window_.ShowContextMenu(screen); }

 private:
  CVideoWindow& window_;
};

CVideoWindow::CVideoWindow() = default;

// Writes only the top-most flag, and only for a window that was created (engine_ set) and has a
// settings path.
CVideoWindow::~CVideoWindow() {
  if (engine_ != nullptr && !settingsPath_.empty()) {
    varnplayer::CVideoSettings file(settingsPath_, {});
    file.mediaWindowTopMost = topMost_ ? 1 : 0;
    file.SaveMediaWindowSettings();
  }
}

CWnd& CVideoWindow::Picture() { return *picture_; }
// Null until CreateVideoWindow has made the picture child.
HWND CVideoWindow::PictureHandle() { return picture_ ? picture_->GetSafeHwnd() : nullptr; }

// A client rect starts at 0,0, so right and bottom are the width and height. The size is zero
// before creation.
SIZE CVideoWindow::PictureSize() const {
  RECT rect{};
  if (picture_) picture_->GetClientRect(&rect);
  return SIZE{rect.right, rect.bottom};
}

// Returns FALSE without changing anything when the owner is not a live window or the engine is
// null. The order of the steps matters: drives_ must be filled before BuildMenuBar, topMost_
// loaded before SetTopMost, and picture_ created before FitToPicture and before the OSD and
// preview that take it as parent.
BOOL CVideoWindow::CreateVideoWindow(CWnd* owner, IVMPlayer* engine) {
  if (owner == nullptr || !IsWindow(owner->GetSafeHwnd()) || engine == nullptr) return FALSE;
  varnplayer::RegisterVarnPlayerResources();
  engine_ = engine;
  owner_ = owner->GetSafeHwnd();

  int count = 0;
  int bytes = 0;
  char buffer[260] = {};
  drives_.clear();
  // Drives come back as 4-byte entries, each starting at i*4. The bound keeps an entry inside the
  // 260-byte buffer: i = 64 gives 259 and is taken, i = 65 gives 263 and stops, so at most 65
  // drives. Nothing is read unless the call returns 0.
  if (engine_->EnumCdDrives(&count, buffer, sizeof buffer, &bytes) == 0) {
    for (int i = 0; i < count && i * 4 + 3 < static_cast<int>(sizeof buffer); ++i) drives_.emplace_back(buffer + i * 4);
  }
  if (!settingsPath_.empty()) {
    varnplayer::CVideoSettings file(settingsPath_, {});
    file.LoadMediaWindowSettings();
    topMost_ = file.mediaWindowTopMost != 0;
  }

  // The 320x240 size is only the starting size; FitToPicture replaces it.
  if (!CreateWnd(nullptr, RECT{0, 0, 320, 240}, 0, false)) return FALSE;
  ownerPaints_ = false;  // the picture child paints; the frame only holds the bar and the picture
  Widget()->setObjectName(QStringLiteral("video-window"));
  DragAcceptFiles(true);
  SetWindowText(LoadText(varnplayer::kStringVideoCaption));
  picture_ = std::make_unique<CPicture>(*this);
  picture_->CreateWnd(this, RECT{0, 0, 320, 240}, 0, true);
  BuildMenuBar();
  if (topMost_) SetTopMost(true);

  FitToPicture();
  // Centring happens after FitToPicture, so the final size is the one that gets centred on the
  // primary screen's available area.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    Widget()->move(area.center() - Widget()->rect().center());
  }
  SetIcon(platform::ui::LoadIconResource(varnplayer::kIconMain));
  // The window translates the main dialog's keys for itself.
  if (HACCEL accelerators = LoadAccelerators(varnplayer::kAccelerators)) {
    CWinApp::SetWindowAccelerators(this, accelerators);
  } else {
    // A missing accelerator table only shows a message; creation still succeeds.
    AfxMessageBox(varnplayer::kStringAcceleratorFailed);
  }
  osd_.Create(picture_.get());
  // The preview is created once, hidden, and shown later by StartMultiPicture.
  if (!preview_) {
    preview_ = std::make_unique<CMultiPictureDialog>(engine_);
    preview_->SetNotifyWindow(this);
    preview_->Create(picture_.get());
    preview_->ShowWindow(SW_HIDE);
  }
  return TRUE;
}

// Dropped files go to whoever set onDropFiles. They are ignored when it is unset.
void CVideoWindow::OnDropFiles(const std::vector<std::string>& files, POINT) {
  if (onDropFiles) onDropFiles(files);
}

bool CVideoWindow::IsMultiPictureVisible() const { return preview_ && preview_->IsWindowVisible(); }

void CVideoWindow::SetPreviewPictureCount(int count) {
  if (preview_) preview_->SetPictureCount(count);
}

// Does nothing when there is no preview or the owner is missing or disabled. The owner gets 1555
// here and 1556 in CloseMultiPicture. The engine state is remembered so that only a playing medium
// is paused now and resumed later, and the video is hidden while thumbnails are grabbed.
void CVideoWindow::StartMultiPicture() {
  CWnd* owner = FindFrameworkWindow(owner_);
  if (!preview_ || !owner || !owner->IsWindowEnabled()) return;
  ForwardToOwner(1555);
  osd_.Suspend();
  const SIZE client = PictureSize();
  preview_->MoveWindow(0, 0, client.cx, client.cy);
  preview_->ShowWindow(SW_SHOW);
  previewSavedState_ = EngineState();
  if (previewSavedState_ == kStatePlaying) engine_->Pause(0);
  engine_->ShowVideo(0);
  preview_->GrabThumbnails();
}

// Returns 1 when it closed a visible preview and 0 otherwise. It undoes StartMultiPicture's steps
// in reverse order.
int CVideoWindow::CloseMultiPicture() {
  if (!IsMultiPictureVisible()) return 0;
  if (previewSavedState_ == kStatePlaying) engine_->Play(0);
  engine_->ShowVideo(1);
  preview_->ShowWindow(SW_HIDE);
  osd_.Resume();
  ForwardToOwner(1556);
  return 1;
}

// Drive items go before item 3068 of the first submenu, with ids in drives_ order starting at
// kFirstDriveCommand, which matches the range OnCommand accepts. With no drives, 3066 and 3067
// (the door commands) are disabled. The opening hook refreshes item states each time a popup
// opens.
void CVideoWindow::BuildMenuBar() {
  menuBar_ = std::make_unique<platform::ui::MenuBar>(*this, varnplayer::kMenuVideoWindow);
  CMenu file;
  file.Attach(menuBar_->Menu().GetSubMenu(0));
  for (std::size_t i = 0; i < drives_.size(); ++i)
    file.InsertMenu(3068, MF_STRING, kFirstDriveCommand + static_cast<UINT>(i), "播放光盘 " + drives_[i]);
  if (drives_.empty()) {
    file.EnableMenuItem(3066, false);
    file.EnableMenuItem(3067, false);
  }
  file.Detach();
  menuBar_->SetOpeningHook([this](const HMENU& popup, int position) { UpdateMenuStates(popup, position); });
}

// The picture fills the window below the menu bar (all of it in full screen).
void CVideoWindow::PlacePicture() {
  // The height is clamped so that a window shorter than the bar gives an empty picture rather than
  // a negative one.
  if (!picture_ || Widget() == nullptr) return;
  const int top = menuBar_ != nullptr ? menuBar_->Height() : 0;
  picture_->MoveWindow(0, top, Widget()->width(), std::max(0, Widget()->height() - top), true);
}

// Stays kStateNoMedia when there is no engine or GetState does not write the value.
int CVideoWindow::EngineState() const {
  int state = kStateNoMedia;
  if (engine_ != nullptr) engine_->GetState(&state);
  return state;
}

// True only when the call succeeds (returns 0) and reports video.
bool CVideoWindow::EngineHasVideo() const {
  int yes = 0;
  return engine_ != nullptr && engine_->HasVideo(&yes) == 0 && yes != 0;
}

// SendMessage is synchronous, so the owner has handled the command before this returns.
void CVideoWindow::ForwardToOwner(UINT id) { ::SendMessage(owner_, WM_COMMAND, id, 0); }

// While video is playing or paused the engine draws itself; only in keep-aspect full screen is
// black filled in for the bars beside the fitted picture. Otherwise the area is painted through a
// memory DC: black first, then the default picture at its own size in the top-left corner.
void CVideoWindow::PaintPicture(CDC& dc) {
  RECT client{};
  picture_->GetClientRect(&client);
  const int state = EngineState();
  const bool video = (state == kStatePlaying || state == kStatePaused) && EngineHasVideo();
  if (video) {
    if (keepAspect_ && fullScreen_) dc.FillSolidRect(client, RGB(0, 0, 0));
    return;
  }
  CMemoryDC memory(&dc, client);
  memory.FillSolidRect(client, RGB(0, 0, 0));  // what the picture does not cover
  const QImage picture = DefaultPicture();
  memory.BitBlt(0, 0, picture.width(), picture.height(), picture, 0, 0);
}

// Full screen is left first, so the size applies to the normal window. WindowSizeForClient turns
// the picture's client size into the window size.
void CVideoWindow::FitToPicture() {
  if (fullScreen_) LeaveFullScreen();
  const QImage picture = DefaultPicture();
  const SIZE size = WindowSizeForClient(picture.width(), picture.height(), picture_.get());
  ResizeWindow(QSize(size.cx, size.cy));
  Invalidate();
  picture_->Invalidate();
}

// The video size is read only in keep-aspect full screen. Otherwise zeros are passed and
// VideoRectForClient works from the client size alone. The OSD is placed against the resulting
// rect.
void CVideoWindow::ApplyVideoRect() {
  const SIZE client = PictureSize();
  int width = 0;
  int height = 0;
  if (keepAspect_ && fullScreen_) engine_->GetVideoSize(&width, &height);
  const varnplayer::VideoRect rect = varnplayer::VideoRectForClient(
      keepAspect_, fullScreen_, static_cast<unsigned>(width), static_cast<unsigned>(height), client.cx, client.cy);
  engine_->SetVideoRect(rect.x, rect.y, rect.width, rect.height);
  osd_.PlaceAtCorner(RECT{0, 0, rect.width, rect.height});
}

// Keeps the preview covering the whole picture when that is resized.
void CVideoWindow::PictureResized(int cx, int cy) {
  if (engine_ != nullptr) ApplyVideoRect();
  if (preview_ && preview_->Widget()) preview_->MoveWindow(0, 0, cx, cy);
}

// A resize made by this window runs with adjustingSize_ set, and its later desktop echoes are
// matched against pendingSize_. Only other resizes reach KeepProportions, and it is posted to the
// event loop so it runs after the desktop has finished sizing.
void CVideoWindow::OnSize(UINT, int, int) {
  PlacePicture();
  if (adjustingSize_) return;  // our own resize, before the desktop has answered it
  if (!pendingSize_.isEmpty()) {
    // Sizes the desktop reports before it reaches the one asked for (leaving full screen it
    // first restores the size the window had) are no user's resizes.
    if (Widget()->size() == pendingSize_) EndPendingSize();
    return;
  }
  if (fullScreen_ || engine_ == nullptr) return;
  // Keeps the proportions the sizing rule asks for; the desktop has already sized the window.
  QTimer::singleShot(0, Widget(), [this] { KeepProportions(); });
}

// Skipped when minimised, maximised or full screen. The sizing rule gets the window size for the
// default picture and, when known, for the video. Only the size is changed. An unchanged rect
// returns early, and the resize this makes is caught by adjustingSize_ and pendingSize_, so it
// does not loop back here.
void CVideoWindow::KeepProportions() {
  if (fullScreen_ || Widget() == nullptr || Widget()->isMinimized() || Widget()->isMaximized()) return;
  const QImage picture = DefaultPicture();
  varnplayer::SizingInput input;
  input.hasVideo = EngineHasVideo();
  input.keepAspect = keepAspect_;
  input.state = EngineState();
  const SIZE pictureSize = WindowSizeForClient(picture.width(), picture.height(), picture_.get());
  input.pictureOuter = {pictureSize.cx, pictureSize.cy};
  int width = 0;
  int height = 0;
  if (engine_->GetVideoSize(&width, &height) == 0 && width > 0 && height > 0) {
    const SIZE videoSize = WindowSizeForClient(width, height, picture_.get());
    input.videoOuter = {videoSize.cx, videoSize.cy};
  }
  const QRect geometry = Widget()->geometry();
  const varnplayer::SizingRect proposed{geometry.left(), geometry.top(), geometry.left() + geometry.width(),
                                        geometry.top() + geometry.height()};
  const varnplayer::SizingRect wanted = varnplayer::AdjustSizingRect(proposed, input);
  if (wanted == proposed) return;
  ResizeWindow(QSize(wanted.right - wanted.left, wanted.bottom - wanted.top));
}

// adjustingSize_ brackets the resize so the OnSize it triggers at once is not taken for a user
// resize. ExpectSize then covers the desktop's later reports.
void CVideoWindow::ResizeWindow(QSize size) {
  const QSize before = Widget()->size();
  adjustingSize_ = true;
  Widget()->resize(size);
  PlacePicture();
  adjustingSize_ = false;
  ExpectSize(size, before);
}

// The pending size lasts until the desktop reports it or until kPendingSizeTimer fires after 1000
// ms; OnTimer then calls EndPendingSize.
void CVideoWindow::ExpectSize(QSize size, QSize before) {
  // The widget takes a new size at once; the desktop reports its own answers later.
  if (size == before) return;
  pendingSize_ = size;
  SetTimer(kPendingSizeTimer, 1000);  // a desktop that never grants it does not stop the rule
}

void CVideoWindow::EndPendingSize() {
  pendingSize_ = QSize();
  KillTimer(kPendingSizeTimer);
}

void CVideoWindow::ResizeToVideo(bool leaveFullScreen) {
  if (fullScreen_ && !leaveFullScreen) {
    // A new video while full screen: the screen as the sizing rule gives it (fitted and
    // centred with keep aspect on; the whole screen stretched the new picture). A video of
    // another size gives the window its size when it leaves full screen.
    ApplyVideoRect();
    // fullScreenVideo_ is the size recorded by EnterFullScreen. For example, entering with 640x480
    // and then opening a 1280x720 video sets the flag, and LeaveFullScreen then calls
    // FitWindowToVideo.
    if (VideoSize() != fullScreenVideo_) resizeOnLeave_ = true;
    return;
  }
  if (fullScreen_) LeaveFullScreen();
  FitWindowToVideo();
}

// Returns {0,0} when the call fails or gives a size that is not positive; callers test width == 0.
std::pair<int, int> CVideoWindow::VideoSize() const {
  int width = 0;
  int height = 0;
  if (engine_->GetVideoSize(&width, &height) != 0 || width <= 0 || height <= 0) return {0, 0};
  return {width, height};
}

// The frame is the window size minus the video size. FitWindowToWorkArea gets the current
// position, the video size, that frame and the work area, and returns the client size and
// position. The engine's rect uses that client size, and the window moves only when the position
// changed.
void CVideoWindow::FitWindowToVideo() {
  const auto [width, height] = VideoSize();
  if (width == 0) return;
  // A picture larger than the screen is shown smaller, in a window that stays on the screen.
  const SIZE outer = OuterSizeForClient(width, height, picture_.get());
  const RECT area = GetWorkArea();
  const QPoint at = Widget()->pos();
  const varnplayer::WindowPlacement placed = varnplayer::FitWindowToWorkArea(
      at.x(), at.y(), width, height, {outer.cx - width, outer.cy - height},
      {area.left, area.top, area.right, area.bottom});
  engine_->SetVideoRect(0, 0, placed.clientWidth, placed.clientHeight);
  const SIZE size = WindowSizeForClient(placed.clientWidth, placed.clientHeight, picture_.get());
  ResizeWindow(QSize(size.cx, size.cy));
  if (placed.left != at.x() || placed.top != at.y()) Widget()->move(placed.left, placed.top);
  BringWindowToTop();
}

// Only the maximise hint changes. OnSysCommand turns a maximise into the full-screen toggle
// anyway.
void CVideoWindow::EnableResize(bool enable) {
  resizeEnabled_ = enable;
  if (Widget() != nullptr) {
    const bool visible = Widget()->isVisible();
    Widget()->setWindowFlag(Qt::WindowMaximizeButtonHint, enable);
    if (visible) ShowWindow(SW_SHOWNOACTIVATE);  // changing flags hides a window
  }
}

// The geometry is saved before showFullScreen so LeaveFullScreen can restore it. The video size is
// recorded for ResizeToVideo. Any pending size is dropped so full-screen sizes are not matched
// against it. The 500 ms cursor timer starts with idleTicks_ at 0.
void CVideoWindow::EnterFullScreen() {
  if (fullScreen_) return;
  menuBar_->Show(false);
  fullScreen_ = true;
  savedGeometry_ = Widget()->geometry();
  fullScreenVideo_ = VideoSize();
  resizeOnLeave_ = false;
  EndPendingSize();
  Widget()->showFullScreen();
  PlacePicture();
  SetForegroundWindow();
  SetTimer(kCursorTimer, 500);
  timerRunning_ = true;
  idleTicks_ = 0;
}

// The cursor part runs even when not full screen, so Escape or FitToPicture always brings a hidden
// cursor back.
void CVideoWindow::LeaveFullScreen() {
  if (fullScreen_) {
    fullScreen_ = false;
    // The menu bar first: the picture is placed below it, and the proportions rule measures
    // the window around the picture (with the bar still hidden the picture kept the bar's
    // rows and the window came back one bar short).
    menuBar_->Show(true);
    const QSize before = Widget()->size();
    adjustingSize_ = true;
    Widget()->showNormal();
    Widget()->setGeometry(savedGeometry_);
    PlacePicture();
    adjustingSize_ = false;
    ExpectSize(savedGeometry_.size(), before);
    KillTimer(kCursorTimer);
    idleTicks_ = 0;
    timerRunning_ = false;
    // std::exchange clears the flag before the window is fitted to the new video.
    if (std::exchange(resizeOnLeave_, false)) FitWindowToVideo();
  }
  if (!cursorVisible_) {
    idleTicks_ = 0;
    engine_->HideCursor(0);
    cursorVisible_ = true;
  }
}

// enter == 0 toggles; any other value enters, and EnterFullScreen ignores a second entry. A
// minimised window is restored first, even when the state check below then stops the switch.
void CVideoWindow::SetFullScreen(int enter) {
  if (!EngineHasVideo()) return;
  if (IsIconic()) {
    ShowWindow(SW_SHOWNORMAL);
    BringWindowToTop();
    SetForegroundWindow();
  }
  const int state = EngineState();
  if (state != kStatePlaying && state != kStatePaused) return;
  if (fullScreen_ && enter == 0) {
    LeaveFullScreen();
  } else {
    EnterFullScreen();
  }
}

// Three timers arrive here. The cursor timer hides the cursor only in full screen, with no popup
// open and the cursor still shown. The checks let idleTicks_ values 0 to 4 pass, so the sixth
// tick, about 3 s at 500 ms each, hides it. Ticks keep counting while the pointer is off the
// picture, so the cursor hides as soon as the pointer returns.
void CVideoWindow::OnTimer(UINT id) {
  if (id == kPendingSizeTimer) {
    EndPendingSize();
    return;
  }
  if (id == kRaiseOwnerTimer) {
    KillTimer(kRaiseOwnerTimer);
    RaiseOwner();
    return;
  }
  if (id != kCursorTimer || !fullScreen_ || popupOpen_ || !cursorVisible_) return;
  if (idleTicks_++ <= 4) return;
  if (!PointerOverPicture()) return;
  engine_->HideCursor(1);
  cursorVisible_ = false;
}

// The engine's picture is a child of our client area.
bool CVideoWindow::PointerOverPicture() const {
  QWidget* under = QApplication::widgetAt(QCursor::pos());
  // The picture widget itself is excluded, so only the engine's child counts.
  return under != nullptr && under != picture_->Widget() && picture_->Widget()->isAncestorOf(under);
}

// lastMouse_ is updated only when the cursor is shown again, and every move is also passed to the
// engine.
void CVideoWindow::PictureMouseMove(POINT point) {
  if (fullScreen_ && !cursorVisible_ && (point.x != lastMouse_.x || point.y != lastMouse_.y)) {
    idleTicks_ = 0;
    engine_->HideCursor(0);
    lastMouse_ = point;
    cursorVisible_ = true;
  }
  engine_->SelectAtPosition(point.x, point.y);
}

void CVideoWindow::PictureLButtonDown(POINT point) {
  engine_->ActivateAtPosition(point.x, point.y);
  // The owner comes up once the time of a double click has passed: raised at once it took
  // the focus between the two clicks, and the desktop then made no double click of them.
  if (raiseOwnerOnClick_ && !clickActivated_) SetTimer(kRaiseOwnerTimer, QApplication::doubleClickInterval());
  // Cleared so that only the first click after a click-activation skips raising the owner.
  clickActivated_ = false;
}

void CVideoWindow::RaiseOwner() {
  if (CWnd* owner = CWnd::FromHandle(owner_)) {
    owner->BringWindowToTop();
    owner->SetForegroundWindow();
  }
}

// The pending raise is cancelled so a double click does not bring the owner up. With no medium or
// a stopped one, SetFullScreen does nothing and the owner is asked to open files instead.
void CVideoWindow::PictureLButtonDblClk() {
  KillTimer(kRaiseOwnerTimer);
  clickActivated_ = false;
  SetFullScreen(0);
  const int state = EngineState();
  if (state == kStateNoMedia || state == kStateStopped) ForwardToOwner(kOwnerOpenFiles);
}

// The owner is told on each activation, and Default keeps the standard handling.
void CVideoWindow::OnActivate(UINT state, CWnd*, BOOL) {
  if (state == WA_ACTIVE || state == WA_CLICKACTIVE) raiseOwnerOnClick_ = true;
  if (state == WA_CLICKACTIVE) clickActivated_ = true;
  if (state != WA_INACTIVE) {
    Invalidate();
    ::SendMessage(owner_, kOwnerActivated, 0, 0);
  }
  Default();
}

// The preview is closed before the engine, so its video and play state are restored first.
void CVideoWindow::OnClose() {
  CloseMultiPicture();
  engine_->Close(0);  // the window stays
}

// The screen saver is blocked only when it is not allowed and a medium is playing or paused.
void CVideoWindow::OnSysCommand(UINT command, LPARAM) {
  if (command == SC_MAXIMIZE) {
    SetFullScreen(0);  // the window never maximises
    return;
  }
  if (command == SC_SCREENSAVE && !screenSaverAllowed_) {
    const int state = EngineState();
    if (state == kStatePlaying || state == kStatePaused) return;
  }
  Default();
}

// Escape leaves full screen and shows the cursor again; other keys return FALSE for normal
// handling.
BOOL CVideoWindow::OnKeyDown(UINT key) {
  if (key != static_cast<UINT>(Qt::Key_Escape)) return FALSE;
  LeaveFullScreen();
  return TRUE;  // swallowed in every case
}

void CVideoWindow::OnMouseWheel(UINT, short delta, POINT) { SeekByWheel(delta); }

// SeekForWheel turns the wheel delta into a direction and a number of seconds.
void CVideoWindow::SeekByWheel(short delta) {
  const varnplayer::WheelSeek seek = varnplayer::SeekForWheel(delta);
  if (seek.backward) {
    engine_->SeekBackward(0, seek.seconds);
  } else {
    engine_->SeekForward(0, seek.seconds);
  }
}

void CVideoWindow::OnDestroy() {
  if (engine_ != nullptr) engine_->SetVideoOwner(nullptr);
}

// In a window, turning keep aspect on fits the window to the video, and turning it off keeps the
// current size. In full screen only the video rect is recomputed.
void CVideoWindow::ToggleKeepAspect() {
  keepAspect_ = !keepAspect_;
  if (!fullScreen_) {
    if (keepAspect_) ResizeToVideo(true);
    return;
  }
  ApplyVideoRect();
}

void CVideoWindow::ToggleTopMost() {
  topMost_ = !topMost_;
  SetTopMost(topMost_);
}

// The mute state is read back after it is set, so the OSD shows the resulting state.
void CVideoWindow::ToggleMute() {
  SetSpeakerMute(!IsSpeakerMuted());
  ShowOsdText(LoadText(IsSpeakerMuted() ? varnplayer::kStringMuted : varnplayer::kStringUnmuted));
}

void CVideoWindow::ShowTimeProgress() {
  int position = 0;
  int length = 0;
  engine_->GetPosition(&position);
  engine_->GetDuration(&length);
  // 64-bit arithmetic keeps position * 100 from overflowing. For example, 1800 of 3600 gives 50,
  // and a length of 0 gives 0. Text longer than 64 bytes is cut by snprintf.
  const int percent = length > 0 ? static_cast<int>(static_cast<long long>(position) * 100 / length) : 0;
  char text[64];
  std::snprintf(text, sizeof text, "%s / %s [已播放 %d%%]", FormatSeconds(static_cast<DWORD>(position)).c_str(),
                FormatSeconds(static_cast<DWORD>(length)).c_str(), percent);
  ShowOsdText(text);
}

// The owner table is checked first, then the drive range, then local commands. The second drive,
// 2101, sends index 1 with kOwnerDriveMessage. Unknown ids return FALSE.
BOOL CVideoWindow::OnCommand(WPARAM wParam, LPARAM) {
  const UINT id = LOWORD(wParam);
  if (const auto found = OwnerCommands().find(id); found != OwnerCommands().end()) {
    ForwardToOwner(found->second);
    return TRUE;
  }
  if (id >= kFirstDriveCommand && id < kFirstDriveCommand + drives_.size()) {
    ::SendMessage(owner_, kOwnerDriveMessage, id - kFirstDriveCommand, 0);
    return TRUE;
  }
  if (id == 3065) {
    ::SendMessage(owner_, WM_CLOSE, 0, 0);
  } else if (IsOneOf(id, {3003, 3004, 3017, 3018, 3025, 3073})) {
    SetFullScreen(0);
  } else if (IsOneOf(id, {3074, 3090, 3091, 3092})) {
    ResizeToVideo(true);
  } else if (IsOneOf(id, {3005, 3087})) {
    ToggleKeepAspect();
  } else if (IsOneOf(id, {3064, 3086})) {
    ToggleTopMost();
  } else if (IsOneOf(id, {3007, 3024, 3081})) {
    ToggleMute();
  } else if (IsOneOf(id, {3062, 3063, 3077})) {
    ShowTimeProgress();
  } else if (id == 3066 || id == 3067) {
    // 3066 passes 1 and 3067 passes 0 to every drive door.
    varnplayer::SetAllCdDoors(id == 3066 ? 1 : 0);
  } else if (id == 3070) {
    engine_->Close(0);
    CloseMultiPicture();
  } else if (id == 3026 || id == 3076) {
    StartMultiPicture();
  } else if (id == 1554) {
    CloseMultiPicture();
  } else {
    return FALSE;
  }
  return TRUE;
}

// Position 0 is the first popup, where the close item follows Close(1). Position 1 gets the shared
// control states, with four items disabled while the preview is shown.
void CVideoWindow::UpdateMenuStates(const HMENU& popup, int position) {
  CMenu menu;
  menu.Attach(popup);
  if (position == 0) {
    menu.EnableMenuItem(3070, engine_->Close(1) == 0);
  } else if (position == 1) {
    UpdateControlStates(menu, kMenuBarItems);
    if (IsMultiPictureVisible())
      for (UINT id : {3078u, 3079u, 3080u, 3076u}) menu.EnableMenuItem(id, false);
  }
  menu.Detach();
}

// Engine calls with a first argument of 1 serve as queries here: an answer of 0 enables the item.
// Each channel item is unchecked and enabled by such a query. The checked one is the current mode
// when it lies between Stereo and RightToBoth and otherwise MixToBoth. A medium that is missing,
// stopped or playing disables different items, and no video turns off the video items in every
// case.
void CVideoWindow::UpdateControlStates(CMenu& menu, const ControlItems& items) {
  const int state = EngineState();
  const bool video = EngineHasVideo();
  menu.EnableMenuItem(items.naturalSize, false);
  menu.EnableMenuItem(items.keepAspect, false);
  menu.CheckMenuItem(items.keepAspect, keepAspect_);
  int channel = kChannelMixToBoth;
  engine_->GetChannelMode(&channel);
  for (int mode = kChannelStereo; mode <= kChannelMixToBoth; ++mode) {
    const UINT item = items.channels[mode - 1];
    menu.CheckMenuItem(item, false);
    menu.EnableMenuItem(item, engine_->SetChannelMode(1, mode) == 0);
  }
  const int ticked = channel >= kChannelStereo && channel <= kChannelRightToBoth ? channel : kChannelMixToBoth;
  menu.CheckMenuItem(items.channels[ticked - 1], true);
  bool fullItem = true;
  bool restoreItem = true;
  bool timeItem = true;
  if (state == kStateNoMedia) {
    fullItem = restoreItem = timeItem = false;
  } else if (state == kStateStopped) {
    timeItem = false;
  } else if (state == kStatePlaying || state == kStatePaused) {
    (fullScreen_ ? fullItem : restoreItem) = false;
    menu.EnableMenuItem(items.naturalSize, true);
    menu.EnableMenuItem(items.keepAspect, true);
  }
  if (!video) {
    fullItem = restoreItem = timeItem = false;
    menu.EnableMenuItem(items.naturalSize, false);
    menu.EnableMenuItem(items.keepAspect, false);
  }
  menu.EnableMenuItem(items.fullScreen, fullItem);
  menu.EnableMenuItem(items.restore, restoreItem);
  menu.EnableMenuItem(items.time, timeItem);
  menu.EnableMenuItem(items.pause, engine_->Pause(1) == 0);
  menu.EnableMenuItem(items.stop, engine_->Close(1) == 0);
  menu.EnableMenuItem(items.play, true);
  menu.EnableMenuItem(items.capture, captureAvailable_);
  menu.EnableMenuItem(items.multiPicture, captureAvailable_);
  menu.CheckMenuItem(items.mute, IsSpeakerMuted());
  menu.CheckMenuItem(items.topMost, topMost_);
}

void CVideoWindow::OnContextMenu(CWnd*, POINT screen) { ShowContextMenu(screen); }

// No menu while the preview is shown. The point argument is unused, and the menu opens at the
// cursor. commands and bitmaps are parallel arrays of equal length. A failed load returns
// silently. popupOpen_ stops the cursor from hiding while the menu is tracked, and drive items go
// before 3035 with the disc image.
void CVideoWindow::ShowContextMenu(POINT) {
  if (IsMultiPictureVisible()) return;
  static const UINT commands[] = {3029, 3026, 3000, 3002, 3001, 3028, 3037, 3035};
  static const int bitmaps[] = {varnplayer::kBitmapMenuCapture, varnplayer::kBitmapMenuMultiPicture,
                                varnplayer::kBitmapMenuPlay,    varnplayer::kBitmapMenuPause,
                                varnplayer::kBitmapMenuStop,    varnplayer::kBitmapMenuOptions,
                                varnplayer::kBitmapMenuFileList, varnplayer::kBitmapMenuOpen};
  const CBitmap band(platform::ui::LoadBitmapResource(varnplayer::kBitmapMenuBand));
  COwnerDrawMenu menu;
  if (!menu.LoadMenu(varnplayer::kMenuPopup, 1, &band, commands, bitmaps, static_cast<int>(std::size(commands))))
    return;
  menu.SetSideBand(1);
  COwnerDrawMenu::SetColor(2, RGB(255, 255, 255));
  COwnerDrawMenu::SetMenuColor(RGB(231, 235, 222));
  COwnerDrawMenu::SetGradientColors(RGB(156, 211, 247), RGB(156, 211, 247));
  for (std::size_t i = 0; i < drives_.size(); ++i) {
    const UINT id = kFirstDriveCommand + static_cast<UINT>(i);
    menu.InsertMenu(3035, MF_STRING, id, "播放光盘 " + drives_[i]);
    COwnerDrawMenu::SetItemImage(id, varnplayer::kBitmapMenuDisc);
  }
  UpdateControlStates(menu, kContextItems);
  popupOpen_ = true;
  SetForegroundWindow();
  const QPoint at = QCursor::pos();
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x(), at.y(), this);
  popupOpen_ = false;
}

LRESULT CVideoWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDBLCLK) {  // a double click posted to the window (the host's full-screen toggle)
    PictureLButtonDblClk();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
