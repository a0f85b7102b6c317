/*
 * Drives one playback engine object for the video player. It reads engine events and passes them
 * on to the site, plays through the file list, the opened files or a disc according to playMode
 * and the loop mode, and writes the resume record into the shared settings as items start and end.
 * AttachEngine must run before the play calls, which use engine_ without a null check. Shutdown
 * closes and releases the engine.
 */
#include "programs/varnplayer/core/engine_host.h"

#include <strings.h>

#include <string>

#include "engine/source_base/media_player_base.h"
#include "platform/base/log.h"
#include "programs/varnplayer/core/cd_door.h"
#include "toolkit/engine/engine_open.h"

namespace varnplayer {

// Both are held by reference, so the settings and the site must outlive the host.
CEngineHost::CEngineHost(CVideoSettings& settings, IEngineHostSite& site) : settings_(settings), site_(site) {}

CEngineHost::~CEngineHost() {
  if (engine_ != nullptr) engine_->Release();
}

// Any engine already held is released first. A null engine means a new base media player object is
// created; either way the host owns one reference and releases it in Shutdown or the destructor.
void CEngineHost::AttachEngine(IVMPlayer* engine) {
  if (engine_ != nullptr) engine_->Release();
  engine_ = engine != nullptr ? engine : CreatePlayerObject<CMediaPlayerBase>();
}

void CEngineHost::Shutdown() {
  // The video window goes even when no engine is attached. Clearing engine_ afterwards keeps the
  // destructor from releasing it a second time.
  site_.DestroyVideoWindow();
  if (engine_ == nullptr) return;
  engine_->Close(0);
  engine_->Release();
  engine_ = nullptr;
}

// Returns to disc mode with both lists emptied and their indexes at the start.
void CEngineHost::ResetPlayState() {
  loopMode = kLoopNone;
  fileList.Clear();
  openedFiles.Clear();
  playMode = kPlayModeDisc;
  fileListIndex = 0;
  openedIndex = 0;
  channelMode = 1;
}

// With no engine the state reads as kStateNoMedia.
int CEngineHost::EngineState() const {
  int state = kStateNoMedia;
  if (engine_ != nullptr) engine_->GetState(&state);
  return state;
}

bool CEngineHost::IsPlayingOrPaused() const {
  const int state = EngineState();
  return state == kStatePlaying || state == kStatePaused;
}

// An empty defaultCd gives '\0', which SetCdDoor treats as the first optical drive.
char CEngineHost::DefaultDriveLetter() const { return settings_.defaultCd.empty() ? '\0' : settings_.defaultCd[0]; }

void CEngineHost::OnEngineEvent() {
  int category = 0;
  int code = 0;
  std::intptr_t param = 0;
  // Events are drained until GetEvent returns nonzero. A playback error closes the engine, other
  // errors are dropped, and only notify events are dispatched.
  while (engine_ != nullptr && engine_->GetEvent(&category, &code, &param, 0) == 0) {
    if (category == kEventCategoryError) {
      if (code == kEventPlaybackError) engine_->Close(0);
      continue;
    }
    if (category != kEventCategoryNotify) continue;
    switch (code) {
      case kEventDiscInserted: OnDiscInserted(reinterpret_cast<const char*>(param)); break;
      case kEventDiscRemoved: OnDiscRemoved(reinterpret_cast<const char*>(param)); break;
      case kEventRateChanged: site_.OnPlayStateChanged(static_cast<int>(param)); break;
      case kEventStateChanged: site_.UpdateControlStates(); break;
      case kEventMediaChanged: site_.OnMediaChanged(); break;
      case kEventEndOfMedia: OnEndOfMedia(); break;
      default: break;
    }
  }
}

// The insert is ignored when auto-play is off, the type query fails, or the type lies outside
// kDiscVideoCd..kDiscDvd. While something plays, the user is asked first. The drive becomes
// defaultCd, so later resume and eject calls target it.
void CEngineHost::OnDiscInserted(const char* driveText) {
  if (settings_.autoPlayInsertCd == 0 || driveText == nullptr) return;
  const std::string drive(driveText);  // the event's text lives only until the next event
  const bool playing = IsPlayingOrPaused();
  const std::string address = "disk:" + drive;
  int type = 0;
  if (engine_->GetDiscType(drive.c_str(), &type) != 0) return;
  if (type < kDiscVideoCd || type > kDiscDvd) return;
  if (playing && !site_.AskPlayInsertedDisc()) return;
  settings_.defaultCd = drive;
  playMode = kPlayModeDisc;
  engine_->Open(address.c_str());
  engine_->Play(0);
}

void CEngineHost::OnDiscRemoved(const char* drive) {
  // Only a removal of the current default drive during disc play stops playback; drive names are
  // compared ignoring case.
  if (drive == nullptr || playMode != kPlayModeDisc) return;
  if (strcasecmp(drive, settings_.defaultCd.c_str()) != 0) return;
  engine_->Close(0);
  site_.CloseMultiPicture();
}

void CEngineHost::StopAtEnd() {
  fileListIndex = 0;
  openedIndex = 0;
  engine_->Close(0);
  // doorOpen records a successful eject, so a later failed disc open can close the door again.
  if (settings_.endPlayEjectCd != 0 && playMode == kPlayModeDisc && SetCdDoor(1, DefaultDriveLetter()) != 0)
    settings_.doorOpen = 1;
}

void CEngineHost::OnEndOfMedia() {
  // The resume record is cleared before anything else, so a finished item is not resumed.
  settings_.SaveResumePosition(0);
  settings_.SaveResumeSource(kPlayModeNone, nullptr);
  const bool listMode = playMode == kPlayModeFileList || playMode == kPlayModeOpenedFiles;
  // With a three-item list at index 2, kLoopNone steps to 3, wraps to 0, gets 0 from StepItem and
  // stops. kLoopAll gets 1 and plays item 0. Disc play never steps, so it stops or closes.
  switch (loopMode) {
    case kLoopNone:
      if (StepItem(0, 1) != 0) {
        PlayCurrentItem(1, 0);
      } else {
        StopAtEnd();
      }
      break;
    case kLoopCurrent:
      if (listMode) {
        PlayCurrentItem(1, 0);
      } else {
        engine_->Close(0);
      }
      break;
    case kLoopAll:
      if (listMode && StepItem(1, 1) != 0) {
        PlayCurrentItem(1, 0);
      } else {
        engine_->Close(0);
      }
      break;
    default: StopAtEnd(); break;
  }
}

// An index outside the list gives OutsideList. An open failure is logged with the address's
// credentials removed and shown to the user as Failed. On success the text is shown, play starts
// and the resume source is stored under `resumeMode`.
CEngineHost::ItemResult CEngineHost::PlayListItem(CFileNameList& list, int index, int text, int resumeMode) {
  const char* path = list.GetAt(index);
  if (path == nullptr) return ItemResult::OutsideList;
  const std::string address = std::string("file:") + path;
  if (const int opened = opener_.OpenAddress(engine_, address); opened != 0) {
    MORVANE_LOG(varnplayer, Error, "%s: the engine cannot open it (result %d)",
                platform::log::WithoutCredentials(address).c_str(), opened);
    site_.ShowOpenError();
    return ItemResult::Failed;
  }
  site_.ShowOsdText(text);
  engine_->Play(0);
  settings_.SaveResumeSource(resumeMode, path);
  return ItemResult::Opened;
}

void CEngineHost::NothingToPlay() {
  site_.ShowOsdText(kTextNothingToPlay);
  playMode = kPlayModeNone;
  site_.OpenMediaFiles();
}

int CEngineHost::PlayCurrentItem(int restart, int toggle) {
  // While playing, `toggle` pauses, and without `restart` play carries on. A paused engine gets
  // Pause(0) and nothing is reopened.
  if (engine_ == nullptr || !site_.IsHostEnabled()) return 0;
  const int state = EngineState();
  if (state == kStatePlaying) {
    if (toggle != 0) {
      engine_->Pause(0);
      return 0;
    }
    if (restart == 0) return 0;
  } else if (state == kStatePaused) {
    engine_->Pause(0);
    return 0;
  }

  ItemResult result = ItemResult::OutsideList;
  switch (playMode) {
    case kPlayModeFileList:
      result = PlayListItem(fileList, fileListIndex, kTextFileListItemStarts, kPlayModeFileList);
      break;
    case kPlayModeOpenedFiles:
      result = PlayListItem(openedFiles, openedIndex, kTextOpenedFileStarts, kPlayModeOpenedFiles);
      break;
    case kPlayModeDisc: {
      const std::string address = "disk:" + settings_.defaultCd;
      if (engine_->Open(address.c_str()) == 0) {
        site_.ShowOsdText(kTextDiscStarts);
        engine_->Play(0);
        settings_.SaveResumeSource(kPlayModeDisc, address.c_str());
        return 1;
      }
      site_.ShowOsdText(kTextNothingToPlay);
      playMode = kPlayModeNone;
      // doorOpen is cleared only when the door actually moved.
      if (settings_.doorOpen != 0 && SetCdDoor(0, DefaultDriveLetter()) != 0) settings_.doorOpen = 0;
      result = PlayListItem(fileList, fileListIndex, kTextFileListItemStarts, kPlayModeFileList);
      // The file list plays now, so the list can advance and previous/next work.
      if (result == ItemResult::Opened) playMode = kPlayModeFileList;
      break;
    }
    default: break;
  }
  // Only an empty slot leads to NothingToPlay; a Failed open has already shown its error.
  if (result == ItemResult::OutsideList) NothingToPlay();
  return result == ItemResult::Opened ? 1 : 0;
}

// A file name replaces the opened-files list with that one entry. For a disc, asking again for the
// disc already playing does nothing, and a failed open leaves mode and drive unchanged. substr(5)
// drops "disk:", so "disk:E:" stores "E:".
void CEngineHost::OpenSource(const char* name) {
  if (name == nullptr || engine_ == nullptr) return;
  const std::string source(name);
  if (!source.starts_with("disk:")) {
    openedFiles.Clear();
    openedFiles.Add(source);
    openedIndex = 0;
    playMode = kPlayModeOpenedFiles;
    PlayCurrentItem(1, 0);
    return;
  }
  if (IsPlayingOrPaused()) {
    const std::string current = "disk:" + settings_.defaultCd;
    if (playMode == kPlayModeDisc && strcasecmp(source.c_str(), current.c_str()) == 0) return;
    if (!site_.AskPlayInsertedDisc()) return;
  }
  if (engine_->Open(source.c_str()) != 0) return;
  settings_.defaultCd = source.substr(5);
  playMode = kPlayModeDisc;
  site_.ShowOsdText(kTextDiscStarts);
  engine_->Play(0);
  settings_.SaveResumeSource(kPlayModeDisc, source.c_str());
}

// Only list modes step. The index always wraps, but `wrap` decides the result. With three items,
// stepping back from 0 lands on 2 and stepping on from 2 lands on 0; both return `wrap`, and steps
// that stay inside the list return 1.
int CEngineHost::StepItem(int wrap, int forward) {
  int* index = nullptr;
  int count = 0;
  if (playMode == kPlayModeFileList) {
    index = &fileListIndex;
    count = fileList.GetCount();
  } else if (playMode == kPlayModeOpenedFiles) {
    index = &openedIndex;
    count = openedFiles.GetCount();
  } else {
    return 0;
  }
  *index += forward != 0 ? 1 : -1;
  if (*index < 0) {
    *index = count - 1;
    return wrap;
  }
  if (*index < count) return 1;
  *index = 0;
  return wrap;
}

void CEngineHost::PlayNext() {
  // In list modes StepItem with wrap 1 returns 1, so the disc branch and the close branch apply
  // only to disc mode and no mode.
  if (StepItem(1, 1) != 0) {
    PlayCurrentItem(1, 0);
  } else if (playMode == kPlayModeDisc) {
    engine_->Next(0);
  } else {
    engine_->Close(0);
  }
}

void CEngineHost::PlayPrevious() {
  if (StepItem(1, 0) != 0) {
    PlayCurrentItem(1, 0);
  } else if (playMode == kPlayModeDisc) {
    engine_->Previous(0);
  } else {
    engine_->Close(0);
  }
}

}  // namespace varnplayer
