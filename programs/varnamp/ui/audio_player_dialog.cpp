/*
 * The main skinned player window, built on CSkinDialog, which supplies the engine through
 * Engine(). It creates the equalizer and playlist panels and the list wrapper around the
 * playlist's list box. OnInitDialog restores the volume, builds the panels and carries out the
 * command-line request. Play requests from buttons, menus, accelerators, posted messages and item
 * ends all go through PlayCurrentItem, which opens an address through OpenAndPlay or a CD track
 * through PlayCdTrack. A tick timer drives the progress bar, the time display and the scheduled
 * close or shutdown. OnClose and DestroyWindow save state and tear things down in a fixed order.
 */
#include "programs/varnamp/ui/audio_player_dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <filesystem>

#include <QCursor>
#include <QDesktopServices>
#include <QUrl>

#include "platform/base/log.h"
#include "platform/base/process.h"
#include "platform/disc/drive_table.h"
#include "platform/ui/program_resources.h"
#include "platform/ui/repaint_batch.h"
#include "platform/ui/resources.h"
#include "platform/ui/win_app.h"
#include "platform/ui/window_extras.h"
#include "programs/varnamp/core/media_url.h"
#include "programs/varnamp/core/panel_messages.h"
#include "programs/varnamp/core/playback_rules.h"
#include "programs/varnamp/ui/list_box_playlist.h"
#include "programs/varnamp/ui/option_pages.h"
#include "programs/varnamp/ui/resource_ids.h"
#include "programs/varnamp/ui/resources.h"
#include "toolkit/core/hand_over.h"
#include "toolkit/core/menu_item_caption.h"
#include "toolkit/core/path_helpers.h"
#include "toolkit/engine/engine_duration.h"
#include "toolkit/ui/about_dialog.h"
#include "toolkit/ui/owner_draw_menu.h"
#include "toolkit/ui/power_off.h"
#include "toolkit/ui/tray_helpers.h"
#include "toolkit/ui/wave_volume.h"

namespace fs = std::filesystem;

namespace varnamp {
namespace {

// Passed to Pause and Close in place of 0 by UpdateControlStates, whose result then only sets the
// buttons' enabled state.
constexpr int kQuery = 1;
// Size types as OnSize compares them.
constexpr UINT kSizeRestored = 0;
constexpr UINT kSizeMinimized = 1;
// These names are matched against the NAME of the skin's element lines.
const char* const kProgress = "PROGRESS_POS";
const char* const kSound = "SOUND_POS";
const char* const kBalance = "LEFTRIGHT_POS";
const char* const kPlayState = "PLAYSTATUE_INFO";
const char* const kTitle = "SONGTITLE_INFO";
const char* const kPlayTime = "TR_PLAYTIME";
const char* const kTools = "TOOLS_FUNCTION";
const char* const kFilelist = "FILELIST_FUNCTION";
const char* const kEqualizer = "EQUALIZER_FUNCTION";
const char* const kLoop = "LOOPMODE_FUNCTION";
const char* const kShuffle = "SHUFFLE_FUNCTION";

// Menu commands and their accelerator twins.
enum Command : UINT {
  // The menu ids are the ones in the menu table; the accelerator ids are separate commands handled
  // in the same cases.
  kCmdSetup = 32788, kCmdMainWindow = 32789, kCmdEqualizer = 32790, kCmdFilelist = 32791,
  kCmdPrevious = 32816, kCmdStop = 32817, kCmdPlay = 32818, kCmdPause = 32819, kCmdNext = 32820,
  kCmdLoop = 32821, kCmdOrder = 32822, kCmdFiles = 32824, kCmdFolder = 32825, kCmdAbout = 32806,
  kCmdHelp = 57670, kCmdExit = 32787,
  kAccMainWindow = 32792, kAccFilelist = 32793, kAccEqualizer = 32794, kAccPlay = 32797, kAccLoop = 32798,
  kAccOrder = 32799, kAccStop = 32800, kAccPause = 32801, kAccNext = 32802, kAccPrevious = 32803,
  kAccLeft = 32804, kAccRight = 32805,
};

}  // namespace

// The comma expression registers the resources before the template is loaded, since the base class
// needs the template in its constructor.
CAudioPlayerDialog::CAudioPlayerDialog(CAudioSettings settings, CWnd* parent)
    : CSkinDialog((RegisterAudioPlayerResources(), platform::ui::LoadDialogTemplate(kDialogAudioPlayer)), parent,
                  std::move(settings)),
      clock_([] { return std::time(nullptr); }) {
  // With other windows left enabled, the tray icon still takes clicks while this dialog runs.
  SetBlocksOtherWindows(false);  // the tray icon takes clicks while the dialog runs
  // A close asked for while an address opens ends that open (the window closes when the
  // open has ended and the held-back close reaches it).
  engineOpener_.SetCloseRequestHandler([this] {
    // No engine means there is no open to end.
    if (Engine() != nullptr) Engine()->Close(0);
  });
}

CAudioPlayerDialog::~CAudioPlayerDialog() = default;

void CAudioPlayerDialog::ParseCommandLine(const char* text) {
  // A null text means the process's own command line; the flag tells the parser which of the two
  // it reads.
  const bool own = text == nullptr;
  request_ = ParseAudioCommandLine(own ? processCommandLine_ : std::string(text), own, platform::disc::LoadDriveTable);
}

std::string CAudioPlayerDialog::ProgramFile(const std::string& name) const {
  return (settings_.ProgramFolder() / name).string();
}

// --- start -------------------------------------------------------------------------------------

BOOL CAudioPlayerDialog::OnInitDialog() {
  if (!CSkinDialog::OnInitDialog()) return FALSE;
  const std::string caption = AudioPlayerText(kStringAudioCaption);
  // The caption is the tray tip's fallback until a title line is shown.
  savedTitle_ = caption;
  SetWindowText(caption);
  SetIcon(platform::ui::LoadIconResource(kIconAudioPlayer));
  // Set before the tray and timer calls below: UpdateTickTimer does nothing until this is set, and
  // OnSize only updates the tray icon.
  initialised_ = true;
  UpdateTrayIcon(kIconTray);

  // The byte count is clamped to the buffer's 260 bytes so the split never reads past it; a failed
  // query leaves no CD drives, and then no drive menu items appear.
  char drives[260] = {};
  int count = 0, bytes = 0;
  if (Engine()->EnumCdDrives(&count, drives, sizeof drives, &bytes) == kPlayerOk)
    cdDrives_ = SplitCdDriveList(drives, count, std::min<int>(bytes, sizeof drives));
  else
    cdDrives_.clear();

  // This also updates the tick timer, which initialised_ now allows.
  OnMediaChanged();
  UpdateControlStates();
  UpdateTickTimer();
  SetTimeText(kPlayTime, "00:00");
  SetIndicator(kPlayState, 0);
  toolkit::RestoreWaveVolume(WaveStatePath());  // the level the user left at the last run
  // Rounded: a level set from the bar (p x 65535 / 100, cut) shows that p again.
  if (const int level = GetWaveLevel(); level != -1) SetProgressPos(kSound, (level * 100 + 65535 / 2) / 65535);
  // Shifted by 50 to match the +50 applied when the bar is dragged, so a wave balance of 50 shows
  // as bar position 0.
  SetProgressPos(kBalance, GetWaveBalance() - 50);
  // The equalizer is made first because the playlist panel is snapped to it when it is built.
  MakeEqualizerWindow();
  MakePlaylistWindow();
  SetSnapEnabled(settings_.snapWithWnd != 0);
  SetSnapDistance(settings_.snapPixel);

  SetShuffleButton();
  SetLoopButton();
  if (playlist_) playlist_->SetPlayOrder(settings_.randomOrder != 0);
  listener_ = std::make_unique<platform::ui::InstanceListener>(*this, caption);
  // At start the default list is loaded before any path from the command line is added.
  CarryOutStartRequest(true);
  return TRUE;
}

bool CAudioPlayerDialog::PreparePanel(CSkinPanel& panel, const std::string& panelFile, WindowPoint corner,
                                      WindowPoint beside) {
  panel.SetPanelFile(settings_.GetSkinFolder() + panelFile);
  // A panel that cannot be created is dropped by the caller, and every later use checks its
  // pointer.
  if (!panel.CreatePanel()) return false;
  // The stored corner is used unless skins change at random or it was never stored (all zero);
  // otherwise the panel goes beside the main window.
  if (settings_.randChangeSkin != 0 || corner == WindowPoint{}) corner = beside;
  if (panel.Widget() != nullptr) panel.Widget()->move(corner.x, corner.y);
  panel.ShowTooltips(settings_.showTooltip != 0);
  // The percent is scaled with integer steps and then divided by 255.0: 80 gives 204 / 255 = 0.8,
  // while 33 gives 84 / 255 ≈ 0.329.
  if (settings_.alphaBlendOn != 0) panel.SetWindowOpacity(settings_.alphaBlendPercent * 255 / 100 / 255.0);
  panel.AddSnapWindow(this);
  panel.AddSnapWindow(nullptr);  // the desktop
  panel.SetSnapEnabled(settings_.snapWithWnd != 0);
  panel.SetSnapDistance(settings_.snapPixel);
  // When the panels do not follow the main window, the main window snaps to them as well.
  if (settings_.followParentWnd == 0) AddSnapWindow(panel.GetSafeHwnd());
  return true;
}

void CAudioPlayerDialog::MakeEqualizerWindow() {
  RECT main{};
  GetWindowRect(&main);
  auto window = std::make_unique<CEqualizerWindow>(this, settings_.IniPath());
  window->SetEngine(Engine());
  // On failure the new window is destroyed at the end of this scope and equalizer_ stays null.
  if (!PreparePanel(*window, "equalizer.ini", settings_.equalizerPosition, {main.left, main.bottom})) return;
  equalizer_ = std::move(window);
  ShowEqualizerWindow(settings_.equalizerVisible != 0);
}

void CAudioPlayerDialog::MakePlaylistWindow() {
  RECT main{};
  GetWindowRect(&main);
  auto window = std::make_unique<CPlaylistWindow>(this);
  if (!PreparePanel(*window, "filelist.ini", settings_.filelistPosition, {main.right, main.top})) return;
  // The two panels snap to each other.
  if (equalizer_) {
    window->AddSnapWindow(equalizer_.get());
    equalizer_->AddSnapWindow(window.get());
  }
  window->List().SetEngine(Engine());
  // The address of the settings field is passed, so the folder the list uses is the one the
  // settings hold.
  window->List().SetLastFolder(&settings_.initFilePath);
  playlistWindow_ = std::move(window);
  if (!playlist_) {
    CPlaylistWindow* panel = playlistWindow_.get();
    // Made only once; the lambda keeps a raw pointer to the panel, which DestroyWindow keeps valid
    // by resetting playlist_ before the panel goes.
    playlist_ = std::make_unique<CListBoxPlaylist>(
        panel->List(), [panel](bool replace) { return panel->AddFolderDialog(replace); }, settings_.IniPath());
  }
  ShowPlaylistWindow(settings_.filelistVisible != 0);
}

void CAudioPlayerDialog::ShowEqualizerWindow(bool show) {
  // The setting and the skin button follow the request even when the panel could not be created.
  settings_.equalizerVisible = show ? 1 : 0;
  SetButtonState(kEqualizer, settings_.equalizerVisible);
  if (equalizer_) equalizer_->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CAudioPlayerDialog::ShowPlaylistWindow(bool show) {
  settings_.filelistVisible = show ? 1 : 0;
  SetButtonState(kFilelist, settings_.filelistVisible);
  if (playlistWindow_) playlistWindow_->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CAudioPlayerDialog::ArrangePanels() {
  RECT main{};
  GetWindowRect(&main);
  if (equalizer_ && equalizer_->Widget() != nullptr) {
    // The equalizer goes under the main window's bottom-left corner and the playlist beside its
    // top-right corner; the playlist's position is stored even when there is no playlist window.
    equalizer_->Widget()->move(main.left, main.bottom);
    settings_.equalizerPosition = {main.left, main.bottom};
  }
  if (playlistWindow_ && playlistWindow_->Widget() != nullptr) playlistWindow_->Widget()->move(main.right, main.top);
  settings_.filelistPosition = {main.right, main.top};
}

void CAudioPlayerDialog::OnMouseMove(UINT flags, POINT point) {
  // The window rectangle before and after the base handler gives how far a drag moved the window;
  // the panels move by the same amount only while the left button is held and following is on.
  RECT before{}, after{};
  GetWindowRect(&before);
  CSkinDialog::OnMouseMove(flags, point);
  GetWindowRect(&after);
  const int dx = after.left - before.left, dy = after.top - before.top;
  if (settings_.followParentWnd == 0 || (flags & MK_LBUTTON) == 0 || (dx == 0 && dy == 0)) return;
  if (equalizer_) equalizer_->MoveBy(dx, dy);
  if (playlistWindow_) playlistWindow_->MoveBy(dx, dy);
}

void CAudioPlayerDialog::DestroyWindow() {
  // The positions are saved first, while both panels still exist.
  StoreWindowPositions();
  playlist_.reset();
  if (playlistWindow_) playlistWindow_->DestroyWindow();  // its list's worker stops first
  if (equalizer_) equalizer_->DestroyWindow();  // it saves its values; the engine is still there
  CSkinDialog::DestroyWindow();
}

void CAudioPlayerDialog::CarryOutStartRequest(bool atStart) {
  // Without a list, only a CD request can go ahead.
  if (!playlist_ && request_.kind != StartupRequest::AudioCd) return;
  switch (request_.kind) {
    case StartupRequest::None:
      if (atStart) playlist_->LoadDefaultList();
      break;
    case StartupRequest::AddAndPlay:
      playlist_->AddPath(request_.path, true);
      // Posted, so playing starts after the current message, as PlayCurrentItem with restart.
      PostMessage(WM_COMMAND, kPlayCurrentCommand, 0);
      break;
    case StartupRequest::AppendOnly:
      // At start the default list is loaded first, so the added path joins it instead of replacing
      // it.
      if (atStart) playlist_->LoadDefaultList();
      playlist_->AddPath(request_.path, false);
      break;
    case StartupRequest::AudioCd:
      // A drive missing from the CD drive list is ignored.
      if (const int index = FindCdDrive(cdDrives_, request_.drive); index >= 0)
        PostMessage(kPlayDiscMessage, static_cast<WPARAM>(index), 0);
      break;
  }
}

// --- playing -------------------------------------------------------------------------------------

void CAudioPlayerDialog::ShowReportedMessage(const std::string& text) { AfxMessageBox(text, MB_OK); }

bool CAudioPlayerDialog::PlayCurrentItem(bool restart, bool report) {
  if (!playlist_ || playlist_->GetCurrentIndex() < 0) {
    // With no list or no current item this opens the add-files dialog instead.
    OnAudioCommand(kCmdFiles);
    return false;
  }
  const int index = playlist_->GetCurrentIndex();
  const std::optional<AudioPlaylistItem> item = playlist_->CurrentItem();
  // CD track entries skip the address path and always count as handled.
  if (item && IsCdTrackUrl(item->url)) {
    PlayCdTrack(restart);
    return true;
  }
  const std::optional<std::string> address = item ? PlayAddressOf(item->url) : std::nullopt;
  if (!address) {
    // A damaged entry is unplayable: said once, nothing opened.
    MORVANE_LOG(varnamp, Error, "list item %d: no playable address in \"%s\"", index,
                item ? platform::log::WithoutCredentials(item->url).c_str() : "");
    if (report) ShowReportedMessage(AudioPlayerText(kStringBadMediaPath));
    return false;
  }
  IVMPlayer* engine = Engine();
  int state = 0;
  engine->GetState(&state);
  bool played = false;
  // An open was tried only from no media or stopped, or on a restart while playing or paused. A
  // paused item without restart is only resumed with Pause(0): played stays false, nothing is
  // reported, and the call returns false.
  const bool attempted = state == kStateNoMedia || state == kStateStopped ||
                         (restart && (state == kStatePlaying || state == kStatePaused));
  switch (state) {
    case kStateNoMedia:
      // With no media the engine is still closed first, so the open starts from a closed engine.
      engine->Close(0);
      played = OpenAndPlay(*address);
      break;
    case kStateStopped: played = OpenAndPlay(*address); break;
    case kStatePlaying:
    case kStatePaused:
      if (restart) {
        engine->Close(0);
        played = OpenAndPlay(*address);
      } else if (state == kStatePaused) {
        engine->Pause(0);
      }
      break;
    default: break;
  }
  if (!played && attempted) {
    // Nothing is left open: a source that failed to start would report the failure as a
    // playback error later, and that error moves the list on to the next item.
    engine->Close(0);
    // What the user did while a network address was opening is taken before the box: a
    // close among it ends the window, which then gets no report.
    engineOpener_.DeliverDeferredInput();
    // The box is skipped when reporting is off or the window is already closing.
    if (report && !Host().Closing()) ShowReportedMessage(AudioPlayerText(kStringPlayFailed));
  }
  if (played) {
    // played implies an address was found, so item holds a value here.
    ShowTitleLine(FileTitleLine(index, item->title, item->seconds));
    // The spectrum callback is set after each successful play, with this window as its context;
    // OnClose sets it back to null.
    engine->SetSpectrumCallback(0, 20, kSpectrumIntervalMs, 1, 19, 18, &CSkinDialog::SpectrumCallback, static_cast<CSkinDialog*>(this));
    StartSpectrumRows();
    // The equalizer's values are applied again to the newly opened source.
    if (equalizer_) equalizer_->ApplyEqualizer(true);
  }
  return played;
}

bool CAudioPlayerDialog::OpenAndPlay(const std::string& address) {
  IVMPlayer* engine = Engine();
  // Addresses are logged with their credentials removed.
  if (const int opened = engineOpener_.OpenAddress(engine, address); opened != kPlayerOk) {
    MORVANE_LOG(varnamp, Error, "%s: the engine cannot open it (result %d)",
                platform::log::WithoutCredentials(address).c_str(), opened);
    return false;
  }
  if (const int played = engine->Play(0); played != kPlayerOk) {
    MORVANE_LOG(varnamp, Error, "%s: the engine cannot play it (result %d)",
                platform::log::WithoutCredentials(address).c_str(), played);
    return false;
  }
  // Posted, so the random skin loads after this play call returns, and only while the window is
  // shown and not minimised.
  if (settings_.playActionSkin != 0 && !IsIconic() && IsWindowVisible()) PostMessage(WM_COMMAND, kRandomSkinCommand, 0);
  return true;
}

void CAudioPlayerDialog::PlayDisc(int driveIndex) {
  // Drive indexes outside the CD drive list are ignored.
  if (driveIndex < 0 || driveIndex >= static_cast<int>(cdDrives_.size())) return;
  const std::string& drive = cdDrives_[static_cast<std::size_t>(driveIndex)];
  IVMPlayer* engine = Engine();
  int type = 0;
  // A disc type that cannot be read leaves everything as it is.
  if (engine->GetDiscType(drive.c_str(), &type) != kPlayerOk) return;
  switch (type) {
    case kDiscEmpty: ShowReportedMessage("光驱 " + drive + " 里不存在媒体光盘!"); return;
    case kDiscVideoCd:
    case kDiscVideoCdWithSegments:
    case kDiscDvd:
      // Video discs are handed to the video program in the program folder; only when it is missing
      // or fails to start does the message say the disc is not an audio CD.
      if (FileExists(ProgramFile("varnplayer"), false) &&
          platform::StartDetached(ProgramFile("varnplayer"), {"disk:" + drive}) > 0)
        return;
      ShowReportedMessage("光驱 " + drive + " 里不是有效CD音轨光盘!");
      return;
    case kDiscAudioCd: break;
    default: return;
  }
  // An audio CD replaces the list with one entry per track, numbered 1 to count and each with
  // length 0; playing does not start here.
  if (engine->Open(("disk:" + drive).c_str()) != kPlayerOk) return;
  int count = 0, current = 0;
  if (engine->GetChapterInfo(0, &count, &current) != kPlayerOk || count <= 0 || !playlist_) return;
  playlist_->Clear();
  for (int n = 1; n <= count; ++n) playlist_->InsertItem({MakeCdTrackUrl(drive[0], n), CdTrackTitle(n), 0}, -1);
  if (const auto item = playlist_->CurrentItem()) ShowTitleLine(CdTitleLine(playlist_->GetCurrentIndex(), item->title));
}

void CAudioPlayerDialog::PlayCdTrack(bool) {
  const std::optional<AudioPlaylistItem> item = playlist_ ? playlist_->CurrentItem() : std::nullopt;
  if (!item) return;
  // Only a letter of a known drive: a list line cannot choose another device or path.
  const std::optional<CdTrackItem> track = ParseCdTrackUrl(item->url, cdDrives_);
  if (!track) return;
  IVMPlayer* engine = Engine();
  // A letter D becomes "D:\", the same form the drive list and PlayDisc use.
  const std::string drive{track->letter, ':', '\\'};
  if (engine->Open(("disk:" + drive).c_str()) != kPlayerOk) return;
  int count = 0, current = 0;
  // A track number above the disc's track count opens the disc but plays nothing.
  if (engine->GetChapterInfo(0, &count, &current) != kPlayerOk || track->track > count) return;
  engine->PlayChapter(0, 0, track->track);
  ShowTitleLine(CdTitleLine(playlist_->GetCurrentIndex(), item->title));
}

void CAudioPlayerDialog::OnItemEnded() {
  if (!playlist_) {
    Engine()->Close(0);
    return;
  }
  // StepAfterItem decides from the loop and random settings and calls the lambda when it needs the
  // list to move on; any step other than PlayCurrent closes the engine.
  const ItemEndStep step =
      StepAfterItem(settings_.loopMode != 0, settings_.randomOrder != 0, [this] { return playlist_->NextItem(); });
  if (step != ItemEndStep::PlayCurrent) {
    Engine()->Close(0);
    return;
  }
  // Moving on by itself, the list skips an item that does not start as it does one that
  // fails while playing (loop and random order go off, so a list of such items ends),
  // without a message box for each.
  if (!PlayCurrentItem(true, false)) Host().OnPlaybackError();
}

void CAudioPlayerDialog::ResetPlayModes(int) {
  // Each mode is turned off, and its button updated, only when it was on.
  if (settings_.loopMode != 0) {
    settings_.loopMode = 0;
    SetLoopButton();
  }
  if (settings_.randomOrder != 0) {
    settings_.randomOrder = 0;
    SetShuffleButton();
    if (playlist_) playlist_->SetPlayOrder(false);
  }
}

// --- engine state to controls ----------------------------------------------------------------

void CAudioPlayerDialog::EnableButtonBy(const std::string& name, int result) {
  // Any other result leaves the button as it is.
  if (result == kPlayerOk) EnableButton(name, true);
  if (result == kPlayerNotNow || result == kPlayerNotSupported) EnableButton(name, false);
}

void CAudioPlayerDialog::OnMediaChanged() {
  IVMPlayer* engine = Engine();
  if (engine == nullptr) return;
  int answer = 0;
  // The duration is in milliseconds, so /1000 gives seconds for the time text; the answer code
  // sets whether the progress bar can be used.
  const std::int64_t length = toolkit::EngineDuration(engine, &answer);
  if (answer == kPlayerOk) EnableProgress(kProgress, true);
  if (answer == kPlayerNotNow || answer == kPlayerNotSupported) EnableProgress(kProgress, false);
  if (length == 0) SetProgressPos(kProgress, 0);
  SetTimeText(kPlayTime, MinutesSecondsText(length / 1000));
  // Set again on every media change.
  engine->SetPlayMode(kDiscPlayStop);  // a CD track stops at its end; the window moves on
  UpdateTickTimer();
  ClearSpectrumUnlessPlaying();
}

void CAudioPlayerDialog::ClearSpectrumUnlessPlaying() {
  // Without an engine the state stays no media, so the spectrum is cleared.
  int state = kStateNoMedia;
  if (Engine() != nullptr) Engine()->GetState(&state);
  // No more blocks come once the sound stops or pauses: the last bars would stand.
  if (state != kStatePlaying) ClearFrequency(kSpectrumElement);
}

void CAudioPlayerDialog::UpdateTickTimer() {
  if (!initialised_) return;
  int state = kStateNoMedia;
  if (Engine() != nullptr) Engine()->GetState(&state);
  // The timer is wanted while any media is loaded or while the schedule is on; it only changes
  // when that wish changes.
  const bool wanted = state != kStateNoMedia || settings_.scheduleEnabled != 0;
  if (wanted == tickTimerRunning_) return;
  tickTimerRunning_ = wanted;
  if (wanted) {
    StartTickTimer();
    // The schedule's window starts from when the timer starts, not from an older tick.
    lastTick_ = clock_();
  } else {
    KillTimer(kTimerId);
  }
}

void CAudioPlayerDialog::UpdateControlStates() {
  IVMPlayer* engine = Engine();
  if (engine == nullptr) return;
  // Each query's result enables, disables or leaves alone its button.
  EnableButtonBy("PAUSE_FUNCTION", engine->Pause(kQuery));
  EnableButtonBy("STOP_FUNCTION", engine->Close(kQuery));
}

void CAudioPlayerDialog::OnPlayStateChanged(int rateCode) {
  UpdateTickTimer();
  // Normal rate shows indicator frame 1; the paused rate shows frame 2 when the engine is paused
  // and 0 otherwise; other rate codes leave the indicator.
  if (rateCode == kRateNormal) {
    SetIndicator(kPlayState, 1);
  } else if (rateCode == kRatePaused) {
    int state = 0;
    if (Engine() != nullptr) Engine()->GetState(&state);
    SetIndicator(kPlayState, state == kStatePaused ? 2 : 0);
    ClearSpectrumUnlessPlaying();
  }
}

// Returns false when the timer is off or its tick is due more than one row interval away; a tick
// due within that interval runs here.
bool CAudioPlayerDialog::OnSpectrumRowsDue() {
  // While rows come, a tick due before the next one runs on this wake-up instead of its own,
  // and its time display goes out in the row's flush; its timer then starts again from here,
  // so it does not fire while rows keep coming.
  if (!tickTimerRunning_ || tickClock_() + std::chrono::milliseconds(kSpectrumIntervalMs) <= tickDue_) return false;
  {
    // The batch's scope ends before the timer restarts, so the tick's repaints go out together.
    CRepaintBatch batch(*this);
    OnTimer(kTimerId);
  }
  // Checked again because the tick itself may stop the timer.
  if (tickTimerRunning_) StartTickTimer();
  return true;
}

void CAudioPlayerDialog::StartTickTimer() {
  SetTimer(kTimerId, kTimerMs);
  // The due time mirrors the timer's period, which OnSpectrumRowsDue compares against.
  tickDue_ = tickClock_() + std::chrono::milliseconds(kTimerMs);
}

void CAudioPlayerDialog::OnTimer(UINT id) {
  // Timers other than the tick go to the base class.
  if (id != kTimerId) return CSkinDialog::OnTimer(id);
  // Refreshed at each tick, whether the timer fired it or OnSpectrumRowsDue ran it.
  tickDue_ = tickClock_() + std::chrono::milliseconds(kTimerMs);
  IVMPlayer* engine = Engine();
  const std::int64_t length = toolkit::EngineDuration(engine);
  int position = 0;
  const bool read = engine->GetPosition(&position) == kPlayerOk;
  // The time text is rewritten only when SetProgressPos returns true; the position is read again,
  // and a negative one shows as 0, so 65400 ms shows 65 seconds.
  if (SetProgressPos(kProgress, read ? PercentOfLength(position, length) : 0)) {
    if (engine->GetPosition(&position) != kPlayerOk) position = 0;
    SetTimeText(kPlayTime, MinutesSecondsText(std::max(position, 0) / 1000));
  }
  OnScheduleTick();
}

void CAudioPlayerDialog::OnScheduleTick() {
  const std::time_t now = clock_();
  const std::time_t previous = lastTick_;
  // lastTick_ moves on before the schedule is checked, so each span from the previous tick to now
  // is looked at once, even when the schedule is off.
  lastTick_ = now;
  if (settings_.scheduleEnabled == 0) return;
  // The work time is read with atol, so text that is not a number gives 0.
  const std::time_t target = static_cast<std::time_t>(std::atol(settings_.workTime.c_str()));
  if (!ScheduleDue(previous, now, LocalSecondOfDay(target))) return;
  if (settings_.workMode == kWorkModeCloseProgram) {
    // A close is sent at once and skipped while a modal dialog is open; a shutdown is posted and
    // runs after this tick.
    if (!IsDisabledByModal()) SendMessage(WM_CLOSE);  // a modal dialog open: skipped
  } else if (settings_.workMode == kWorkModeShutdown) {
    PostMessage(WM_COMMAND, kShutdownCommand, 0);
  }
}

// --- skin elements ---------------------------------------------------------------------------

void CAudioPlayerDialog::OnSkinFunction(const std::string& name) {
  // Unknown names are ignored.
  IVMPlayer* engine = Engine();
  if (name == "EXIT_FUNCTION") {
    SendMessage(WM_CLOSE);
  } else if (name == "MINIMIZE_FUNCTION") {
    ShowWindow(SW_SHOWMINIMIZED);
  } else if (name == "PLAY_FUNCTION") {
    PlayCurrentItem(false);
  } else if (name == "PAUSE_FUNCTION") {
    engine->Pause(0);
  } else if (name == "STOP_FUNCTION") {
    engine->Close(0);
  } else if (name == "OPENFILE_FUNCTION") {
    // Plays from the start only when the add-files dialog returns nonzero.
    if (playlist_ && playlist_->AddFilesDialog(true) != 0) PlayCurrentItem(true);
  } else if (name == kFilelist) {
    // The skin button has already toggled itself, so state 1 shows the panel and anything else
    // hides it.
    ShowPlaylistWindow(GetButtonState(kFilelist, 0) == 1);
  } else if (name == kEqualizer) {
    ShowEqualizerWindow(GetButtonState(kEqualizer, 0) == 1);
  } else if (name == kTools) {
    // Posted, so the options dialog opens after the click has been handled.
    PostMessage(kOptionsMessage);
  } else if (name == kLoop) {
    ToggleLoopMode(true);
  } else if (name == kShuffle) {
    ToggleRandomOrder(true);
  } else if (name == "PNEXT_FUNCTION") {
    OnAudioCommand(kCmdNext);
  } else if (name == "PLAST_FUNCTION") {
    OnAudioCommand(kCmdPrevious);
  } else if (name == "MAINMENU_FUNCTION") {
    RECT rect{};
    // The menu opens at the button's top-left corner.
    if (GetButtonRect(name, &rect)) ShowMainMenu(rect.left, rect.top);
  }
}

void CAudioPlayerDialog::OnSkinMouseMove(const std::string& name, int x, int y) {
  CSkinDialog::OnSkinMouseMove(name, x, y);
  if (name == kProgress) {
    // Dragging the progress bar only previews the time at that point; the seek happens on release
    // in OnSkinProgress.
    const std::int64_t at = PositionAtPercent(std::clamp(GetProgressPos(kProgress), 0, 100), toolkit::EngineDuration(Engine()));
    SetTimeText(kPlayTime, MinutesSecondsText(at / 1000));
  } else if (name == kSound) {
    // Volume and balance apply live while the bar is dragged.
    SetWaveLevel(GetProgressPos(kSound));
  } else if (name == kBalance) {
    SetWaveBalance(GetProgressPos(kBalance) + 50);
  }
}

void CAudioPlayerDialog::OnSkinProgress(const std::string& name) {
  if (name == kProgress) {
    const std::int64_t at = PositionAtPercent(GetProgressPos(kProgress), toolkit::EngineDuration(Engine()));
    // The seek position is capped at INT32_MAX because SetPosition takes an int.
    Engine()->SetPosition(0, static_cast<int>(std::min<std::int64_t>(at, INT32_MAX)));
  } else if (name == kSound || name == kBalance) {
    // The final bar value is applied through the mouse-move path, and the result is stored in the
    // level file.
    OnSkinMouseMove(name, 0, 0);
    toolkit::StoreWaveVolume(WaveStatePath());
  }
}

// The level file sits beside the settings file.
fs::path CAudioPlayerDialog::WaveStatePath() const { return fs::path(settings_.IniPath()).parent_path() / "wavevolume.ini"; }

void CAudioPlayerDialog::SetLoopButton() {
  // Pressed means no loop.
  SetButtonState(kLoop, settings_.loopMode != 0 ? 0 : 1);
  // Shuffle's button is not inverted, unlike loop's.
  SetButtonTooltip(kLoop, settings_.loopMode != 0 ? "循环播放" : "不循环");
}

void CAudioPlayerDialog::SetShuffleButton() {
  SetButtonState(kShuffle, settings_.randomOrder != 0 ? 1 : 0);
  SetButtonTooltip(kShuffle, settings_.randomOrder != 0 ? "随机播放" : "顺序播放");
}

void CAudioPlayerDialog::ToggleLoopMode(bool fromButton) {
  // From the button, its already toggled state is read: pressed (1) means loop off, so it becomes
  // 0. From a menu or key, the setting itself flips; either way, SetLoopButton brings the button
  // in line.
  settings_.loopMode = fromButton ? (GetButtonState(kLoop, 0) == 1 ? 0 : 1) : (settings_.loopMode != 0 ? 0 : 1);
  SetLoopButton();
}

void CAudioPlayerDialog::ToggleRandomOrder(bool fromButton) {
  // From the button, pressed (1) means random order on.
  settings_.randomOrder = fromButton ? (GetButtonState(kShuffle, 0) == 1 ? 1 : 0) : (settings_.randomOrder != 0 ? 0 : 1);
  SetShuffleButton();
  if (playlist_) playlist_->SetPlayOrder(settings_.randomOrder != 0);
}

// --- commands -----------------------------------------------------------------------------------

BOOL CAudioPlayerDialog::OnAudioCommand(UINT id) {
  // Returns TRUE when the id is handled; FALSE lets WindowProc pass the command on to the base
  // class.
  IVMPlayer* engine = Engine();
  switch (id) {
    case kCmdMainWindow:
    case kAccMainWindow: ShowMainWindowToggle(); return TRUE;
    case kCmdEqualizer:
    // Toggles from the panel's real visibility when it exists, else from the setting.
    case kAccEqualizer: ShowEqualizerWindow(!(equalizer_ ? equalizer_->IsWindowVisible() : settings_.equalizerVisible != 0)); return TRUE;
    // The panel reports its own close so the setting and the button follow.
    case kCommandEqualizerClosed: ShowEqualizerWindow(false); return TRUE;
    case kCmdFilelist:
    case kAccFilelist:
      ShowPlaylistWindow(!(playlistWindow_ ? playlistWindow_->IsWindowVisible() : settings_.filelistVisible != 0));
      return TRUE;
    case kCommandPlaylistClosed: ShowPlaylistWindow(false); return TRUE;
    case kCmdSetup: ShowOptionsDialog(); return TRUE;
    case kCmdFiles:
      if (playlist_ && playlist_->AddFilesDialog(true) != 0) PlayCurrentItem(true);
      return TRUE;
    case kCmdFolder:
      if (playlist_ && playlist_->AddFolderDialog(true) != 0) PlayCurrentItem(true);
      return TRUE;
    case kCmdPrevious:
    case kAccPrevious:
      // A result of -1 means the list did not move, and then nothing is played.
      if (playlist_ && playlist_->PreviousItem() != -1) PlayCurrentItem(true);
      return TRUE;
    case kCmdNext:
    case kAccNext:
      if (playlist_ && playlist_->NextItem() != -1) PlayCurrentItem(true);
      return TRUE;
    case kCmdStop:
    case kAccStop: engine->Close(0); return TRUE;
    case kCmdPlay:
    case kAccPlay: PlayCurrentItem(false); return TRUE;
    case kCmdPause:
    case kAccPause: engine->Pause(0); return TRUE;
    case kCmdLoop:
    case kAccLoop: ToggleLoopMode(false); return TRUE;
    case kCmdOrder:
    case kAccOrder: ToggleRandomOrder(false); return TRUE;
    case kCmdAbout: ShowAbout(); return TRUE;
    case kCmdHelp:
      if (!IsDisabledByModal()) ShowHelp();
      return TRUE;
    case kCmdExit: SendMessage(WM_CLOSE); return TRUE;
    case kAccLeft:
    // The left and right accelerators are taken with no action.
    case kAccRight: return TRUE;
    case kPlayCurrentCommand: PlayCurrentItem(true); return TRUE;
    case kShutdownCommand: PowerOff(); return TRUE;
    case kRandomSkinCommand: ChangeSkin(false); return TRUE;
    // Reloads the skin while keeping the current one, where kRandomSkinCommand picks a new one.
    case 1225: ChangeSkin(true); return TRUE;
    case 1226: settings_.LoadSkinFlags(); return TRUE;
    case 1228:
      settings_.LoadScheduleSettings();
      UpdateTickTimer();
      return TRUE;
    case 1224:
    case 1229:
      // The general settings are reloaded and then applied to this window and to both panels,
      // followed by the tray icon.
      settings_.LoadGeneralSettings();
      platform::ui::SetToolTipsEnabled(*this, settings_.showTooltip != 0);
      SetSnapEnabled(settings_.snapWithWnd != 0);
      SetSnapDistance(settings_.snapPixel);
      if (equalizer_) {
        equalizer_->SetSnapEnabled(settings_.snapWithWnd != 0);
        equalizer_->SetSnapDistance(settings_.snapPixel);
        equalizer_->ShowTooltips(settings_.showTooltip != 0);
      }
      if (playlistWindow_) {
        playlistWindow_->SetSnapEnabled(settings_.snapWithWnd != 0);
        playlistWindow_->SetSnapDistance(settings_.snapPixel);
        playlistWindow_->ShowTooltips(settings_.showTooltip != 0);
      }
      UpdateTrayIcon(kIconTray);
      return TRUE;
    default: break;
  }
  // Drive commands are consecutive from kFirstDriveCommand: the first id plays drive 0, the next
  // drive 1. The first test keeps the unsigned subtraction from wrapping.
  if (id >= kFirstDriveCommand && id - kFirstDriveCommand < cdDrives_.size()) {
    PlayDisc(static_cast<int>(id - kFirstDriveCommand));
    return TRUE;
  }
  return FALSE;
}

void CAudioPlayerDialog::ShowMainWindowToggle() {
  // A hidden or minimised window is restored and brought forward; a shown one is minimised, then
  // hidden when it minimises to the tray.
  if (IsIconic() || !IsWindowVisible()) {
    ShowWindow(SW_SHOWNORMAL);
    BringWindowToTop();
    SetForegroundWindow();
  } else {
    ShowWindow(SW_MINIMIZE);
    if (settings_.miniToTray != 0) ShowWindow(SW_HIDE);
  }
}

void CAudioPlayerDialog::ShowMainMenu(int x, int y) {
  if (IsDisabledByModal()) return;
  // The two arrays pair a command with its picture by position and must stay the same length; the
  // count is taken from commands.
  static const UINT commands[] = {kCmdFiles, kCmdStop, kCmdPause, kCmdPlay, kCmdSetup, kCmdExit, kCmdFolder};
  static const int bitmaps[] = {kBitmapMenuFiles, kBitmapMenuStop,    kBitmapMenuPause, kBitmapMenuPlay,
                                kBitmapMenuOptions, kBitmapMenuExit, kBitmapMenuFolder};
  COwnerDrawMenu menu;
  if (!menu.LoadMenu(kMenuAudio, kSubMenuMain, nullptr, commands, bitmaps, static_cast<int>(std::size(commands))))
    return;
  // These colours are set on the class, so they apply to every owner-drawn menu.
  COwnerDrawMenu::SetColor(2, RGB(255, 255, 255));
  COwnerDrawMenu::SetMenuColor(RGB(231, 235, 222));
  COwnerDrawMenu::SetGradientColors(RGB(156, 211, 247), RGB(156, 211, 247));
  menu.CheckMenuItem(kCmdMainWindow, !IsIconic() && IsWindowVisible());
  menu.CheckMenuItem(kCmdEqualizer, equalizer_ ? equalizer_->IsWindowVisible() : settings_.equalizerVisible != 0);
  menu.CheckMenuItem(kCmdFilelist, playlistWindow_ ? playlistWindow_->IsWindowVisible() : settings_.filelistVisible != 0);
  menu.CheckMenuItem(kCmdLoop, settings_.loopMode != 0);
  // The order item is checked when random order is off.
  menu.CheckMenuItem(kCmdOrder, settings_.randomOrder == 0);
  for (std::size_t i = 0; i < cdDrives_.size(); ++i) {
    const UINT id = kFirstDriveCommand + static_cast<UINT>(i);
    // Each drive's item goes before the Files item with the CD picture, using the ids
    // OnAudioCommand maps back to drives.
    menu.InsertMenu(kCmdFiles, MF_STRING, id, "Audio CD " + cdDrives_[i]);
    COwnerDrawMenu::SetItemImage(id, kBitmapMenuCd);
  }
  menu.ConvertToOwnerDraw();
  // Under Windows a popup menu closes on an outside click only when its owner is the foreground
  // window.
  SetForegroundWindow();
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, x, y, this);  // the choice comes back as WM_COMMAND
}

void CAudioPlayerDialog::ShowOptionsDialog() {
  // A hidden window is shown for the dialog's time and minimised (and hidden in tray mode) again
  // afterwards.
  const bool wasHidden = !IsWindowVisible();
  if (wasHidden) {
    ShowWindow(SW_SHOWNORMAL);
    BringWindowToTop();
    SetForegroundWindow();
  }
  SetButtonState(kTools, 1);
  // The window stays on top according to the setup setting while the options run, then returns to
  // the main setting.
  SetTopMost(settings_.setupTopMost != 0);
  int shown = lastOptionsPage_;
  // The page shown last is remembered only when the dialog ends with OK.
  if (RunOptionsDialog(lastOptionsPage_, &shown) == IDOK) lastOptionsPage_ = shown;
  SetTopMost(settings_.mainTopMost != 0);
  SetButtonState(kTools, 0);
  if (wasHidden) {
    ShowWindow(SW_MINIMIZE);
    if (settings_.miniToTray != 0) ShowWindow(SW_HIDE);
  }
}

int CAudioPlayerDialog::RunOptionsDialog(int firstPage, int* shownPage) {
  int page = firstPage;
  const int result = ShowAudioOptionsDialog(*this, settings_, page);
  if (shownPage != nullptr) *shownPage = page;
  return result;
}

void CAudioPlayerDialog::ShowAbout() {
  CAboutDialog about(MenuItemCaption(AudioPlayerText(kStringAboutItem)), kBitmapAbout, this);
  about.DoModal();
}

void CAudioPlayerDialog::ShowHelp() {
  const fs::path page = settings_.ProgramFolder() / "help" / "varnplayer.html";
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
}

void CAudioPlayerDialog::PowerOff() { ShutdownWindows(); }

// --- tray ---------------------------------------------------------------------------------------

void CAudioPlayerDialog::UpdateTrayIcon(int iconId) {
  // The icon exists only in tray mode; -1 or tray mode off removes it. When adding fails, the icon
  // already exists and is modified instead.
  if (iconId != -1 && settings_.miniToTray != 0) {
    const QIcon icon = platform::ui::LoadIconResource(iconId);
    // The tip is the title line, or savedTitle_ when the element gives no text.
    const std::string tip = GetScrollText(kTitle, savedTitle_);
    if (!AddTrayIcon(GetSafeHwnd(), kTrayIconId, icon, tip.c_str(), kTrayMessage))
      ModifyTrayIcon(GetSafeHwnd(), kTrayIconId, icon, tip.c_str());
  } else {
    DeleteTrayIcon(GetSafeHwnd(), kTrayIconId);
  }
}

void CAudioPlayerDialog::ShowTitleLine(const std::string& text) {
  SetScrollText(kTitle, text);
  // The tip is the title line. The original system refreshed it at every tray callback,
  // which hovering over the icon sent; here the icon reports no hovering, so the tip
  // follows the title itself.
  if (initialised_ && settings_.miniToTray != 0) UpdateTrayIcon(kIconTray);
}

void CAudioPlayerDialog::OnSize(UINT type, int cx, int cy) {
  // Outside tray mode the base class handles sizing alone.
  if (settings_.miniToTray == 0) return CSkinDialog::OnSize(type, cx, cy);
  // Before initialisation only the tray icon is set, and the base class is not called.
  if (!initialised_) {
    UpdateTrayIcon(kIconTray);
    return;
  }
  // Minimising hides the window so only the tray icon remains; the base class is skipped.
  if (type == kSizeMinimized) {
    ShowWindow(SW_HIDE);
    UpdateTrayIcon(kIconTray);
    return;
  }
  // Restoring shows it again before the base class lays it out.
  if (type == kSizeRestored) {
    ShowWindow(SW_SHOW);
    UpdateTrayIcon(kIconTray);
  }
  CSkinDialog::OnSize(type, cx, cy);
}

// --- skin changes -------------------------------------------------------------------------------

void CAudioPlayerDialog::ChangeSkin(bool keepCurrent) {
  // The element states are captured first and restored only when the new skin loads; on failure
  // the captured values stay for the next attempt.
  OnBeforeSkinLoad();
  settings_.LoadSkinSettings(nullptr, keepCurrent ? 1 : 0);
  if (LoadSkin(settings_.GetSkinFolder() + "skin.ini")) OnAfterSkinLoad();
}

void CAudioPlayerDialog::OnBeforeSkinLoad() {
  // Each previous saved value is passed as the fallback, for a skin that lacks the element.
  savedTools_ = GetButtonState(kTools, savedTools_);
  savedFilelist_ = GetButtonState(kFilelist, savedFilelist_);
  savedEqualizer_ = GetButtonState(kEqualizer, savedEqualizer_);
  savedLoop_ = GetButtonState(kLoop, savedLoop_);
  savedShuffle_ = GetButtonState(kShuffle, savedShuffle_);
  savedTitle_ = GetScrollText(kTitle, savedTitle_);
  savedVolume_ = GetProgressPos(kSound);
  savedBalance_ = GetProgressPos(kBalance);
}

void CAudioPlayerDialog::OnAfterSkinLoad() {
  if (equalizer_) equalizer_->LoadPanelSkin(settings_.GetSkinFolder() + "equalizer.ini");
  if (playlistWindow_) playlistWindow_->LoadPanelSkin(settings_.GetSkinFolder() + "filelist.ini");
  SetButtonState(kTools, savedTools_);
  SetButtonState(kFilelist, savedFilelist_);
  SetButtonState(kEqualizer, savedEqualizer_);
  SetButtonState(kLoop, savedLoop_);
  SetButtonState(kShuffle, savedShuffle_);
  // The tooltips come from the settings rather than from the saved states.
  SetButtonTooltip(kLoop, settings_.loopMode != 0 ? "循环播放" : "不循环");
  SetButtonTooltip(kShuffle, settings_.randomOrder != 0 ? "随机播放" : "顺序播放");
  ShowTitleLine(savedTitle_);
  SetProgressPos(kSound, savedVolume_);
  SetProgressPos(kBalance, savedBalance_);
  // With pixel snapping on, the panels go back to their places beside the new main window.
  if (settings_.snapWithPixel != 0) ArrangePanels();
}

void CAudioPlayerDialog::StoreWindowPositions() {
  RECT rect{};
  // Each panel's screen top-left is stored for the next run; a panel without a widget keeps its
  // old value.
  if (equalizer_ && equalizer_->Widget() != nullptr) {
    equalizer_->GetWindowRect(&rect);
    settings_.equalizerPosition = {rect.left, rect.top};
  }
  if (playlistWindow_ && playlistWindow_->Widget() != nullptr) {
    playlistWindow_->GetWindowRect(&rect);
    settings_.filelistPosition = {rect.left, rect.top};
  }
}

// --- messages -----------------------------------------------------------------------------------

void CAudioPlayerDialog::OnContextMenu(CWnd*, POINT screen) { ShowMainMenu(screen.x, screen.y); }

void CAudioPlayerDialog::OnSysCommand(UINT command, LPARAM lParam) {
  // The system commands 16 to 31 open the about box; all others go to the base class.
  if (command >= 16 && command <= 31) {
    ShowAbout();
    return;
  }
  CSkinDialog::OnSysCommand(command, lParam);
}

bool CAudioPlayerDialog::OnDialogKey(int, QWidget*) { return true; }  // Escape and Enter never end it

void CAudioPlayerDialog::OnClose() {
  // Saving comes first; the spectrum rows stop before the engine's callback is cleared, and the
  // instance listener goes before the base class closes the window.
  StoreWindowPositions();
  if (playlist_) playlist_->SaveDefaultList();
  UpdateTrayIcon(-1);
  toolkit::StoreWaveVolume(WaveStatePath());
  StopSpectrumRows();
  if (Engine() != nullptr) Engine()->SetSpectrumCallback(0, 20, 50, 1, 19, 18, nullptr, nullptr);
  listener_.reset();
  CSkinDialog::OnClose();
}

LRESULT CAudioPlayerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA: {
      // Text handed over by another start; the request is carried out without loading the default
      // list again.
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (data == nullptr) return TRUE;
      // Read within the block's size: a missing NUL ends the text at the block's end.
      const std::string text = HandOverTextOf(data->lpData, data->cbData);
      ParseCommandLine(text.c_str());
      CarryOutStartRequest(false);
      return TRUE;
    }
    case WM_COMMAND:
      // A high word of 0 comes from a menu and 1 from an accelerator; unhandled ids fall through
      // to the base class.
      if (HIWORD(wParam) == 0 || HIWORD(wParam) == 1) {
        if (OnAudioCommand(LOWORD(wParam))) return 0;
      }
      break;
    case WM_ENDSESSION:
      // A nonzero wParam means the session really ends.
      if (wParam != 0) {  // the session ends: the list and the level are kept
        if (playlist_) playlist_->SaveDefaultList();
        toolkit::StoreWaveVolume(WaveStatePath());
      }
      break;
    case kListPlayMessage: PlayCurrentItem(true); return 0;
    case kPlayDiscMessage: PlayDisc(static_cast<int>(wParam)); return 0;
    case kOptionsMessage: ShowOptionsDialog(); return 0;
    case kPanelMenuMessage:
      // Screen points left of or above the primary screen are negative: sign-extended.
      {
        const POINT at = UnpackScreenPoint(lParam);
        ShowMainMenu(at.x, at.y);
      }
      return 0;
    case kTrayMessage:
      // A left click toggles the window, hiding it once minimised; a right click opens the main
      // menu at the cursor; the tip is refreshed after either.
      if (wParam == kTrayIconId) {
        if (lParam == WM_LBUTTONDOWN) {
          if (IsIconic() || !IsWindowVisible()) {
            ShowWindow(SW_SHOWNORMAL);
            BringWindowToTop();
            SetForegroundWindow();
          } else {
            ShowWindow(SW_MINIMIZE);
            ShowWindow(SW_HIDE);
          }
        } else if (lParam == WM_RBUTTONDOWN) {
          const QPoint at = QCursor::pos();
          ShowMainMenu(at.x(), at.y());
        }
        UpdateTrayIcon(kIconTray);
      }
      return 0;
    default: break;
  }
  return CSkinDialog::WindowProc(message, wParam, lParam);
}

}  // namespace varnamp
