// The engine's hidden notification window: turns disc arrival and removal broadcasts into
// DiscInserted / DiscRemoved events, one per drive, in the engine's own queue.
#pragma once

#include <memory>

#include "engine/interface/player_event_queue.h"
#include "platform/base/win_types.h"

class NotifyWindow {
 public:
  // Registers the window; its broadcasts post into `queue`, which must outlive it.
  explicit NotifyWindow(CPlayerEventQueue* queue);
  ~NotifyWindow();
  NotifyWindow(const NotifyWindow&) = delete;
  NotifyWindow& operator=(const NotifyWindow&) = delete;

  HWND hwnd() const { return hwnd_; }

  // The window procedure's device-change branch (also used directly by tests).
  static void OnDeviceChange(CPlayerEventQueue& queue, WPARAM event, LPARAM broadcast);

 private:
  class Target;
  std::shared_ptr<Target> target_;
  HWND hwnd_ = nullptr;
};
