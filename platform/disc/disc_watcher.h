// Watches every drive of the table for a disc arriving or leaving, and tells a window with
// WM_DEVICECHANGE broadcasts (see platform/base/device_broadcast.h), posted from the
// watcher's own thread; the record lParam points at lives as long as the message.
//
// The thread sleeps until something may have changed:
// - real drives: a libudev monitor reports media changes of CD-ROM block devices; where no
//   udev daemon runs, the kernel's own device events tell drives added or removed and the
//   drives of the table are asked for their status (CDROM_DRIVE_STATUS) every `interval`,
//   every `idleInterval` once nothing changed for a while;
// - virtual drives: drives.ini is read again when its folder reports a change of it (inotify).
// With no real drive to poll and a watched drives.ini the thread does not wake at all.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/disc/drive_table.h"
#include "platform/disc/file_change_watch.h"

namespace platform::disc {

// Drive letter -> what is in it ("" when empty).
using MediaSnapshot = std::map<char, std::string>;

struct MediaChanges {
  DWORD arrived = 0;  // unit masks: bit n is drive 'A' + n
  DWORD removed = 0;
};

// What the drives of `table` hold. Virtual drives are taken from the table; real drives are
// asked for their status unless `knownDevices` gives their last known media.
MediaSnapshot SnapshotOfTable(const std::vector<Drive>& table, const MediaSnapshot* knownDevices = nullptr);
// A drive whose medium changed from one disc to another counts as removed and arrived.
MediaChanges CompareSnapshots(const MediaSnapshot& before, const MediaSnapshot& after);

class DiscWatcher {
 public:
  static constexpr std::chrono::milliseconds kPollInterval{250};
  static constexpr std::chrono::milliseconds kIdlePollInterval{1000};
  // How long after the last change real drives are polled at the shorter interval.
  static constexpr std::chrono::milliseconds kBusySpell{10000};

  explicit DiscWatcher(HWND window, std::chrono::milliseconds interval = kPollInterval,
                       std::chrono::milliseconds idleInterval = kIdlePollInterval);
  ~DiscWatcher();
  DiscWatcher(const DiscWatcher&) = delete;
  DiscWatcher& operator=(const DiscWatcher&) = delete;

 private:
  void Run();
  void Broadcast(WPARAM event, DWORD unitMask);

  HWND window_;
  std::chrono::milliseconds interval_;
  std::chrono::milliseconds idleInterval_;
  FileChangeWatch drivesIni_;  // watched before the first snapshot: no write falls between
  std::vector<Drive> table_;  // read again only when drives.ini or the devices change
  MediaSnapshot known_;       // taken before the thread starts: later changes are all reported
  std::atomic<bool> stop_{false};
  int stopFd_ = -1;  // wakes the thread at once; without it the thread notices stop_ within a tick
  std::thread thread_;
};

}  // namespace platform::disc
