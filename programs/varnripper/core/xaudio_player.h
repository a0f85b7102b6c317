// The stand-in for the Xaudio kit's player component: plays an MP3 or WAVE input to the
// sound device, or, with the output "wav:<file>", decodes it into that WAVE file as fast as
// it decodes. A worker thread does the work; events are posted to the notify window as
// the message base plus:
//   kXaPlayerStateMessage   wParam: 0 stopped, 1 playing, 3 end of stream; lParam: 1 when a
//                           failure stopped it (LastError says why), else 0
//   kXaInputStateMessage    wParam: 0 the input is open
//   kXaInputPositionMessage wParam: offset, lParam: range (kXaPositionRange)
//   kXaInputTimecodeMessage wParam: minutes, lParam: seconds
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/base/win_types.h"
#include "programs/varnripper/core/pcm_input.h"

namespace platform::audio {
class IPcmSink;
class WavFileWriter;
}  // namespace platform::audio

namespace varnripper {

// Message numbers are offsets from the base the player is given.
constexpr UINT kXaPlayerStateMessage = 0;
constexpr UINT kXaInputStateMessage = 1;
constexpr UINT kXaInputPositionMessage = 2;
constexpr UINT kXaInputTimecodeMessage = 3;
constexpr int kXaPositionRange = 1000;

enum XaPlayerState { kXaStopped = 0, kXaPlaying = 1, kXaEndOfStream = 3 };

class TXaudioPlayer {
 public:
  TXaudioPlayer(HWND notifyWindow, UINT messageBase);
  ~TXaudioPlayer();
  TXaudioPlayer(const TXaudioPlayer&) = delete;
  TXaudioPlayer& operator=(const TXaudioPlayer&) = delete;

  bool InputOpen(const std::string& path);
  void InputClose();
  void SetOutputModule(int module) { module_ = module; }
  // "wav:<file>" decodes into the file; anything else plays on the sound device.
  bool OutputOpen(const std::string& name);
  void OutputClose();
  void OutputReset();
  bool Play();
  void Stop();
  void InputSeek(int offset, int range);
  // Why the last failure happened (empty when none).
  std::string LastError() const;

 private:
  void Run();
  bool StartOutput(std::string* error);
  bool WriteOut(std::unique_lock<std::mutex>& lock, const std::uint8_t* data, std::size_t frames, std::string* error);
  std::uint64_t HeardFrame();
  void Post(UINT message, WPARAM wParam, LPARAM lParam) const;
  void PostPosition(std::uint64_t frame, bool force);
  void Finish(XaPlayerState state, std::string error = {});

  HWND notify_;
  UINT base_;
  int module_ = 0;
  // Guarded by mutex_ (the worker lets go of it around decoding and device writes):
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::unique_ptr<PcmInput> input_;
  std::string outputName_;
  std::unique_ptr<platform::audio::WavFileWriter> writer_;
  std::shared_ptr<platform::audio::IPcmSink> sink_;  // the worker keeps it alive while it waits
  std::optional<std::uint64_t> seekTo_;
  bool playing_ = false;
  bool dropSink_ = false;  // Stop or a seek: the worker empties the device
  bool quit_ = false;
  std::uint64_t generation_ = 0;  // bumped by Stop: a running play sees it and ends
  std::uint64_t frame_ = 0;       // next frame to decode
  std::uint64_t sinkBase_ = 0;    // the frame the device started from (after a seek)
  std::uint64_t sinkWritten_ = 0; // frames handed to the device since
  int lastPermille_ = -1;
  int lastSecond_ = -1;
  std::string lastError_;
  std::thread worker_;
};

}  // namespace varnripper
