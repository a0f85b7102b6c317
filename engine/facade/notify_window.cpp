/*
 * Turns device-change broadcasts into engine events. A shared Target, registered as a window
 * target, handles messages on the sending thread and passes WM_DEVICECHANGE to OnDeviceChange.
 * That function posts one inserted or removed event per drive letter into the engine's queue. The
 * destructor unregisters first and then detaches the queue.
 */
#include "engine/facade/notify_window.h"

#include <mutex>

#include "engine/interface/player_types.h"
#include "platform/base/messages.h"
#include "platform/base/device_broadcast.h"

// Runs the procedure on the calling thread: it only posts into the thread-safe queue.
class NotifyWindow::Target : public platform::IMessageTarget {
 public:
  explicit Target(CPlayerEventQueue* queue) : queue_(queue) {}
  bool Post(const platform::Message& message) override {
    // A posted message is handled at once, as if it had been sent.
    Send(message);
    return true;
  }
  LRESULT Send(const platform::Message& message) override {
    std::lock_guard lock(mutex_);
    if (queue_ != nullptr && message.message == WM_DEVICECHANGE)
      OnDeviceChange(*queue_, message.wParam, message.lParam);
    return 0;
  }
  void Detach() {
    std::lock_guard lock(mutex_);
    queue_ = nullptr;
  }

 private:
  std::recursive_mutex mutex_;  // a broadcast may post to this window again
  CPlayerEventQueue* queue_;
};

NotifyWindow::NotifyWindow(CPlayerEventQueue* queue) : target_(std::make_shared<Target>(queue)) {
  hwnd_ = platform::RegisterWindowTarget(target_);
}

NotifyWindow::~NotifyWindow() {
  platform::UnregisterWindowTarget(hwnd_);
  // Detach takes the same lock as Send, so it waits out a message still being handled, and any
  // later one finds no queue.
  target_->Detach();
}

void NotifyWindow::OnDeviceChange(CPlayerEventQueue& queue, WPARAM event, LPARAM broadcast) {
  if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(broadcast);
  if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_VOLUME) return;
  const auto* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(broadcast);
  // Only changes that affect the media in the drive become events.
  if ((volume->dbcv_flags & DBTF_MEDIA) == 0) return;
  const int code = event == DBT_DEVICEARRIVAL ? kEventDiscInserted : kEventDiscRemoved;
  // One event per drive of the mask.
  for (int unit = 0; unit < 26; ++unit) {
    if ((volume->dbcv_unitmask & (DWORD{1} << unit)) == 0) continue;
    // For example, bit 3 of the mask gives "D:\".
    const char root[] = {static_cast<char>('A' + unit), ':', '\\', '\0'};
    char* text = DuplicateEventText(root);
    if (text == nullptr) continue;
    const auto param = reinterpret_cast<std::intptr_t>(text);
    // A non-zero result means the queue did not take the text, so it is freed here. Otherwise the
    // queue now owns it.
    if (queue.Post(kEventCategoryNotify, code, param, true) != 0) FreeEventText(param);
  }
}
