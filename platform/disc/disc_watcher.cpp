#include "platform/disc/disc_watcher.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/cdrom.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <memory>
#include <system_error>

#include "platform/base/log.h"
#include "platform/base/messages.h"
#include "platform/base/device_broadcast.h"
#include "platform/disc/drive_table.h"

namespace platform::disc {
namespace {
bool DeviceHasDisc(const std::string& node) {
  const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const int status = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
  ::close(fd);
  return status == CDS_DISC_OK;
}

DWORD Bit(char letter) { return DWORD{1} << (letter - 'A'); }
}  // namespace

MediaSnapshot TakeMediaSnapshot(const MediaSnapshot* knownDevices) {
  MediaSnapshot snapshot;
  for (const Drive& drive : LoadDriveTable()) {
    std::string medium;
    if (drive.kind == MediumKind::Device) {
      const auto known = knownDevices ? knownDevices->find(drive.letter) : MediaSnapshot::const_iterator{};
      if (knownDevices && known != knownDevices->end())
        medium = known->second;
      else
        medium = DeviceHasDisc(drive.source.string()) ? drive.source.string() : "";
    } else if (drive.kind != MediumKind::None)
      medium = drive.source.string();
    snapshot[drive.letter] = medium;
  }
  return snapshot;
}

MediaChanges CompareSnapshots(const MediaSnapshot& before, const MediaSnapshot& after) {
  MediaChanges changes;
  for (const auto& [letter, medium] : before) {
    if (medium.empty()) continue;
    const auto now = after.find(letter);
    if (now == after.end() || now->second != medium) changes.removed |= Bit(letter);
  }
  for (const auto& [letter, medium] : after) {
    if (medium.empty()) continue;
    const auto was = before.find(letter);
    if (was == before.end() || was->second != medium) changes.arrived |= Bit(letter);
  }
  return changes;
}

DiscWatcher::DiscWatcher(HWND window, std::chrono::milliseconds interval)
    : window_(window), interval_(interval), known_(TakeMediaSnapshot()) {
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread: the window gets no disc broadcasts; everything else works.
  }
}

DiscWatcher::~DiscWatcher() {
  stop_ = true;
  if (stopFd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stopFd_, &one, sizeof one);
  }
  if (thread_.joinable()) thread_.join();
  if (stopFd_ >= 0) ::close(stopFd_);
}

void DiscWatcher::Broadcast(WPARAM event, DWORD unitMask) {
  if (unitMask == 0) return;
  auto volume = std::make_shared<DEV_BROADCAST_VOLUME>();
  volume->dbcv_size = sizeof *volume;
  volume->dbcv_devicetype = DBT_DEVTYP_VOLUME;
  volume->dbcv_unitmask = unitMask;
  volume->dbcv_flags = DBTF_MEDIA;
  // Posted, never sent: the window's thread may be the one destroying this watcher, and the
  // record travels with the message, so it outlives the watcher if need be.
  if (!PostMessageWithData(window_, WM_DEVICECHANGE, event, std::move(volume)))
    MORVANE_LOG(disc, Info, "device broadcast 0x%lx for drives 0x%x: the window is gone", static_cast<unsigned long>(event),
                static_cast<unsigned>(unitMask));
}

void DiscWatcher::Run() {
  udev* context = udev_new();
  udev_monitor* monitor = context ? udev_monitor_new_from_netlink(context, "udev") : nullptr;
  if (monitor != nullptr &&
      (udev_monitor_filter_add_match_subsystem_devtype(monitor, "block", nullptr) < 0 ||
       udev_monitor_enable_receiving(monitor) < 0)) {
    udev_monitor_unref(monitor);
    monitor = nullptr;
  }
  const bool udevDaemon = monitor != nullptr && ::access("/run/udev/control", F_OK) == 0;

  while (true) {
    pollfd fds[2] = {{stopFd_, POLLIN, 0}, {monitor ? udev_monitor_get_fd(monitor) : -1, POLLIN, 0}};
    const int ready = ::poll(fds, monitor ? 2 : 1, static_cast<int>(interval_.count()));
    if (stop_ || (ready > 0 && (fds[0].revents & POLLIN))) break;
    bool driveEvent = false;
    if (monitor != nullptr && (fds[1].revents & POLLIN)) {
      while (udev_device* device = udev_monitor_receive_device(monitor)) {
        if (const char* cdrom = udev_device_get_property_value(device, "ID_CDROM"); cdrom && *cdrom == '1')
          driveEvent = true;
        udev_device_unref(device);
      }
    }
    // With a udev daemon, real drives are asked only when it reports a drive event; without
    // one their status is polled.
    MediaSnapshot now = TakeMediaSnapshot(udevDaemon && !driveEvent ? &known_ : nullptr);
    const MediaChanges changes = CompareSnapshots(known_, now);
    known_ = std::move(now);
    Broadcast(DBT_DEVICEREMOVECOMPLETE, changes.removed);
    Broadcast(DBT_DEVICEARRIVAL, changes.arrived);
  }
  if (monitor) udev_monitor_unref(monitor);
  if (context) udev_unref(context);
}

}  // namespace platform::disc
