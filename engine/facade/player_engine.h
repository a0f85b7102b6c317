// The engine object: one per process, a facade that forwards every call to the source
// player opened last, and owns what outlives a medium (video owner, notification target,
// channel mode, its own event queue, the hidden window and the disc watcher).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/source_base/media_player_base.h"
#include "engine/facade/notify_window.h"
#include "engine/source_base/spectrum_rows_tear_off.h"
#include "platform/base/com.h"
#include "platform/base/mutex.h"
#include "platform/disc/disc_watcher.h"

// Makes the source player for an address (one reference), or null.
using SourceSelector = std::function<IVMPlayer*(const char* address)>;

struct EngineOptions {
  SourceSelector selectSource;  // empty: SelectSourcePlayer
  bool watchDiscs = true;       // run the disc watcher for the hidden window
};

class CPlayerEngine : public CMediaPlayerBase {
 public:
  explicit CPlayerEngine(EngineOptions options = {});
  ~CPlayerEngine() override;

  // The process-wide engine: the existing one without a new reference, or a new one with
  // count 1. E_OUTOFMEMORY when it cannot be made.
  static HRESULT CreateOrGet(IVMPlayer** out);

  HWND NotifyWindowHandle() const { return notifyWindow_ ? notifyWindow_->hwnd() : nullptr; }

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
  int Reserved23(int a, int b) override;
  int Reserved24(int a) override;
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
  int Reserved45(int a) override;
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
  int SelectAudioStream(int q, int stream) override;
  int GetAudioStreamLanguage(int stream, int* lcid, char* name, int nameSize) override;
  int GetAngleInfo(int* count, int* current) override;
  int SelectAngle(int q, int angle) override;
  int Reserved60(int a, int b) override;
  int Reserved61(int a) override;
  int Reserved62(int a, int b, int c, int d) override;
  int SetClosedCaptions(int q, int on) override;
  int GetClosedCaptions(int* on) override;
  int MenuCommand(int q, int command) override;

  // Also answers IVMSpectrumRows, forwarded to the current source.
  HRESULT QueryInterface(REFIID iid, void** out) override;
  int PaceSpectrumRows(SpectrumRowsWaiting waiting, void* user);
  int TakeSpectrumRows(int* nextMs);

 private:
  // A counted reference to the current source, safe from any thread.
  ComPtr<IVMPlayer> CurrentSource() const;
  // Makes `source` current and returns the previous one (released by the caller, outside
  // the lock).
  ComPtr<IVMPlayer> ReplaceSource(ComPtr<IVMPlayer> source);

  // What every new source is given before it opens.
  struct SourceSettings {
    HWND videoOwner = nullptr;
    HWND notifyTarget = nullptr;
    UINT notifyMessage = 0;
    LPARAM notifyLParam = 0;
    int channelMode = kChannelStereo;
  };
  SourceSettings Settings() const;

  // Calls the current source, or answers `noSource` when none is open. Open may run on
  // another thread of the client's (a network address), so each call holds a reference.
  template <typename Call>
  int Forward(int noSource, Call&& call) {
    const ComPtr<IVMPlayer> source = CurrentSource();
    return source ? call(source.Get()) : noSource;
  }

  SourceSelector selectSource_;
  // Guards source_ and settings_ against the media-information worker and an open that runs
  // on another thread.
  mutable platform::Mutex sourceMutex_;
  ComPtr<IVMPlayer> source_ GUARDED_BY(sourceMutex_);
  // The source whose Open runs (on another thread of the client's), and the number of the
  // newest open: an open whose number is no longer the newest was cancelled.
  ComPtr<IVMPlayer> opening_ GUARDED_BY(sourceMutex_);
  std::uint64_t openTicket_ GUARDED_BY(sourceMutex_) = 0;
  SourceSettings settings_ GUARDED_BY(sourceMutex_);

  std::unique_ptr<NotifyWindow> notifyWindow_;
  std::unique_ptr<platform::disc::DiscWatcher> discWatcher_;
  CSpectrumRowsTearOff<CPlayerEngine> spectrumRows_{*this};
};
