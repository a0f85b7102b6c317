#include "ripper/core/encode_thread.h"

#include <unistd.h>

#include <chrono>

#include "platform/base/thread_priority.h"
#include "ripper/core/fpu_control.h"

namespace ripper {

namespace {
constexpr DWORD kIdleWaitMs = 100;
constexpr auto kAfterLastFrame = std::chrono::milliseconds(10);
constexpr WPARAM kFinishCompleted = 0;
constexpr WPARAM kFinishAborted = static_cast<WPARAM>(-1);
}  // namespace

TEncodeThread::TEncodeThread(EncoderEntryPoints library, HWND window)
    : library_(library), window_(window) {}

TEncodeThread::~TEncodeThread() {
  Terminate();
  WaitFor();
}

void TEncodeThread::Resume() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void TEncodeThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  queue_.Post({nullptr, message, wParam, lParam});
}

void TEncodeThread::SetPriority(TThreadPriority priority) {
  priority_ = priority;
  // Applied now only during an encode; an idle worker takes it when the next encode starts
  // (lowering a waiting thread would keep an unprivileged process from raising it again).
  if (encodingNow_) ApplyThreadPriority(threadId_, priority);
}

void TEncodeThread::Terminate() {
  terminated_ = true;
  queue_.Post({nullptr, 0, 0, 0});  // wakes an idle wait
}

void TEncodeThread::WaitFor() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TEncodeThread::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  ::PostMessage(window_, message, wParam, lParam);
}

void TEncodeThread::Execute() {
  threadId_ = platform::CurrentThreadId();
  savedControlWord_ = ReadFpuControlWord();
  while (!terminated_) {
    platform::Message message;
    // Pending() first: an empty queue costs no wait call between frames.
    while (!terminated_ && queue_.Pending() > 0 && queue_.Take(&message, 0)) Handle(message);
    if (terminated_) break;
    if (encoding_) {
      ProcessOneFrame();
    } else if (queue_.Take(&message, kIdleWaitMs)) {
      Handle(message);
    }
  }
  if (encoding_) {
    // Cut short: the file is incomplete, so the owner hears of an abort.
    CloseCoder();
    encoding_ = false;
    encodingNow_ = false;
    Post(kEncoderFinish, kFinishAborted, 0);
  }
}

void TEncodeThread::Handle(const platform::Message& message) {
  switch (message.message) {
    case kEncodeStart:
      if (encoding_) return;
      allFrames_ = static_cast<int>(message.wParam);
      step_ = message.lParam > 0 ? static_cast<int>(message.lParam) : 1;
      count_ = 0;
      encoding_ = true;
      encodingNow_ = true;
      ApplyThreadPriority(threadId_, priority_);
      WriteFpuControlWord(kEncodeFpuControlWord);
      Post(kEncoderProgress, 0, allFrames_);
      return;
    case kEncodeAbort:
    case kEncodeQuit: {
      const bool wasEncoding = encoding_;
      if (encoding_) CloseCoder();
      WriteFpuControlWord(savedControlWord_);
      encoding_ = false;
      encodingNow_ = false;
      if (message.message == kEncodeQuit) {
        terminated_ = true;
      } else if (wasEncoding) {
        Post(kEncoderFinish, kFinishAborted, 0);
      }
      return;
    }
    default:
      return;
  }
}

void TEncodeThread::ProcessOneFrame() {
  int result;
  try {
    result = library_.processFrame();
  } catch (...) {
    result = kExceptionResult;
  }
  ++count_;
  if (result == kMpgeOk) {
    if (count_ % step_ == 0) Post(kEncoderProgress, count_, allFrames_);
    return;
  }
  if (result == kMpgeFinished) {
    Post(kEncoderDone, 0, 0);
    Post(kEncoderProgress, allFrames_, allFrames_);
  } else {
    Post(kEncoderError, static_cast<WPARAM>(result), 0);
  }
  std::this_thread::sleep_for(kAfterLastFrame);
  const int closed = CloseCoder();
  WriteFpuControlWord(savedControlWord_);
  encoding_ = false;
  encodingNow_ = false;
  // The last bytes reach the file when the coder closes: a file that cannot take them (a full
  // disk) is a failed encode, not a finished one.
  const bool completed = result == kMpgeFinished && closed == kMpgeOk;
  if (result == kMpgeFinished && !completed) Post(kEncoderError, static_cast<WPARAM>(closed), 0);
  Post(kEncoderFinish, completed ? kFinishCompleted : kFinishAborted, 0);
  count_ = 0;
}

int TEncodeThread::CloseCoder() {
  int closed;
  try {
    closed = library_.closeCoder();
    library_.endCoder();
  } catch (...) {
    closed = kExceptionResult;
  }
  WriteFpuControlWord(savedControlWord_);
  return closed;
}

}  // namespace ripper
