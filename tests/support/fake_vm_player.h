// An engine for dialog tests. It answers from values the test sets, records every call in
// order, and raises events through the engine's own event queue, so SetNotifyWindow and
// GetEvent behave as the real engine's do. Playback calls move the state the way the real
// engine does when they succeed (Open: stopped, Play: playing, Pause: paused, Close: stopped;
// a query, with its first argument 1, changes nothing).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/source_base/media_player_base.h"
#include "engine/source_base/spectrum_rows_tear_off.h"

class FakeVMPlayer : public CMediaPlayerBase {
 public:
  struct Call {
    std::string name;                 // the interface's name of the operation
    std::vector<std::intptr_t> args;  // integer arguments in order (out-pointers left out)
    std::string text;                 // the address or drive argument, when there is one
  };

  struct FileType {
    int category = kFileCategoryVideo;
    std::string extension;
    std::string description;
  };

  struct Language {
    int lcid = 0;
    std::string name;
  };

  // What the Get* calls answer with. Tests change them at any time (under Lock()).
  struct Values {
    int durationMs = 0;
    int positionMs = 0;
    int state = kStateNoMedia;
    int rate = kRateNormal;
    int volume = 0;
    int hasVideo = 0;
    int hasAudio = 0;
    int videoWidth = 0;
    int videoHeight = 0;
    int fullScreen = 0;
    int channelMode = kChannelStereo;
    int titleCount = 0, currentTitle = 0;
    int chapterCount = 0, currentChapter = 0;
    int subpictureCount = 0, currentSubpicture = 0, subpictureOn = 0;
    int audioStreamCount = 0, currentAudioStream = 0;
    int angleCount = 0, currentAngle = 0;
    int closedCaptions = 0;
    std::vector<Language> subpictureLanguages;  // by stream number
    std::vector<Language> audioLanguages;
    std::map<std::string, int> discTypes;           // drive root -> DiscType (kDiscEmpty otherwise)
    std::vector<std::string> cdDrives;              // roots "D:\" ...
    std::vector<FileType> fileTypes;
    int fileTypeCategories = 5;
    std::map<std::string, MediaInfo> mediaInfo;     // address -> record (kPlayerFailed otherwise)
    // GrabFrame's picture at a millisecond (null: the grab fails); unset: grabs are not supported.
    std::function<IVMFrame*(int ms)> frames;
  };

  // A new fake with one reference (release it with Release()).
  static FakeVMPlayer* Create();

  // The result an operation answers (by its name, e.g. "Open"); kPlayerOk unless set. An
  // answer other than kPlayerOk leaves the values alone.
  void SetResult(const std::string& operation, int result);
  // Runs instead of the recorded call's normal effect (after it is recorded), e.g. to raise
  // an event from the engine's side while the program waits in Open.
  void OnCall(const std::string& operation, std::function<int(const Call&)> handler);

  // Queues an event as the engine does (and posts the notification window's message).
  // A text parameter is copied and owned by the queue.
  bool RaiseEvent(int category, int code, std::intptr_t param = 0);
  bool RaiseTextEvent(int category, int code, const std::string& text);
  // Calls the spectrum callback the program set (false when none is set).
  bool FeedSpectrum(std::uint8_t kind, const std::vector<std::uint8_t>& bars, std::uint8_t maxHeight);

  // Paced spectrum rows (IVMSpectrumRows), answered only after OfferSpectrumRows. A queued row
  // (one of kind 1, heard at `heardAt` on the timeGetTime scale) is taken by TakeSpectrumRows
  // through the spectrum callback; the client is told when a row starts waiting while none did.
  void OfferSpectrumRows() { offerRows_ = true; }
  void QueueSpectrumRow(DWORD heardAt, const std::vector<std::uint8_t>& bars, std::uint8_t maxHeight);
  bool SpectrumRowsPaced() const;
  HRESULT QueryInterface(REFIID iid, void** out) override;
  int PaceSpectrumRows(SpectrumRowsWaiting waiting, void* user);
  int TakeSpectrumRows(int* nextMs);

  // The values and the call log; hold the lock while touching them from a second thread.
  std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(mutex_); }
  Values& values() { return values_; }
  std::vector<Call> Calls() const;
  // The calls of one operation, in order.
  std::vector<Call> CallsOf(const std::string& operation) const;
  int CountOf(const std::string& operation) const { return static_cast<int>(CallsOf(operation).size()); }
  void ClearCalls();

  HWND NotifyWindow() const;
  UINT NotifyMessage() const;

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
  int SetVideoRect(int x, int y, int width, int height) override;
  int ShowVideo(int visible) override;
  int GetVideoSize(int* width, int* height) override;
  int HideCursor(int hide) override;
  int GetState(int* state) override;
  int SetRate(int q, int rateCode) override;
  int GetRate(int* rateCode) override;
  int SetVolume(int q, int volume) override;
  int GetVolume(int* volume) override;
  int HasVideo(int* yes) override;
  int HasAudio(int* yes) override;
  int GetFileTypeCounts(int* typeCount, int* categoryCount) override;
  int GetFileTypeInfo(int index, int* category, char* ext, int extSize, int* extLen, char* desc, int descSize,
                      int* descLen) override;
  int EnumCdDrives(int* count, char* buf, int bufSize, int* bytes) override;
  int IsFullScreen(int* on) override;
  int SetFullScreen(int on) override;
  int GetTitleInfo(int* count, int* current) override;
  int GetChapterInfo(int title, int* count, int* current) override;
  int PlayChapter(int q, int title, int number) override;
  int GetDiscType(const char* drive, int* type) override;
  int SetChannelMode(int q, int mode) override;
  int GetChannelMode(int* mode) override;
  int SetSpectrumCallback(int q, int windowMs, int intervalMs, int kind, int barCount, int maxHeight,
                          SpectrumCallback callback, void* user) override;
  int SetEqualizer(int q, int preamp, const int* bands, int count) override;
  int GetMediaInfo(const char* address, MediaInfo* info) override;
  int GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) override;
  int SetNotifyWindow(HWND hwnd, UINT message, LPARAM lParam) override;
  int GrabFrame(int q, int ms, IVMFrame** frame) override;
  int SetPlayMode(int mode) override;
  int SelectAtPosition(int x, int y) override;
  int ActivateAtPosition(int x, int y) override;
  int SelectRelativeButton(int q, int direction) override;
  int ActivateButton(int q) override;
  int GetSubpictureInfo(int* count, int* current, int* on) override;
  int SelectSubpicture(int q, int stream, int on) override;
  int GetSubpictureLanguage(int stream, int* lcid, char* name, int nameSize) override;
  int GetAudioStreamInfo(int* count, int* current) override;
  int GetAudioStreamLanguage(int stream, int* lcid, char* name, int nameSize) override;
  int SelectAudioStream(int q, int stream) override;
  int GetAngleInfo(int* count, int* current) override;
  int SelectAngle(int q, int angle) override;
  int SetClosedCaptions(int q, int on) override;
  int GetClosedCaptions(int* on) override;
  int MenuCommand(int q, int command) override;

 protected:
  FakeVMPlayer() = default;

 private:
  // Records the call; returns the result to answer. `applied` tells whether the normal
  // effect may run (the answer is kPlayerOk and no handler took the call).
  int AnswerLanguage(const char* operation, const std::vector<Language> Values::*list, int stream, int* lcid,
                     char* name, int nameSize);
  int Record(const std::string& name, std::vector<std::intptr_t> args, std::string text = {}, bool* applied = nullptr);

  mutable std::recursive_mutex mutex_;
  Values values_;
  std::vector<Call> calls_;
  std::map<std::string, int> results_;
  std::map<std::string, std::function<int(const Call&)>> handlers_;
  SpectrumCallback spectrum_ = nullptr;
  void* spectrumUser_ = nullptr;
  struct PacedRow {
    DWORD heardAt;
    std::vector<std::uint8_t> bars;
    std::uint8_t maxHeight;
  };
  bool offerRows_ = false;
  SpectrumRowsWaiting rowsWaiting_ = nullptr;
  void* rowsWaitingUser_ = nullptr;
  std::vector<PacedRow> pacedRows_;
  CSpectrumRowsTearOff<FakeVMPlayer> spectrumRows_{*this};
  HWND notifyWindow_ = nullptr;
  UINT notifyMessage_ = 0;
};
