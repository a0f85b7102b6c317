/*
 * Paces conversions on a worker thread: count_ is a binary semaphore starting at 1, so index 0 is
 * posted at once and each later index waits for Release to set it again. Terminate raises a flag
 * the same wait checks, which ends Run; the destructor terminates and then joins.
 */
#include "programs/varnripper/core/convert_thread.h"

#include "platform/base/messages.h"

namespace varnripper {

TConvertThread::TConvertThread(int fileCount, HWND notifyWindow) : fileCount_(fileCount), notify_(notifyWindow) {
  thread_ = std::thread([this] { Run(); });
}

TConvertThread::~TConvertThread() {
  Terminate();
  thread_.join();
}

void TConvertThread::Release() {
  {
    platform::MutexLock lock(mutex_);
    count_ = 1;  // maximum count 1
  }
  wake_.notify_all();
}

void TConvertThread::Terminate() {
  {
    platform::MutexLock lock(mutex_);
    terminated_ = true;
  }
  wake_.notify_all();
}

void TConvertThread::Run() {
  for (int index = 0; index < fileCount_; ++index) {
    platform::MutexLock lock(mutex_);
    lock.Wait(wake_, [&]() REQUIRES(mutex_) { return terminated_ || count_ > 0; });
    if (terminated_) return;
    count_ = 0;
    PostMessage(notify_, kConvertNextMessage, static_cast<WPARAM>(index), 0);
  }
}

}  // namespace varnripper
