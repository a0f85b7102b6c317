// CMp3Player: plays ".mp1", ".mp2" and ".mp3" files with the engine's own decoder on a thread
// of its own. Client operations leave commands in the thread's mailbox and read its status.
#pragma once

#include <memory>
#include <thread>

#include "engine/source_base/media_player_base.h"
#include "engine/source_base/spectrum_rows_tear_off.h"
#include "engine/sources/mp3/mp3_decode_thread.h"

namespace vplayer {

class CMp3Player : public CMediaPlayerBase {
 public:
  // Longest any operation waits for the decoder thread.
  static constexpr DWORD kWaitMs = 5000;
  // Bytes the path may take in the thread block, with its terminating zero.
  static constexpr std::size_t kPathBlockBytes = 600;

  explicit CMp3Player(Mp3DecodingFactory makeDecoding = {});
  ~CMp3Player() override;

  int Open(const char* address) override;
  int Play(int q) override;
  int Pause(int q) override;
  int Close(int q) override;
  int SeekBackward(int q, int seconds) override;
  int SeekForward(int q, int seconds) override;
  int GetDuration(int* ms) override;
  int GetPosition(int* ms) override;
  int SetPosition(int q, int ms) override;
  int GetState(int* state) override;
  int SetVolume(int q, int volume) override;
  int GetVolume(int* volume) override;
  int HasVideo(int* yes) override;
  int HasAudio(int* yes) override;
  int SetSpectrumCallback(int q, int windowMs, int intervalMs, int kind, int barCount, int maxHeight,
                          SpectrumCallback callback, void* user) override;
  int SetEqualizer(int q, int preamp, const int* bands, int count) override;
  int GetMediaInfo(const char* address, MediaInfo* info) override;
  // Also answers IVMSpectrumRows: the tap's rows taken by the client (see CPcmTap::Pace).
  HRESULT QueryInterface(REFIID iid, void** out) override;
  int PaceSpectrumRows(SpectrumRowsWaiting waiting, void* user);
  int TakeSpectrumRows(int* nextMs);
  int GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) override;
  int SetNotifyWindow(HWND hwnd, UINT message, LPARAM lParam) override;

 private:
  // 0 no thread, -1 a command is pending, 1 idle or busy.
  int ThreadState() const;
  bool ThreadExists() const;
  // Posts within the time left of an operation that started at `start`.
  bool PostWithin(DWORD start, int command, int argument, const Mp3EqualizerRecord* equalizer = nullptr);
  int StartThread(const char* path);
  void JoinFinishedThread();
  void SetState(int state);
  void SetRate(int rate);

  Mp3DecodingFactory makeDecoding_;
  std::shared_ptr<CPcmTap> tap_;
  CSpectrumRowsTearOff<CMp3Player> spectrumRows_{*this};
  std::shared_ptr<Mp3ThreadContext> context_;
  std::thread thread_;

  int state_ = kStateNoMedia;
  int rate_ = kRatePaused;
  int cachedDurationMs_ = 0;
  int cachedPositionMs_ = 0;
  Mp3EqualizerRecord equalizer_;
  HWND notifyWindow_ = nullptr;
  UINT notifyMessage_ = 0;
  LPARAM notifyLParam_ = 0;
  bool playbackFailed_ = false;
  bool failureReported_ = false;
  bool endReported_ = true;  // nothing opened yet
};

// The factory SelectSourcePlayer uses: a new player with one reference, or null.
IVMPlayer* CreateMp3Player();

}  // namespace vplayer
