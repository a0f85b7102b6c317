// The engine host of the video player: holds the engine, the two lists of files and the
// play-source mode, turns engine events into list moves and disc handling, and plays the
// current item. Everything a window shows goes through IEngineHostSite.
#pragma once

#include <string>

#include "engine/interface/ivm_player.h"
#include "programs/varnplayer/core/file_name_list.h"
#include "programs/varnplayer/core/video_settings.h"
#include "toolkit/engine/engine_open.h"

namespace varnplayer {

// On-screen texts of the host (string ids).
enum HostText : int {
  kTextDiscStarts = 149,
  kTextFileListItemStarts = 150,
  kTextOpenedFileStarts = 151,
  kTextNothingToPlay = 152,
};

class IEngineHostSite {
 public:
  // False while a modal dialog or message box of the host window is open.
  virtual bool IsHostEnabled() = 0;
  virtual void ShowOsdText(int stringId) = 0;
  // The error dialog for a file that does not open.
  virtual void ShowOpenError() = 0;
  // The question before a disc replaces what plays; true for Yes.
  virtual bool AskPlayInsertedDisc() = 0;
  // Nothing is there to play: ask the user for files.
  virtual void OpenMediaFiles() = 0;
  virtual void OnMediaChanged() = 0;
  virtual void UpdateControlStates() = 0;
  virtual void OnPlayStateChanged(int rateCode) = 0;
  virtual void CloseMultiPicture() = 0;
  // Destroys the video window (which takes the picture away from the engine).
  virtual void DestroyVideoWindow() = 0;

 protected:
  ~IEngineHostSite() = default;
};

enum LoopMode : int { kLoopNone = 0, kLoopCurrent = 1, kLoopAll = 2 };

class CEngineHost {
 public:
  CEngineHost(CVideoSettings& settings, IEngineHostSite& site);
  ~CEngineHost();
  CEngineHost(const CEngineHost&) = delete;
  CEngineHost& operator=(const CEngineHost&) = delete;

  // Takes over one reference. A null engine (the engine could not be made) is replaced by
  // an object that answers "not supported" to everything, so no caller meets a null pointer.
  void AttachEngine(IVMPlayer* engine);
  IVMPlayer* Engine() const { return engine_; }
  // Opens an address with the engine; a network address opens without freezing the window.
  int OpenAddress(const std::string& address) { return opener_.OpenAddress(engine_, address); }
  // The video window goes first, then the media is closed and the engine released.
  void Shutdown();

  // Loop mode 0, both lists empty, disc mode, indices 0, stereo.
  void ResetPlayState();

  // Drains the engine's events.
  void OnEngineEvent();
  // Plays the current item of the play mode. Non-zero when an item was opened.
  int PlayCurrentItem(int restart, int toggle);
  // A start-up source or hand-over: a "disk:" address or a file.
  void OpenSource(const char* name);
  // Moves the current index of the play mode's list; non-zero when an item is to be played.
  int StepItem(int wrap, int forward);
  void PlayNext();
  void PlayPrevious();

  int channelMode = 1;
  int loopMode = kLoopNone;
  int playMode = kPlayModeDisc;
  int fileListIndex = 0;
  CFileNameList fileList;
  int openedIndex = 0;
  CFileNameList openedFiles;

 private:
  enum class ItemResult { Opened, Failed, OutsideList };

  int EngineState() const;
  bool IsPlayingOrPaused() const;
  ItemResult PlayListItem(CFileNameList& list, int index, int text, int resumeMode);
  void NothingToPlay();
  void StopAtEnd();
  void OnEndOfMedia();
  void OnDiscInserted(const char* drive);
  void OnDiscRemoved(const char* drive);
  char DefaultDriveLetter() const;

  CVideoSettings& settings_;
  IEngineHostSite& site_;
  IVMPlayer* engine_ = nullptr;
  toolkit::EngineOpener opener_;
};

}  // namespace varnplayer
