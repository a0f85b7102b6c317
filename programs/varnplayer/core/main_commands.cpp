/*
 * Routes the main dialog's commands, menus, drops and wheel turns either to the engine the host
 * holds or to the dialog site, and keeps the host's play mode, lists and indices in step. ModeList
 * picks the file list or the opened-files list, with its index, for the two list modes. The item
 * menu, item clicks and converter launch all go through it, and disc mode uses the engine's
 * chapter info instead. BuildItemMenu stores the window start that OnMenuCommand adds to a clicked
 * id, so a menu must be built before its ids are routed.
 */
#include "programs/varnplayer/core/main_commands.h"

#include <algorithm>
#include <cstdio>

#include "platform/disc/folder_lister.h"
#include "programs/varnplayer/core/cd_door.h"
#include "programs/varnplayer/core/playlist.h"
#include "toolkit/core/path_helpers.h"

namespace varnplayer {
namespace {

// Negative times show as zero; 3 725 000 ms gives 3725 s, shown as 01:02:05.
std::string TimeText(int milliseconds) {
  const int seconds = std::max(milliseconds, 0) / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%2.2d:%2.2d:%2.2d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// The sibling programs below the program folder.
constexpr const char* kAudioPlayer = "varnamp";
constexpr const char* kAudioConverter = "tools/varnripper/varnripper";
constexpr const char* kDiscServer = "discsprite";
constexpr const char* kVideoConverter = "tools/vpsprite/vpsprite";

}  // namespace

// Centres the current item and clamps the window to the list ends; with 120 items and current 100
// the start is clamp(75, 0, 70) = 70, so items 70..119 are shown.
int ItemMenuWindowStart(int count, int current) {
  if (count <= kItemMenuSlots) return 0;
  return std::clamp(current - kItemMenuSlots / 2, 0, count - kItemMenuSlots);
}

CMainCommands::CMainCommands(CEngineHost& host, CVideoSettings& settings, IMainDialogSite& site)
    : host_(host), settings_(settings), site_(site), bookmarks_(settings.IniPath()) {}

int CMainCommands::EngineState() const {
  // The no-media state is returned unless GetState writes another one.
  int state = kStateNoMedia;
  host_.Engine()->GetState(&state);
  return state;
}

std::pair<int, int> CMainCommands::ChapterInfo() const {
  int count = 0, current = 0;
  // Any failing status gives (0, 0), so a failed query reads as a disc with no chapters.
  if (host_.Engine()->GetChapterInfo(0, &count, &current) != kPlayerOk) return {0, 0};
  return {count, current};
}

bool CMainCommands::OnCommand(UINT id) {
  IVMPlayer* engine = host_.Engine();
  // Every id listed here returns true, even when a dialog-gated action is skipped because the
  // dialog is disabled; only ids outside the switch return false.
  switch (id) {
    // Resume and toggle differ only in the toggle flag; neither asks for a restart.
    case kCmdPlayResume: host_.PlayCurrentItem(0, 0); return true;
    case kCmdPlayToggle: host_.PlayCurrentItem(0, 1); return true;
    case kCmdPause: engine->Pause(0); return true;
    case kCmdStop: case kCmdStopKey: engine->Close(0); return true;
    case kCmdStep: case kCmdStepKey: engine->StepFrame(0); return true;
    case kCmdSeekBack: case kCmdSeekBackKey: engine->SeekBackward(0, settings_.seekGotoSec); return true;
    case kCmdSeekForward: case kCmdSeekForwardKey: engine->SeekForward(0, settings_.seekGotoSec); return true;
    // The first two arguments are the RightSound and LeftSound element states, the third the OSD
    // text, and the last the engine channel mode.
    case kCmdStereo: SetChannels(0, 0, "立体声", kChannelStereo); return true;
    case kCmdLeftChannel: SetChannels(1, 0, "左声道", kChannelLeftToBoth); return true;
    case kCmdRightChannel: SetChannels(0, 1, "右声道", kChannelRightToBoth); return true;
    case kCmdMixedChannels: SetChannels(0, 0, "立体混合声", kChannelMixToBoth); return true;
    case kCmdHelp: case kCmdHelpPlatform: if (Enabled()) site_.ShowHelp(); return true;
    case kCmdOptions: case kCmdOptionsMenu: if (Enabled()) site_.PostShowOptions(0); return true;
    case kCmdSkinOptions: if (Enabled()) site_.PostShowOptions(6); return true;
    case kCmdCapture: case kCmdCaptureKey: site_.CaptureFrame(); return true;
    case kCmdOpenFiles: case kCmdOpenFilesKey: case kCmdOpenFilesMenu: site_.OpenMediaFiles(); return true;
    case kCmdFileList: case kCmdFileListMenu: site_.ShowPlaySourceSheet(1); return true;
    case kCmdAboutFromVideo: if (Enabled()) site_.ShowAboutBox(); return true;
    case kCmdAbout: site_.ShowAboutBox(); return true;
    case kCmdPreviewOpened: site_.EnableMainDialog(false); return true;
    case kCmdPreviewClosed: site_.EnableMainDialog(true); return true;
    case kCmdResume: ResumeAfterAbnormalEnd(); return true;
    case kCmdLeaveFullScreen: site_.SetVideoFullScreen(false); return true;
    case kCmdToggleFullScreen: case kCmdToggleFullScreenAlt: site_.ToggleVideoFullScreen(); return true;
    case kCmdResizeToVideo: site_.ResizeVideoToPicture(); return true;
    case kCmdMute: ToggleMute(); return true;
    case kCmdPlayTime: ShowPlayTime(); return true;
    case kCmdAddBookmark: AddBookmark(); return true;
    case kCmdDeleteBookmarks: DeleteBookmarks(); return true;
    case kCmdStartAudioPlayer: case kCmdStartAudioConverter: case kCmdStartVideoConverter: case kCmdStartDiscServer:
      StartSibling(id);
      return true;
    default: return false;
  }
}

void CMainCommands::SetChannels(int right, int left, const char* text, int mode) {
  site_.SetSkinElementState(SkinElement::RightSound, right);
  site_.SetSkinElementState(SkinElement::LeftSound, left);
  // Only stereo and mix are remembered, so the remembered mode is always one of the two-channel
  // modes.
  if (mode == kChannelStereo || mode == kChannelMixToBoth) site_.RememberTwoChannelMode(mode);
  site_.ShowOsdText(text);
  // The host's copy is set before the engine call, so it holds the chosen mode whatever the engine
  // returns.
  host_.channelMode = mode;
  host_.Engine()->SetChannelMode(0, mode);
}

void CMainCommands::ToggleMute() {
  // The MuteState element gets 1 when sound comes back and 0 when muted, the opposite of the mute
  // flag.
  if (site_.IsSpeakerMuted()) {
    site_.SetSpeakerMute(false);
    site_.SetSkinElementState(SkinElement::MuteState, 1);
    site_.ShowOsdText("取消静音");
  } else {
    site_.SetSpeakerMute(true);
    site_.SetSkinElementState(SkinElement::MuteState, 0);
    site_.ShowOsdText("静音");
  }
}

void CMainCommands::ShowPlayTime() {
  int position = 0, length = 0;
  if (host_.Engine()->GetPosition(&position) != kPlayerOk) position = 0;
  if (host_.Engine()->GetDuration(&length) != kPlayerOk) length = 0;
  // Position is widened to 64 bits before the multiplication by 100, and a zero length gives 0%
  // instead of a division; 90 000 of 3 600 000 ms gives 2%.
  const unsigned percent =
      length == 0 ? 0 : static_cast<unsigned>(static_cast<unsigned long long>(static_cast<unsigned>(position)) * 100 /
                                              static_cast<unsigned>(length));
  char text[96];
  std::snprintf(text, sizeof text, "%s / %s [已播放 %u%%]", TimeText(position).c_str(), TimeText(length).c_str(), percent);
  site_.ShowOsdText(text);
}

void CMainCommands::OnMouseWheel(short delta) {
  // A positive delta seeks back and a negative one seeks forward, each by delta / 12; a notch of
  // 120 gives 10.
  if (delta > 0) host_.Engine()->SeekBackward(0, delta / 12);
  else host_.Engine()->SeekForward(0, -delta / 12);
}

bool CMainCommands::OnDropFiles(const std::vector<std::string>& names) {
  bool accepted = false;
  // Each name is copied so that a shortcut can be replaced by its target before the file test.
  for (std::string name : names) {
    if (const std::string target = site_.ResolveShortcut(name); !target.empty()) name = target;
    if (!platform::disc::IsFilePath(name)) continue;
    // The file list is cleared only when the first name is accepted, so a drop with no files
    // leaves the current list and index untouched.
    if (!accepted) {
      host_.fileList.Clear();
      host_.fileListIndex = 0;
      accepted = true;
    }
    // A playlist adds its entries in place of itself.
    if (IsPlaylistFile(name)) {
      for (const std::string& entry : ReadPlaylist(name)) host_.fileList.Add(entry);
    } else {
      host_.fileList.Add(name);
    }
  }
  if (!accepted) return false;
  host_.playMode = kPlayModeFileList;
  // The new list plays from index 0 with restart set.
  host_.PlayCurrentItem(1, 0);
  return true;
}

void CMainCommands::ResumeAfterAbnormalEnd() {
  settings_.LoadResumeRecord();
  const int mode = settings_.resumeMode;
  const int position = settings_.resumePosition;
  const int chapter = settings_.resumeChapter;
  // A mode of 0 or a position of 0 means there is nothing to resume.
  if (mode == 0 || position == 0) return;
  const std::string source = settings_.resumeSource;
  std::string address;
  switch (mode) {
    // In the list modes the source is appended to that mode's list and opened as a file: address;
    // a disc source is opened as it was stored.
    case kPlayModeFileList:
      host_.playMode = kPlayModeFileList;
      host_.fileList.Add(source);
      address = "file:" + source;
      break;
    case kPlayModeOpenedFiles:
      host_.playMode = kPlayModeOpenedFiles;
      host_.openedFiles.Add(source);
      address = "file:" + source;
      break;
    case kPlayModeDisc:
      host_.playMode = kPlayModeDisc;
      address = source;
      break;
    default: break;
  }
  // A medium that ends the process must not be reopened at every start: the record is
  // cleared while it opens and written back once it plays.
  settings_.SaveResumeSource(kPlayModeNone, nullptr);
  IVMPlayer* engine = host_.Engine();
  // If the open fails, the record stays cleared, so the medium is not tried again at the next
  // start.
  if (host_.OpenAddress(address) != kPlayerOk) return;
  // A disc first jumps to the saved chapter. The position then gets skipLength seconds added, so
  // 30 000 ms with skipLength 5 becomes 35 000 ms.
  if (mode == kPlayModeDisc) engine->PlayChapter(0, 0, chapter);
  engine->Play(0);
  engine->SetPosition(0, position + settings_.skipLength * 1000);
  // The record is written back only after play and the seek have been requested.
  settings_.SaveResumeSource(mode, source.c_str());
}

void CMainCommands::ToggleDiscDoor() {
  const int state = EngineState();
  // Disc playback that is playing or paused is closed before the door moves; list playback keeps
  // running.
  if (host_.playMode == kPlayModeDisc && (state == kStatePlaying || state == kStatePaused)) host_.Engine()->Close(0);
  const char letter = settings_.defaultCd.empty() ? '\0' : settings_.defaultCd[0];
  // A door opened elsewhere (the source sheet, another program) is closed by this press.
  const bool open = settings_.doorOpen != 0 || (letter != '\0' && CdDoorIsOpen(letter));
  // doorOpen flips only when SetCdDoor returns non-zero; otherwise it keeps its old value.
  if (SetCdDoor(open ? 0 : 1, letter) != 0) settings_.doorOpen = open ? 0 : 1;
}

// Loop modes 0..2 map to engine play modes 1..3; any other value leaves the engine as it is.
void CMainCommands::ApplyLoopMode() {
  switch (host_.loopMode) {
    case kLoopNone: host_.Engine()->SetPlayMode(1); break;
    case kLoopCurrent: host_.Engine()->SetPlayMode(2); break;
    case kLoopAll: host_.Engine()->SetPlayMode(3); break;
    default: break;
  }
}

void CMainCommands::StartSibling(UINT id) {
  switch (id) {
    case kCmdStartAudioPlayer: site_.StartProgram(kAudioPlayer, {}); break;
    case kCmdStartAudioConverter: site_.StartProgram(kAudioConverter, {}); break;
    case kCmdStartDiscServer: site_.StartProgram(kDiscServer, {}); break;
    default: break;  // 3057 names a program outside the suite
  }
}

void CMainCommands::LaunchConverter() {
  // When the converter is not found, only the message is shown.
  if (!site_.ProgramExists(kVideoConverter)) {
    site_.ShowMessage("视频转换器没有安装或已经损坏，请重新安装！");
    return;
  }
  // The converter gets the current list item as a file: address, the default drive as disk: in
  // disc mode, or no argument.
  std::vector<std::string> args;
  int* index = nullptr;
  if (CFileNameList* list = ModeList(&index)) {
    if (const char* path = list->GetAt(*index)) args.push_back(std::string("file:") + path);
  } else if (host_.playMode == kPlayModeDisc) {
    args.push_back("disk:" + settings_.defaultCd);
  }
  site_.StartProgram(kVideoConverter, args);
}

// Returns the mode's list and, through index, a pointer to its current index that callers may
// move. For other modes it returns null and leaves index unchanged, so callers start it at
// nullptr.
CFileNameList* CMainCommands::ModeList(int** index) {
  if (host_.playMode == kPlayModeFileList) {
    *index = &host_.fileListIndex;
    return &host_.fileList;
  }
  if (host_.playMode == kPlayModeOpenedFiles) {
    *index = &host_.openedIndex;
    return &host_.openedFiles;
  }
  return nullptr;
}

void CMainCommands::RefreshDrives() {
  drives_.clear();
  char buffer[260] = {};
  int count = 0, bytes = 0;
  // The engine fills the buffer with 4-byte entries, and the first 3 bytes of each are kept as the
  // root. The loop stops before an entry would pass the buffer's end, so it reads at most 65
  // entries.
  if (host_.Engine()->EnumCdDrives(&count, buffer, sizeof buffer, &bytes) != kPlayerOk) return;
  for (int i = 0; i < count && (i + 1) * 4 <= static_cast<int>(sizeof buffer); ++i)
    drives_.emplace_back(buffer + i * 4, 3);
}

void CMainCommands::PlayDrive(int index) {
  // An out-of-range index is ignored. A valid one becomes the default drive and switches to disc
  // mode.
  if (index < 0 || index >= static_cast<int>(drives_.size())) return;
  settings_.defaultCd = drives_[static_cast<std::size_t>(index)];
  host_.playMode = kPlayModeDisc;
  host_.PlayCurrentItem(1, 0);
}

std::vector<MenuEntry> CMainCommands::BuildItemMenu() {
  std::vector<MenuEntry> entries;
  // The start is reset first, so a menu built with no list or with failing chapter info routes ids
  // from 0.
  itemMenuStart_ = 0;
  int* index = nullptr;
  if (CFileNameList* list = ModeList(&index)) {
    itemMenuStart_ = ItemMenuWindowStart(list->GetCount(), *index);
    const int end = std::min(list->GetCount(), itemMenuStart_ + kItemMenuSlots);
    for (int i = itemMenuStart_; i < end; ++i)
      entries.push_back({kItemMenuFirstId + static_cast<UINT>(i - itemMenuStart_), GetPathFileName(list->GetAt(i)),
                         i == *index});
  } else if (host_.playMode == kPlayModeDisc) {
    int count = 0, current = 0;
    if (host_.Engine()->GetChapterInfo(0, &count, &current) != kPlayerOk) return entries;
    // Chapters are 1-based, so current - 1 is the 0-based entry that is centred; entry i shows
    // chapter i + 1 and the check mark sits on the current chapter.
    itemMenuStart_ = ItemMenuWindowStart(count, current - 1);
    const int end = std::min(count, itemMenuStart_ + kItemMenuSlots);
    for (int i = itemMenuStart_; i < end; ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "节目段落 %2.2d", i + 1);
      entries.push_back({kItemMenuFirstId + static_cast<UINT>(i - itemMenuStart_), text, i + 1 == current});
    }
  }
  return entries;
}

bool CMainCommands::OnMenuCommand(UINT id) {
  if (id >= kItemMenuFirstId && id < kItemMenuFirstId + kItemMenuSlots) {
    // The id's offset is added to the start stored by the last BuildItemMenu; with start 70, id
    // 2005 means item 75.
    const int n = itemMenuStart_ + static_cast<int>(id - kItemMenuFirstId);
    int* index = nullptr;
    if (CFileNameList* list = ModeList(&index)) {
      // Clicking the current item, or an index outside the list, returns false and plays nothing.
      if (n == *index || n < 0 || n >= list->GetCount()) return false;
      *index = n;
      host_.PlayCurrentItem(1, 0);
      return true;
    }
    if (host_.playMode == kPlayModeDisc) {
      int count = 0, current = 0;
      // Entry n is chapter n + 1. The current chapter, an entry at or past the count, and a failed
      // query are all refused.
      if (host_.Engine()->GetChapterInfo(0, &count, &current) != kPlayerOk || n >= count || current == n + 1) return false;
      host_.Engine()->PlayChapter(0, 0, n + 1);
      return true;
    }
    return false;
  }
  if (id >= kBookmarkMenuFirstId && id < kBookmarkMenuFirstId + kBookmarkSlots) {
    // Bookmark slots are 1-based, so id 2050 reads slot 1.
    const auto record = bookmarks_.Get(static_cast<int>(id - kBookmarkMenuFirstId) + 1);
    if (!record) return false;
    const auto [count, current] = ChapterInfo();
    // A bookmark whose chapter is past this disc's chapter count returns false.
    if (record->chapter > static_cast<unsigned long>(count)) return false;
    IVMPlayer* engine = host_.Engine();
    if (static_cast<int>(record->chapter) != current) engine->PlayChapter(0, 0, static_cast<int>(record->chapter));
    int length = 0;
    engine->GetDuration(&length);
    // A position past the duration is not applied, but the id still counts as handled after any
    // chapter change.
    if (record->position <= static_cast<unsigned long>(std::max(length, 0)))
      engine->SetPosition(0, static_cast<int>(record->position));
    return true;
  }
  // Drive ids are bounded by the list read in the last RefreshDrives.
  if (id >= kDriveMenuFirstId && id < kDriveMenuFirstId + drives_.size()) {
    PlayDrive(static_cast<int>(id - kDriveMenuFirstId));
    return true;
  }
  return false;
}

void CMainCommands::AddBookmark() {
  int video = 0;
  // Bookmarks are taken only for video on a disc that is playing or paused, and a volume serial of
  // 0 stops them.
  if (host_.Engine()->HasVideo(&video) != kPlayerOk || video == 0) return;
  const int state = EngineState();
  if (host_.playMode != kPlayModeDisc || (state != kStatePlaying && state != kStatePaused)) return;
  const DWORD serial = site_.VolumeSerial(settings_.defaultCd);
  if (serial == 0) return;
  int position = 0;
  if (host_.Engine()->GetPosition(&position) != kPlayerOk) position = 0;
  // Negative chapter or position values are stored as 0.
  bookmarks_.Add(serial, static_cast<unsigned long>(std::max(ChapterInfo().second, 0)),
                 static_cast<unsigned long>(std::max(position, 0)));
}

void CMainCommands::DeleteBookmarks() { bookmarks_.DeleteAll(); }

std::vector<MenuEntry> CMainCommands::BuildBookmarkMenu(bool* enabled) {
  std::vector<MenuEntry> entries;
  // The enable flag follows whether the default drive's serial has bookmarks; with none, the menu
  // is empty.
  const bool any = bookmarks_.HasBookmarks(site_.VolumeSerial(settings_.defaultCd));
  if (enabled) *enabled = any;
  if (!any) return entries;
  // MenuRecords gets the current chapter count, and each record's 1-based slot maps to an id from
  // 2050.
  for (const BookmarkRecord& record : bookmarks_.MenuRecords(ChapterInfo().first))
    entries.push_back({kBookmarkMenuFirstId + static_cast<UINT>(record.slot - 1), CBookmarks::MenuText(record), false});
  return entries;
}

}  // namespace varnplayer
