// The worker that drives the encoder library frame by frame and reports to the
// component's hidden window by posted messages.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/base/messages.h"
#include "ripper/core/gogo_defs.h"
#include "ripper/core/thread_priority.h"

namespace ripper {

// Thread messages.
constexpr UINT kEncodeStart = 1280;  // wParam all frames, lParam progress step
constexpr UINT kEncodeAbort = 1281;
constexpr UINT kEncodeQuit = 1282;
// Messages posted to the hidden window.
constexpr UINT kEncoderDone = 1536;
constexpr UINT kEncoderError = 1537;     // wParam code
constexpr UINT kEncoderFinish = 1538;    // wParam 0 completed, -1 aborted or failed
constexpr UINT kEncoderProgress = 1539;  // wParam frames done, lParam all frames
constexpr int kExceptionResult = 10;

class TEncodeThread {
 public:
  // Creates the worker suspended; Resume starts it.
  TEncodeThread(EncoderEntryPoints library, HWND window);
  ~TEncodeThread();  // terminates and waits
  TEncodeThread(const TEncodeThread&) = delete;
  TEncodeThread& operator=(const TEncodeThread&) = delete;

  void Resume();
  void PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void SetPriority(TThreadPriority priority);
  // Asks the loop to end; an encode in progress is closed and reported as aborted.
  void Terminate();
  void WaitFor();

 private:
  void Execute();
  void Handle(const platform::Message& message);
  void ProcessOneFrame();
  // Closes and ends the coder; what closing answered (kMpgeOk, or why the file is not complete).
  int CloseCoder();
  void Post(UINT message, WPARAM wParam, LPARAM lParam);

  EncoderEntryPoints library_;
  HWND window_;
  platform::MessageQueueTarget queue_;
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<pid_t> threadId_{0};
  std::atomic<TThreadPriority> priority_{TThreadPriority::tpIdle};
  std::atomic<bool> encodingNow_{false};  // encoding_, readable from other threads
  // Worker-only state.
  bool encoding_ = false;
  int allFrames_ = 0;
  int step_ = 1;
  int count_ = 0;
  uint16_t savedControlWord_ = 0;
};

}  // namespace ripper
