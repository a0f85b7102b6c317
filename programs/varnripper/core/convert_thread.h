// TConvertThread: walks the chosen files one at a time. Before each file it waits on the
// semaphore "EncodingDone" (initial count 1, maximum 1), then posts kConvertNextMessage
// (wParam: the file's index) for the owner's thread to start that conversion; the owner
// releases the semaphore when the conversion has finished. Terminate ends the wait.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/base/mutex.h"
#include "platform/base/win_types.h"

namespace varnripper {

constexpr UINT kConvertNextMessage = 0x0400 + 330;

class TConvertThread {
 public:
  TConvertThread(int fileCount, HWND notifyWindow);
  ~TConvertThread();  // terminates and joins
  TConvertThread(const TConvertThread&) = delete;
  TConvertThread& operator=(const TConvertThread&) = delete;

  void Release();
  void Terminate();

 private:
  void Run();

  int fileCount_;
  HWND notify_;
  platform::Mutex mutex_;
  std::condition_variable wake_;
  int count_ GUARDED_BY(mutex_) = 1;  // the semaphore
  bool terminated_ GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

}  // namespace varnripper
