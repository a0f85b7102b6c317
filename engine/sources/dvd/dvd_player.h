// CDvdPlayer: plays a DVD-Video disc ("disk:X:\") through a graph whose source is the DVD
// navigator. Keeps seven internal states mapped onto PlayerState and turns the navigator's
// domain, title, chapter, still and error notifications into engine state and events.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/source_base/graph_player_base.h"
#include "engine/sources/dvd/dvd_language.h"
#include "platform/dvd/dvd_navigator.h"
#include "platform/media/core/interfaces.h"
#include "platform/media/dvd/dvd_source.h"

// Internal states; StateChanged carries their PlayerState.
enum class DvdState : int {
  None = 0,
  Stopped = 1,
  Opened = 2,
  StoppedHeld = 3,
  Playing = 4,
  FrameStepped = 5,
  Paused = 6,
};

int MapDvdState(DvdState state);

// Width and height a picture of the stored size is shown at, for a 4:3 or a 16:9 disc.
std::pair<int, int> DvdDisplaySize(int width, int height, bool wide);

class CDvdPlayer : public CGraphPlayerBase {
 public:
  explicit CDvdPlayer(LanguageNameSource languageNames = IsoCodesChineseNames());
  ~CDvdPlayer() override;

  int Open(const char* address) override;
  int Play(int q) override;
  int Pause(int q) override;
  int Close(int q) override;
  int StepFrame(int q) override;
  int Previous(int q) override;
  int Next(int q) override;
  int SeekBackward(int q, int seconds) override;
  int SeekForward(int q, int seconds) override;
  int GetDuration(int* ms) override;
  int GetPosition(int* ms) override;
  int SetPosition(int q, int ms) override;
  int SetVideoOwner(HWND owner) override;
  int SetVideoRect(int x, int y, int w, int h) override;
  int GetVideoSize(int* width, int* height) override;
  int GetState(int* state) override;
  int SetRate(int q, int rateCode) override;
  int GetRate(int* rateCode) override;
  int GetTitleInfo(int* count, int* current) override;
  int GetChapterInfo(int title, int* count, int* current) override;
  int PlayChapter(int q, int title, int chapter) override;
  int GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) override;
  int SelectAtPosition(int x, int y) override;
  int ActivateAtPosition(int x, int y) override;
  int SelectRelativeButton(int q, int direction) override;
  int ActivateButton(int q) override;
  int GetSubpictureInfo(int* count, int* current, int* on) override;
  int SelectSubpicture(int q, int stream, int on) override;
  int GetSubpictureLanguage(int stream, int* lcid, char* name, int nameSize) override;
  int GetAudioStreamInfo(int* count, int* current) override;
  int SelectAudioStream(int q, int stream) override;
  int GetAudioStreamLanguage(int stream, int* lcid, char* name, int nameSize) override;
  int GetAngleInfo(int* count, int* current) override;
  int SelectAngle(int q, int angle) override;
  int SetClosedCaptions(int q, int on) override;
  int GetClosedCaptions(int* on) override;
  int MenuCommand(int q, int command) override;

  // Why the last playback error happened (for the client's message), empty when none.
  const std::string& LastErrorText() const { return errorText_; }

 private:
  bool HasMedia() const override { return state_ != DvdState::None; }
  void SetState(DvdState state);
  bool BuildDvdGraph(const std::string& disc);
  bool StopPlayback();
  void ReleaseAll();
  bool PlayForwards(double rate);
  int SeekBy(int seconds);
  std::optional<platform::dvd::DvdTimeCode> PresentedTime();
  std::optional<platform::dvd::DvdTimeCode> ShownTitleTime();
  int PlayAt(long long seconds, int frames);
  bool InButtonDomain() const;
  bool MapToPicture(int x, int y, int* px, int* py);
  int StreamLanguage(const std::string& iso, int* lcid, char* name, int nameSize);
  void HandleNavigatorEvents();
  void CatchUp();
  void StartedPlaying();
  void HandleGraphEvents();
  void StopForError(const std::string& why);
  bool ReconnectAudio(int streamId);

  LanguageNameSource languageNames_;
  ComPtr<IDvdNavigatorSource> source_;
  platform::dvd::DvdNavigator* navigator_ = nullptr;  // owned by source_

  DvdState state_ = DvdState::None;
  int rateCode_ = kRateNormal;
  int title_ = 0;
  int chapter_ = 0;
  platform::dvd::DvdDomain domain_ = platform::dvd::DvdDomain::FirstPlay;
  bool still_ = false;
  std::string errorText_;
};

IVMPlayer* CreateDvdPlayer();
