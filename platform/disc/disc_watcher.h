// Watches every drive of the table for a disc arriving or leaving, and tells a window with
// WM_DEVICECHANGE broadcasts (see platform/base/device_broadcast.h), posted from the
// watcher's own thread; the record lParam points at lives as long as the message.
//
// Real drives: a libudev monitor reports media changes of CD-ROM block devices; where no
// udev daemon runs, the drive status (CDROM_DRIVE_STATUS) is polled instead.
// Virtual drives: changes of drives.ini (made by the vdrive command) are polled.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "platform/base/win_types.h"

namespace platform::disc {

// Drive letter -> what is in it ("" when empty).
using MediaSnapshot = std::map<char, std::string>;

struct MediaChanges {
  DWORD arrived = 0;  // unit masks: bit n is drive 'A' + n
  DWORD removed = 0;
};

// Virtual drives are always read; real drives are asked for their status unless
// `knownDevices` gives their last known media.
MediaSnapshot TakeMediaSnapshot(const MediaSnapshot* knownDevices = nullptr);
// A drive whose medium changed from one disc to another counts as removed and arrived.
MediaChanges CompareSnapshots(const MediaSnapshot& before, const MediaSnapshot& after);

class DiscWatcher {
 public:
  explicit DiscWatcher(HWND window, std::chrono::milliseconds interval = std::chrono::milliseconds(200));
  ~DiscWatcher();
  DiscWatcher(const DiscWatcher&) = delete;
  DiscWatcher& operator=(const DiscWatcher&) = delete;

 private:
  void Run();
  void Broadcast(WPARAM event, DWORD unitMask);

  HWND window_;
  std::chrono::milliseconds interval_;
  MediaSnapshot known_;  // taken before the thread starts: later changes are all reported
  std::atomic<bool> stop_{false};
  int stopFd_ = -1;  // wakes the thread at once; without it the thread notices stop_ within a tick
  std::thread thread_;
};

}  // namespace platform::disc
