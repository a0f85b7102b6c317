// CWaveOutStream: a write-only stream that plays PCM through wave output and hands every
// buffer to a CPcmTap stamped with the moment it will be heard.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/pcm_tap.h"
#include "engine/stream/byte_stream.h"
#include "platform/audio/wave_out.h"

namespace vplayer {

// Control codes added by the wave-output stream.
enum WaveOutControl : int {
  kCtlSetWaitWhenFull = 38,  // '&'
  kCtlGetWaitWhenFull = 39,  // '\''
  kCtlSetDrain = 40,         // '(' negative: queued buffers play out at close
  kCtlGetDrain = 41,         // ')'
};

class CWaveOutStream : public CByteStream {
 public:
  // The tap (may be null) must outlive the stream.
  explicit CWaveOutStream(CPcmTap* tap = nullptr) : tap_(tap) {}
  ~CWaveOutStream() override;

  // The event is set whenever the device is done with a buffer (and at open and close), so a
  // writer that does not wait when full can sleep until there is room. Takes effect at the
  // next open; the event must outlive the open device.
  void NotifyBufferDone(CEvent* event) { doneEvent_ = event; }

  // 0, or -1 when the buffers or the device cannot be had.
  int OpenWaveOut(int rate, bool stereo, bool sixteenBit, int framesPerBuffer, int bufferCount);

  int64_t Control(int code, void* ptr = nullptr, int64_t arg = 0) override;

  // Holds or resumes the sound at once; rows of the spectrum not yet shown are dropped.
  void SetPaused(bool paused);

  // Bytes written but not yet heard (queued, and in the buffer being filled).
  std::uint64_t UnheardBytes() const;

  // The open device (null when closed), for callers that pause it or read its position.
  HWAVEOUT Device() const { return device_; }
  // Longest the close waits for queued audio beyond its own length.
  static constexpr std::uint32_t kDrainSlackMs = 2000;
  // Longest a writer waits for a free buffer while the device makes no progress.
  static constexpr std::uint32_t kStallLimitMs = 5000;

 protected:
  int CloseStream() override;
  int WriteRaw(const char* buf, int count) override;

 private:
  // Unprepares done headers; returns a free header or null.
  WAVEHDR* TakeFreeHeader();
  // Queues the header being filled with `bytes` valid bytes; false when the device refused it.
  bool QueueCurrent(std::uint32_t bytes);
  bool AnyQueued() const;
  void Release();

  CPcmTap* tap_;
  CEvent* doneEvent_ = nullptr;
  HWAVEOUT device_ = nullptr;
  WAVEFORMATEX format_{};
  std::vector<WAVEHDR> headers_;
  std::vector<char> data_;
  std::uint32_t bufferBytes_ = 0;
  WAVEHDR* current_ = nullptr;
  std::uint32_t fill_ = 0;
  std::uint64_t queuedBytes_ = 0;  // handed to the device since open
  bool waitWhenFull_ = true;
  int drain_ = -1;
};

}  // namespace vplayer
