/*
 * Drives the player's skinned main window from the playback engine and back. Skin elements, keys,
 * the timer and posted commands call the engine through element names; OnMediaChanged,
 * UpdateControlStates and OnPlayStateChanged then read the engine's answers and set the named
 * buttons, bars, knob, indicators and time texts. Many engine calls take kQuery as the first
 * argument only to learn whether an action is allowed, and EnableButtonBy turns that answer into a
 * button state. The tick timer runs while media is present and keeps the position bar, resume
 * position, mute display and screen-saver block current. Menu, drop and sheet work goes to
 * CPlayerCommands, and settings changes arrive as WM_COMMAND ids handled by ReloadSettings.
 */
#include "programs/varnplayer/ui/video_player_dialog.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include <QDesktopServices>
#include <QUrl>

#include "platform/ui/file_dialog.h"
#include "platform/ui/string_table.h"
#include "programs/varnplayer/core/command_line.h"
#include "programs/varnplayer/core/opened_files.h"
#include "programs/varnplayer/core/wave_volume.h"
#include "programs/varnplayer/ui/multi_picture_dialog.h"
#include "programs/varnplayer/ui/option_pages.h"
#include "programs/varnplayer/ui/play_source_sheet.h"
#include "programs/varnplayer/ui/resource_ids.h"
#include "programs/varnplayer/ui/resources.h"
#include "toolkit/core/time_text.h"
#include "toolkit/engine/engine_duration.h"
#include "toolkit/ui/error_dialog.h"
#include "toolkit/ui/system_helpers.h"

namespace {
// Passed as an engine call's first argument where only the call's answer (allowed, not now, not
// supported) is wanted, to set a control's state.
constexpr int kQuery = 1;
// Names of skin elements used by several handlers; a skin without an element of one of these names
// ignores the calls for it.
const char* const kPlayTime = "TR_PLAYTIME";
const char* const kChapter = "TR_CURCHAPTER";
const char* const kTitle = "TR_CURTITLE";
const char* const kPosition = "PROGRESS_POS";
const char* const kVolume = "PROGRESS_VOLUME";
const char* const kSpeed = "RS_SPEED";

std::string TwoDigits(int value) {
  char text[16];
  // Prints at least two digits, zero-padded: 7 gives "07", 12 gives "12" and 123 stays "123".
  std::snprintf(text, sizeof text, "%2.2d", value);
  return text;
}

// value x length / 100 and position x 100 / length in 64 bits: films past 11.9 hours stay right.
int PercentOf(std::int64_t position, std::int64_t length) {
  // A zero or negative length gives 0, and the result is clamped, so a position past the length
  // gives 100; 5,400 of 7,200 gives 75.
  if (length <= 0) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(position * 100 / length, 0, 100));
}
// The inverse of PercentOf: 75 percent of 7,200 gives 5,400.
int PositionAt(int percent, std::int64_t length) { return static_cast<int>(std::int64_t{percent} * length / 100); }
}  // namespace

DialogTemplate VideoPlayerDialogTemplate() {
  // Runs from the member-initializer list, before the base constructors, so the resource tables
  // exist when the main dialog's template is loaded.
  varnplayer::RegisterVarnPlayerResources();
  return platform::ui::LoadDialogTemplate(varnplayer::kDialogMain);
}

CVideoPlayerDialog::CVideoPlayerDialog(CWnd* parent, varnplayer::CVideoSettings settings)
    : CSkinDialog(VideoPlayerDialogTemplate(), parent, std::move(settings)) {
  SetBlocksOtherWindows(false);  // the video window beside it takes clicks while it runs
}

CVideoPlayerDialog::~CVideoPlayerDialog() = default;

void CVideoPlayerDialog::ParseCommandLine(const char* text) {
  // -1 means there is no startup source, and 0 means startupSource_ holds one to open. A null text
  // makes ChooseStartupSource read the process's own command line; text handed over by another
  // instance is passed with own set to false.
  startupFlag_ = -1;
  const bool own = text == nullptr;
  if (const auto source = ChooseStartupSource(own ? processCommandLine_ : std::string(text), own)) {
    startupSource_ = *source;
    startupFlag_ = 0;
  }
}

void CVideoPlayerDialog::ShowOsd(int stringId) {
  VideoWindow().ShowOsdText(platform::ui::LoadStringText(stringId).value_or(""));
}

void CVideoPlayerDialog::EnableButtonBy(const std::string& name, int result) {
  // Results other than these three leave the button as it is.
  if (result == kPlayerOk) EnableButton(name, true);
  if (result == kPlayerNotNow || result == kPlayerNotSupported) EnableButton(name, false);
}

BOOL CVideoPlayerDialog::OnInitDialog() {
  // The base init loads the skin first, so the named elements set below exist.
  CSkinDialog::OnInitDialog();
  SetContextMenuId(kContextMenu);
  SetWindowText(platform::ui::LoadStringText(varnplayer::kStringCaption).value_or("MorvaneLumora III"));
  lastOptionsPage_ = 0;
  OnMediaChanged();
  UpdateControlStates();
  // Position 4 is the one OnPlayStateChanged uses for kRatePaused, since knob positions are rate
  // codes minus one.
  SetKnobDefault(kSpeed, 4, true);
  Host().loopMode = varnplayer::kLoopNone;
  SetIndicator("PLAYLOOP_INFO", 0);
  SetIndicator("RESSTATUE_INFO", 0);
  // Frame 13 is the frame shown when nothing is playing or paused (see OnPlayStateChanged).
  SetIndicator("PLAYSTATUE_INFO", 13);
  SetIndicator("PLAYSPEED_INFO", 4);
  SetIndicator("MUTESTATE_INFO", 1);
  SetIndicator("LRSND_INFO", 0);
  VideoWindow().SetScreenSaverAllowed(settings_.allowScreenSaver != 0);
  inhibitor_ = std::make_unique<platform::ui::ScreenSaverInhibitor>("VarnPlayer");
  UpdateTickTimer();
  // The wave volume runs 0..65535, and -1 means it could not be read; it is scaled to the bar's
  // 0..100, so 32768 gives 50.
  if (const int volume = varnplayer::GetWaveVolume(); volume != -1) SetProgressPos(kVolume, volume * 100 / 65535);
  SetTimeText(kPlayTime, "00:00:00");
  SetTimeText(kChapter, "00");
  SetTimeText(kTitle, "00");
  int bytes = 0;
  // On failure the drive count is zeroed, so the context menu lists no drives.
  if (Engine()->EnumCdDrives(&cdDriveCount_, cdDrives_, sizeof cdDrives_, &bytes) != kPlayerOk) {
    cdDriveCount_ = 0;
    settings_.defaultCd = cdDrives_;
  } else {
    bool known = false;
    // Looks for the saved default drive among the 4-byte slots, ignoring case, so "d:" matches
    // "D:". When it is not found and a drive exists, the first drive becomes the default.
    for (int k = 0; k < cdDriveCount_ && k * 4 < static_cast<int>(sizeof cdDrives_); ++k) {
      const std::string drive(cdDrives_ + k * 4);
      known = known || std::equal(drive.begin(), drive.end(), settings_.defaultCd.begin(), settings_.defaultCd.end(),
                                  [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    }
    if (!known && cdDriveCount_ > 0) settings_.defaultCd = cdDrives_;
  }
  EnableButton("KINESCOPE_FUN", false);
  // Made after the caption is set, since the listener is given the window text; a signal from
  // another instance brings this player, or its full-screen video, to the front.
  listener_ = std::make_unique<platform::ui::InstanceListener>(*this, GetWindowText(), [this] { BringPlayerToFront(); });
  // Comes before the posts below, because the resume command is routed through OnPlayerCommand,
  // which needs commands_.
  MakeCommands();
  if (startupFlag_ == 0) {
    // Posted rather than done here, so the open runs after initialisation has returned; a startup
    // source takes priority over resuming.
    PostMessage(WM_COMMAND, kOpenStartupSource, 0);
  } else if (settings_.endedNormally == 0 && settings_.recordBreakPos != 0) {
    PostMessage(WM_COMMAND, kResumeCommand, 0);  // the last run did not end in order
  }
  return TRUE;
}

// --- skin functions ---------------------------------------------------------------------------

void CVideoPlayerDialog::OnSkinFunction(const std::string& name) {
  IVMPlayer* engine = Engine();
  // Each name is a skin button's name; a name not listed does nothing.
  if (name == "EXIT_FUNCTION") {
    SendMessage(WM_CLOSE);
  } else if (name == "MINIMIZE_FUNCTION") {
    ShowWindow(SW_SHOWMINIMIZED);
  } else if (name == "PLAY_FUNCTION") {
    PlayCurrentItem(0, 0);
  } else if (name == "PAUSE_FUNCTION") {
    engine->Pause(0);
  } else if (name == "STOP_FUNCTION") {
    engine->Close(0);
  } else if (name == "STEPPLAY_FUNCTION") {
    engine->StepFrame(0);
  } else if (name == "LAST_FUNCTION") {
    engine->SeekBackward(0, settings_.seekGotoSec);
  } else if (name == "NEXT_FUNCTION") {
    engine->SeekForward(0, settings_.seekGotoSec);
  } else if (name == "PLAST_FUNCTION") {
    PlayPrevious();
  } else if (name == "PNEXT_FUNCTION") {
    PlayNext();
  } else if (name == "LEFTSND_FUNCTION") {
    SelectChannel(0);
  } else if (name == "RIGHTSND_FUNCTION") {
    SelectChannel(1);
  } else if (name == "CAPTURE_FUNCTION") {
    CaptureFrame();
  } else if (name == "EJECT_FUNCTION") {
    ToggleDiscDoor();
  } else if (name == "HELP_FUNCTION") {
    ShowHelp();
  } else if (name == "FILELIST_FUNCTION") {
    ShowPlaySourceSheet(0);
  } else if (name == "TOOLS_FUNCTION") {
    PostMessage(kShowOptionsMessage, 0, 0);
  } else if (name == "OPENFILE_FUNCTION") {
    OpenMediaFiles();
  } else if (name == "FULLSCREEN_FUNCTION") {
    ToggleVideoFullScreen();
  } else if (name == "LOOP_FUNCTION") {
    int& loop = Host().loopMode;
    // Cycles 0, 1, 2 and back to 0. The same number is the indicator's frame, and the on-screen
    // text reads item loop for 1, all for 2 and off for 0.
    loop = (loop + 1) % 3;
    SetIndicator("PLAYLOOP_INFO", loop);
    ShowOsd(loop == 1 ? varnplayer::kStringLoopItem : loop == 2 ? varnplayer::kStringLoopAll : varnplayer::kStringLoopOff);
    ApplyLoopMode();
  } else if (name == "MUTESND_FUNCTION") {
    // The click has already toggled the button, so 1 here means it has just been pressed: the
    // indicator goes to frame 0, the muted text shows and the speaker is muted.
    const int state = GetButtonState(name, 0);
    SetIndicator("MUTESTATE_INFO", state == 1 ? 0 : 1);
    ShowOsd(state == 1 ? varnplayer::kStringMuted : varnplayer::kStringUnmuted);
    SetSpeakerMute(state == 1);
  } else if (name == "ADDSND_FUNCTION") {
    ChangeVolume(5);
  } else if (name == "SUBSND_FUNCTION") {
    ChangeVolume(-5);
  } else if (name == "MULTIPLAY_FUN") {
    VideoWindow().SendMessage(WM_COMMAND, 3076, 0);
  } else if (name == "NOTEVIEW_FUNCTION") {
    ShowBookmarkMenu();
  } else if (name == "EXTPANLE_FUNCTION") {
    RECT rect{};
    // The menu opens at the button's top-left in screen coordinates; with no such button the
    // rectangle stays zero.
    GetButtonRect(name, &rect);
    ShowItemMenu(POINT{rect.left, rect.top});
  } else if (name == "KINESCOPE_FUN") {
    LaunchConverter();
  }
}

void CVideoPlayerDialog::ChangeVolume(int step) {
  // The bar's position is the volume in percent: at 98, +5 gives 103, which is held at 100 with
  // the maximum text, while 95 + 5 reaches 100 and shows the volume-up text.
  int volume = GetProgressPos(kVolume) + step;
  if (volume > 100) {
    volume = 100;
    ShowOsd(varnplayer::kStringVolumeMax);
  } else if (volume < 0) {
    volume = 0;
    ShowOsd(varnplayer::kStringVolumeMin);
  } else {
    ShowOsd(step > 0 ? varnplayer::kStringVolumeUp : varnplayer::kStringVolumeDown);
  }
  SetProgressPos(kVolume, volume);
  varnplayer::SetWaveVolume(static_cast<unsigned>(volume));
}

void CVideoPlayerDialog::SelectChannel(int side) {
  // The two channel buttons exclude each other: choosing one releases the other if it was down.
  if (side == 0 && GetButtonState("RIGHTSND_FUNCTION", 0) == 1) SetButtonState("RIGHTSND_FUNCTION", 0);
  if (side == 1 && GetButtonState("LEFTSND_FUNCTION", 0) == 1) SetButtonState("LEFTSND_FUNCTION", 0);
  const bool left = GetButtonState("LEFTSND_FUNCTION", 0) == 1;
  const bool right = GetButtonState("RIGHTSND_FUNCTION", 0) == 1;
  SetIndicator("LRSND_INFO", 0);
  // When both buttons or neither are down, the host's current channelMode is sent unchanged. Only
  // left down gives indicator 2 and mode 3; only right down gives indicator 1 and mode 2, the
  // pairing OnAfterSkinLoad also uses.
  int mode = Host().channelMode;
  if (left && !right) {
    ShowOsd(varnplayer::kStringRightChannel);
    SetIndicator("LRSND_INFO", 2);
    mode = 3;
  } else if (right && !left) {
    ShowOsd(varnplayer::kStringLeftChannel);
    SetIndicator("LRSND_INFO", 1);
    mode = 2;
  } else {
    ShowOsd(varnplayer::kStringStereo);
  }
  Engine()->SetChannelMode(0, mode);
}

void CVideoPlayerDialog::OnSkinProgress(const std::string& name) {
  // The volume bar sets the system volume, and the position bar seeks to that percent of the
  // duration.
  if (name == kVolume) {
    varnplayer::SetWaveVolume(static_cast<unsigned>(std::clamp(GetProgressPos(kVolume), 0, 100)));
  } else if (name == kPosition) {
    Engine()->SetPosition(0, PositionAt(std::clamp(GetProgressPos(kPosition), 0, 100), toolkit::EngineDuration(Engine())));
  }
}

void CVideoPlayerDialog::OnSkinKnob(const std::string& name) {
  // Knob positions 0..11 become rate codes 1..12, so position 6 asks for rate 7.
  if (name == kSpeed) Engine()->SetRate(0, GetKnobPos(kSpeed) + 1);
}

void CVideoPlayerDialog::OnSkinMouseMove(const std::string& name, int, int) {
  // Live feedback while an element is dragged: the volume changes at once, the position bar shows
  // the time it would seek to without seeking, and the speed knob shows its frames ahead of the
  // change.
  if (name == kVolume) {
    varnplayer::SetWaveVolume(static_cast<unsigned>(std::clamp(GetProgressPos(kVolume), 0, 100)));
  } else if (name == kPosition) {
    const int percent = std::clamp(GetProgressPos(kPosition), 0, 100);
    SetTimeText(kPlayTime, FormatSeconds(static_cast<DWORD>(PositionAt(percent, toolkit::EngineDuration(Engine())))));
  } else if (name == kSpeed) {
    const int p = GetKnobPos(kSpeed);
    // Position 4 shows the play-state frame instead: 4 while playing or paused, 13 otherwise.
    if (p != 4) {
      SetIndicator("PLAYSTATUE_INFO", p);
      SetIndicator("PLAYSPEED_INFO", p);
    } else {
      int state = kStateNoMedia;
      Engine()->GetState(&state);
      SetIndicator("PLAYSPEED_INFO", 4);
      SetIndicator("PLAYSTATUE_INFO", state == kStatePlaying || state == kStatePaused ? 4 : 13);
    }
  }
}

// --- engine state to controls -----------------------------------------------------------------

std::string CVideoPlayerDialog::PlayCaption() const {
  return platform::ui::LoadStringText(varnplayer::kStringVideoCaption).value_or("");
}

void CVideoPlayerDialog::OnMediaChanged() {
  IVMPlayer* engine = Engine();
  if (engine == nullptr) return;
  varnplayer::CEngineHost& host = Host();
  int answer = 0;
  const int length = toolkit::EngineDuration(engine, &answer);
  if (answer == kPlayerOk) EnableProgress(kPosition, true);
  if (answer == kPlayerNotNow || answer == kPlayerNotSupported) EnableProgress(kPosition, false);
  // The duration's answer and then the seek query both set the position bar; the seek query comes
  // second and overrides when its answer is one of the three handled results.
  const int seekable = engine->SetPosition(kQuery, 0);
  if (seekable == kPlayerOk) EnableProgress(kPosition, true);
  if (seekable == kPlayerNotNow || seekable == kPlayerNotSupported) EnableProgress(kPosition, false);
  if (length == 0) SetProgressPos(kPosition, 0);
  // The time text shows the whole length here; the timer later replaces it with the position.
  SetTimeText(kPlayTime, FormatSeconds(static_cast<DWORD>(length)));

  // The bookmark button starts disabled: only the disc case enables it, and it is disabled again
  // below when there is no video.
  EnableButton("NOTEVIEW_FUNCTION", false);
  std::string caption = PlayCaption();
  bool itemMenu = false;
  const bool open = engine->Close(kQuery) == kPlayerOk;
  switch (host.playMode) {
    case varnplayer::kPlayModeFileList:
    case varnplayer::kPlayModeOpenedFiles: {
      // The file-list and opened-files modes share one path through references to the active list
      // and index, so the reset of an out-of-range index below writes into the host.
      const bool fileList = host.playMode == varnplayer::kPlayModeFileList;
      CFileNameList& list = fileList ? host.fileList : host.openedFiles;
      int& index = fileList ? host.fileListIndex : host.openedIndex;
      SetIndicator("RESSTATUE_INFO", fileList ? 1 : 2);
      const bool enable = list.GetCount() > 0 && open;
      EnableButton("PLAST_FUNCTION", enable);
      EnableButton("PNEXT_FUNCTION", enable);
      // The chapter display shows the 1-based item number (index 0 shows "01"), and the item's
      // name becomes the caption; otherwise it shows "00" and the index goes back to 0.
      if (index >= 0 && index < list.GetCount() && open) {
        SetTimeText(kChapter, TwoDigits(index + 1));
        caption = list.GetAt(index);
      } else {
        SetTimeText(kChapter, "00");
        index = 0;
      }
      itemMenu = list.GetCount() > 0;
      break;
    }
    case varnplayer::kPlayModeDisc: {
      SetIndicator("RESSTATUE_INFO", 0);
      EnableButtonBy("PLAST_FUNCTION", engine->Previous(kQuery));
      EnableButtonBy("PNEXT_FUNCTION", engine->Next(kQuery));
      int count = 0, current = 0;
      if (engine->GetChapterInfo(0, &count, &current) == kPlayerOk) {
        SetTimeText(kChapter, TwoDigits(current));
        // The current chapter is stored for resume each time the media changes.
        settings_.SaveResumeChapter(current);
      } else {
        SetTimeText(kChapter, "00");
      }
      EnableButton("NOTEVIEW_FUNCTION", true);
      itemMenu = count > 0;
      break;
    }
    default:
      SetIndicator("RESSTATUE_INFO", 3);
      EnableButton("PLAST_FUNCTION", false);
      EnableButton("PNEXT_FUNCTION", false);
      SetTimeText(kChapter, "00");
      break;
  }
  // The item-menu button is enabled when there is a list or there are chapters; nothing in this
  // method disables it.
  if (itemMenu) EnableButton("EXTPANLE_FUNCTION", true);
  ApplyLoopMode();

  // Each of the 12 knob positions is asked about its rate code (position p is rate p + 1) and is
  // enabled or disabled on the answer.
  for (int p = 0; p < 12; ++p) {
    const int allowed = engine->SetRate(kQuery, p + 1);
    if (allowed == kPlayerOk) EnableKnobPosition(kSpeed, p, true);
    if (allowed == kPlayerNotNow || allowed == kPlayerNotSupported) EnableKnobPosition(kSpeed, p, false);
  }
  int rate = 0;
  // The knob is moved to 4 only when the rate cannot be read; otherwise its position is left as it
  // is.
  if (engine->GetRate(&rate) != kPlayerOk) SetKnobPos(kSpeed, 4);

  // One frame-grab query decides both the multi-picture and capture buttons and whether the video
  // window can capture.
  const int grab = engine->GrabFrame(kQuery, -1, nullptr);
  EnableButtonBy("MULTIPLAY_FUN", grab);
  EnableButtonBy("CAPTURE_FUNCTION", grab);
  VideoWindow().SetCaptureAvailable(grab == kPlayerOk);
  int hasVideo = 0;
  const int videoAnswer = engine->HasVideo(&hasVideo);
  EnableButtonBy("FULLSCREEN_FUNCTION", videoAnswer);
  // With video, the window shows the item's name (the plain caption for discs), resizes to the
  // video and comes to the front, full screen if set. Without video it is kept at the picture size
  // or hidden, depending on startUpVideo.
  if (videoAnswer == kPlayerOk && hasVideo != 0) {
    VideoWindow().SetWindowText(host.playMode == varnplayer::kPlayModeDisc ? PlayCaption() : caption);
    VideoWindow().EnableResize(true);
    VideoWindow().ResizeToVideo(false);
    VideoWindow().ShowWindow(SW_SHOWNORMAL);
    VideoWindow().BringWindowToTop();
    VideoWindow().SetForegroundWindow();
    if (settings_.playAutoFullScreen != 0) VideoWindow().SetFullScreen(1);
  } else {
    EnableButton("NOTEVIEW_FUNCTION", false);
    VideoWindow().SetWindowText(PlayCaption());
    if (settings_.startUpVideo != 0) {
      VideoWindow().EnableResize(false);
      VideoWindow().FitToPicture();
    } else {
      VideoWindow().ShowWindow(SW_HIDE);
    }
  }
  int state = kStateNoMedia;
  engine->GetState(&state);
  // (a fresh skin's button starts enabled: without a playing medium it is disabled again)
  EnableButton("KINESCOPE_FUN", state == kStatePlaying || state == kStatePaused);
  UpdateScreenSaver();
  UpdateTickTimer();
}

void CVideoPlayerDialog::UpdateControlStates() {
  IVMPlayer* engine = Engine();
  if (engine == nullptr) return;
  // Each transport button follows the engine's answer to a query of its own action.
  EnableButtonBy("PAUSE_FUNCTION", engine->Pause(kQuery));
  EnableButtonBy("STOP_FUNCTION", engine->Close(kQuery));
  EnableButtonBy("STEPPLAY_FUNCTION", engine->StepFrame(kQuery));
  EnableButtonBy("NEXT_FUNCTION", engine->SeekForward(kQuery, settings_.seekGotoSec));
  EnableButtonBy("LAST_FUNCTION", engine->SeekBackward(kQuery, settings_.seekGotoSec));
}

void CVideoPlayerDialog::OnPlayStateChanged(int rateCode) {
  // Rate codes 1..12 other than kRatePaused map to knob position and frames rateCode - 1 (7 gives
  // 6), with that rate's on-screen text. kRatePaused gives frame 4 when the engine is paused and
  // 13 otherwise. Other codes change no control.
  if (rateCode >= 1 && rateCode <= 12 && rateCode != kRatePaused) {
    SetKnobPos(kSpeed, rateCode - 1);
    SetIndicator("PLAYSTATUE_INFO", rateCode - 1);
    SetIndicator("PLAYSPEED_INFO", rateCode - 1);
    ShowOsd(varnplayer::RateOsdString(rateCode));
  } else if (rateCode == kRatePaused) {
    SetKnobPos(kSpeed, 4);
    SetIndicator("PLAYSPEED_INFO", 4);
    int state = kStateNoMedia;
    if (Engine() != nullptr) Engine()->GetState(&state);
    const bool paused = state == kStatePaused;
    SetIndicator("PLAYSTATUE_INFO", paused ? 4 : 13);
    ShowOsd(paused ? varnplayer::kStringPause : varnplayer::kStringStop);
  }
  UpdateScreenSaver();
  UpdateTickTimer();
}

void CVideoPlayerDialog::UpdateTickTimer() {
  if (!inhibitor_ || Engine() == nullptr) return;  // before OnInitDialog's end
  int state = kStateNoMedia;
  Engine()->GetState(&state);
  // The timer runs only while the engine has media; tickTimerRunning_ keeps it from being set
  // again or killed twice.
  const bool wanted = state != kStateNoMedia;
  if (wanted == tickTimerRunning_) return;
  tickTimerRunning_ = wanted;
  if (wanted) SetTimer(kTimerId, kTimerMs);
  else KillTimer(kTimerId);
}

void CVideoPlayerDialog::RefreshMuteIndicator() {
  bool switchOff = false;
  // Muted means the switch could be read and reads off; a failed read counts as not muted.
  const bool muted = speakerSwitch_.Read(&switchOff) && switchOff;
  SetIndicator("MUTESTATE_INFO", muted ? 0 : 1);
  SetButtonState("MUTESND_FUNCTION", muted ? 1 : 0);
}

void CVideoPlayerDialog::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CSkinDialog::OnActivate(state, other, minimized);
  // While the timer runs it refreshes the mute display on every tick, so activation refreshes it
  // only when the timer is stopped.
  if (state != WA_INACTIVE && !tickTimerRunning_) RefreshMuteIndicator();
}

void CVideoPlayerDialog::UpdateScreenSaver() {
  if (!inhibitor_ || Engine() == nullptr) return;
  int state = kStateNoMedia;
  Engine()->GetState(&state);
  // The screen saver is blocked only while playing or paused and only when the user has not
  // allowed it.
  inhibitor_->Set(settings_.allowScreenSaver == 0 && (state == kStatePlaying || state == kStatePaused));
}

void CVideoPlayerDialog::OnTimer(UINT id) {
  // Other timers go to the base dialog.
  if (id != kTimerId) return CSkinDialog::OnTimer(id);
  IVMPlayer* engine = Engine();
  const std::int64_t length = toolkit::EngineDuration(engine);
  int position = 0;
  int shown = 0;
  if (engine->GetPosition(&position) == kPlayerOk) {
    shown = SetProgressPos(kPosition, PercentOf(position, length));
    // The position is stored in the settings on every tick for resume.
    settings_.SaveResumePosition(position);
  } else {
    shown = SetProgressPos(kPosition, 0);
  }
  // The time text is updated only when SetProgressPos reports that the bar shows the value, so the
  // preview time a drag writes in OnSkinMouseMove is not overwritten. The position is read again
  // for it, and a negative one shows as 0.
  if (shown == 1) {
    int now = 0;
    if (engine->GetPosition(&now) != kPlayerOk) now = 0;
    SetTimeText(kPlayTime, FormatSeconds(static_cast<DWORD>(std::max(now, 0))));
  }
  RefreshMuteIndicator();
  UpdateScreenSaver();
}

// --- files, sheets, help --------------------------------------------------------------------

std::vector<std::string> CVideoPlayerDialog::ChooseMediaFiles(bool* tooMany) {
  if (tooMany) *tooMany = false;  // the desktop dialog has no name buffer to overflow
  CFileDialog dialog(true, "*.dat", {}, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                     platform::ui::LoadStringText(varnplayer::kStringOpenFilter).value_or(""), this);
  std::error_code error;
  // The last folder is used only if it still exists; the error code keeps a bad path from
  // throwing.
  if (std::filesystem::is_directory(settings_.initFilePath, error)) dialog.SetInitialFolder(settings_.initFilePath);
  if (dialog.DoModal() != IDOK) return {};
  return dialog.GetPathNames();
}

void CVideoPlayerDialog::OpenMediaFiles() {
  bool tooMany = false;
  const std::vector<std::string> chosen = ChooseMediaFiles(&tooMany);
  if (tooMany) {
    ShowErrorDialog(varnplayer::kStringTooManyFiles, MB_ICONEXCLAMATION, nullptr);
    return;
  }
  // Cancelling, or choosing nothing, leaves the current list and mode untouched.
  if (chosen.empty()) return;
  varnplayer::CEngineHost& host = Host();
  // The opened-files list is replaced, not appended to, and play starts at its first item.
  host.openedFiles.Clear();
  host.openedIndex = 0;
  for (const std::string& path : varnplayer::ExpandOpenedFiles(chosen)) host.openedFiles.Add(path);
  host.playMode = varnplayer::kPlayModeOpenedFiles;
  // The first chosen file's folder becomes the next starting folder.
  settings_.initFilePath = std::filesystem::path(chosen.front()).parent_path().string();
  PlayCurrentItem(1, 0);
}

void CVideoPlayerDialog::ShowHelp() {
  const auto page = settings_.ProgramFolder() / "help" / "varnplayer.html";
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
}

// --- skin changes ------------------------------------------------------------------------------

void CVideoPlayerDialog::OnBeforeSkinLoad() {
  // Each value is read with the stored one as its default, so if the current skin lacks the
  // element the earlier value survives.
  savedLeft_ = GetButtonState("LEFTSND_FUNCTION", savedLeft_);
  savedRight_ = GetButtonState("RIGHTSND_FUNCTION", savedRight_);
  savedLoopFrame_ = GetIndicator("PLAYLOOP_INFO", savedLoopFrame_);
}

void CVideoPlayerDialog::OnAfterSkinLoad() {
  SetButtonState("LEFTSND_FUNCTION", savedLeft_);
  SetButtonState("RIGHTSND_FUNCTION", savedRight_);
  SetIndicator("LRSND_INFO", savedLeft_ == 1 ? 2 : savedRight_ == 1 ? 1 : 0);
  SetIndicator("PLAYLOOP_INFO", savedLoopFrame_);
  // what only the start set: the new skin's title display and the knob's default
  SetTimeText(kTitle, "00");
  SetKnobDefault(kSpeed, 4, false);
  if (const int volume = varnplayer::GetWaveVolume(); volume != -1) SetProgressPos(kVolume, volume * 100 / 65535);
}

void CVideoPlayerDialog::ReloadSettings(UINT id) {
  switch (id) {
    case varnplayer::kReloadCapture: settings_.LoadCaptureSettings(); break;
    case varnplayer::kReloadGeneral:
      settings_.LoadGeneralSettings();
      UpdateVideoWindow();
      VideoWindow().SetScreenSaverAllowed(settings_.allowScreenSaver != 0);
      EnableTooltips(settings_.showTooltip != 0);
      UpdateScreenSaver();
      break;
    case varnplayer::kApplySkinNow:
      OnBeforeSkinLoad();
      settings_.LoadSkinSettings(nullptr, 1);
      // OnAfterSkinLoad runs only on success; on failure LoadSkin has already ended the dialog.
      if (LoadSkin(settings_.GetSkinFolder() + "skin.ini")) OnAfterSkinLoad();
      break;
    case varnplayer::kReloadOsd: settings_.LoadOsdSettings(); ApplyOsdSettings(); break;
    case varnplayer::kReloadAdvanced:
      settings_.LoadAdvancedSettings();
      VideoWindow().SetPreviewPictureCount(CMultiPictureDialog::PictureCountForSetting(settings_.subPicPlayNum));
      break;
    case varnplayer::kReloadSkinOptions: settings_.LoadRandomSkinFlag(); break;
    case varnplayer::kReloadResume: settings_.LoadResumeSettings(); break;
    case CCdromFilelistPage::kReloadDiscKeys: settings_.LoadCdSettings(); break;
    default: break;
  }
}

// --- messages and keys -------------------------------------------------------------------------

bool CVideoPlayerDialog::OnDialogKey(int qtKey, QWidget*) {
  if (qtKey == Qt::Key_Escape) VideoWindow().LeaveFullScreen();  // Esc never ends the main window
  return true;                                                   // Enter is swallowed
}

BOOL CVideoPlayerDialog::OnKeyDown(UINT key) {
  // Space toggles pause only when the engine allows it; otherwise the key goes to the base dialog.
  if (key == VK_SPACE && Engine()->Pause(kQuery) == kPlayerOk) {
    Engine()->Pause(0);
    return TRUE;
  }
  return CSkinDialog::OnKeyDown(key);
}

void CVideoPlayerDialog::OnLButtonDblClk(UINT flags, POINT point) {
  // Posted, so the options sheet opens after the click has been handled; wParam 0 becomes page -1
  // in WindowProc.
  PostMessage(kShowOptionsMessage, 0, 0);
  CSkinDialog::OnLButtonDblClk(flags, point);
}

LRESULT CVideoPlayerDialog::OnCopyData(HWND, const COPYDATASTRUCT* data) {
  if (data == nullptr) return 0;
  // Only parsed and posted here: the sender waits for this answer, not for the open.
  const std::string text = HandOverTextOf(data->lpData, data->cbData);
  ParseCommandLine(text.c_str());
  // Text without a source is parsed and then ignored.
  if (startupFlag_ == 0) PostMessage(WM_COMMAND, kOpenStartupSource, 0);
  return 0;
}

void CVideoPlayerDialog::BringPlayerToFront() {
  // A full-screen video window is brought forward instead of the dialog.
  CWnd& front = VideoWindow().IsFullScreen() ? static_cast<CWnd&>(VideoWindow()) : *this;
  front.ShowWindow(SW_SHOWNORMAL);
  front.BringWindowToTop();
  front.SetForegroundWindow();
}

LRESULT CVideoPlayerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) return OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
  if (message == kShowOptionsMessage) {
    // wParam 0 asks for page -1; any other value is the page number.
    ShowOptionsSheet(wParam == 0 ? -1 : static_cast<int>(wParam));
    return 0;
  }
  if (message == WM_COMMAND) {
    const UINT id = LOWORD(wParam);
    if (id == kOpenStartupSource) {
      OpenSource(startupSource_.c_str());
      return 0;
    }
    if (id == kHelpCommand) {
      ShowHelp();
      return 0;
    }
    // Settings-change ids from kReloadCapture through kReloadResume, plus the disc-key page's id,
    // go to ReloadSettings.
    if ((id >= varnplayer::kReloadCapture && id <= varnplayer::kReloadResume) || id == CCdromFilelistPage::kReloadDiscKeys) {
      ReloadSettings(id);
      return 0;
    }
    if (OnPlayerCommand(id)) return 0;
  } else if (commands_ && commands_->HandleMessage(message, wParam, lParam)) {
    return 0;  // the drive and video-window messages
  }
  return CSkinDialog::WindowProc(message, wParam, lParam);
}

void CVideoPlayerDialog::OnDropFiles(const std::vector<std::string>& files, POINT) {
  if (commands_) commands_->HandleDrop(files);
}

void CVideoPlayerDialog::OnMouseWheel(UINT flags, short delta, POINT screen) {
  // The wheel's delta is handed to the commands, and the base dialog still gets the event.
  if (commands_) commands_->Commands().OnMouseWheel(delta);
  CSkinDialog::OnMouseWheel(flags, delta, screen);
}
