/*
 * Watches the media in the drive table on a background thread and posts volume arrival and removal
 * messages to a window. Each round takes a snapshot mapping every drive letter to its medium (a
 * source path, or empty for none) and compares it with the last one. udev events, a change to the
 * drive table file, or timed polling decide when a round runs. The destructor stops the thread
 * through stop_ and through an eventfd that wakes its poll.
 */
#include "platform/disc/disc_watcher.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/cdrom.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/base/device_broadcast.h"
#include "platform/base/log.h"
#include "platform/base/messages.h"

namespace platform::disc {
namespace {
bool DeviceHasDisc(const std::string& node) {
  // O_NONBLOCK lets the drive open with no disc or with an open tray. Only CDS_DISC_OK counts as a
  // disc.
  const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const int status = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
  ::close(fd);
  return status == CDS_DISC_OK;
}

// Gives the unit mask bit of a drive letter: A is bit 0, and E is bit 4, value 16.
DWORD Bit(char letter) { return DWORD{1} << (letter - 'A'); }

bool HasRealDrive(const std::vector<Drive>& table) {
  return std::any_of(table.begin(), table.end(), [](const Drive& d) { return d.kind == MediumKind::Device; });
}

struct UdevMonitor {
  udev* context = nullptr;
  udev_monitor* monitor = nullptr;
  bool daemon = false;  // events come from the udev daemon (with ID_CDROM), not the kernel

  UdevMonitor() {
    context = udev_new();
    if (context == nullptr) return;
    // If the daemon's control socket exists, daemon events are used, otherwise raw kernel events.
    daemon = ::access("/run/udev/control", F_OK) == 0;
    monitor = udev_monitor_new_from_netlink(context, daemon ? "udev" : "kernel");
    // On any setup failure monitor stays null, so fd() returns -1 and poll ignores that slot.
    if (monitor != nullptr && (udev_monitor_filter_add_match_subsystem_devtype(monitor, "block", nullptr) < 0 ||
                               udev_monitor_enable_receiving(monitor) < 0)) {
      udev_monitor_unref(monitor);
      monitor = nullptr;
    }
  }
  ~UdevMonitor() {
    if (monitor) udev_monitor_unref(monitor);
    if (context) udev_unref(context);
  }
  UdevMonitor(const UdevMonitor&) = delete;
  UdevMonitor& operator=(const UdevMonitor&) = delete;

  int fd() const { return monitor ? udev_monitor_get_fd(monitor) : -1; }

  struct Events {
    bool driveChanged = false;  // a CD-ROM drive reported a media change
    bool drivesAdded = false;   // a block device came or went: the table may differ
  };
  Events Take() const {
    Events events;
    // Drains every queued device, so one wake-up handles a burst of events.
    while (udev_device* device = udev_monitor_receive_device(monitor)) {
      const char* cdrom = udev_device_get_property_value(device, "ID_CDROM");
      const char* name = udev_device_get_sysname(device);
      // Kernel events carry no ID_CDROM: optical drives are the sr devices there.
      const bool isDrive = (cdrom && *cdrom == '1') || (name && std::strncmp(name, "sr", 2) == 0);
      const char* action = udev_device_get_action(device);
      const bool comesOrGoes = action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0);
      if (isDrive) events.driveChanged = true;
      if (isDrive && comesOrGoes) events.drivesAdded = true;
      udev_device_unref(device);
    }
    return events;
  }
};
}  // namespace

MediaSnapshot SnapshotOfTable(const std::vector<Drive>& table, const MediaSnapshot* knownDevices) {
  MediaSnapshot snapshot;
  for (const Drive& drive : table) {
    std::string medium;
    if (drive.kind == MediumKind::Device) {
      // A known device's medium is reused without an ioctl. A device letter missing from
      // knownDevices, such as one new after a reload, is still asked.
      const auto known = knownDevices ? knownDevices->find(drive.letter) : MediaSnapshot::const_iterator{};
      if (knownDevices && known != knownDevices->end())
        medium = known->second;
      else
        medium = DeviceHasDisc(drive.source.string()) ? drive.source.string() : "";
    } else if (drive.kind != MediumKind::None)
      medium = drive.source.string();
    // Every letter gets an entry, and None or empty drives map to the empty string.
    snapshot[drive.letter] = medium;
  }
  return snapshot;
}

MediaChanges CompareSnapshots(const MediaSnapshot& before, const MediaSnapshot& after) {
  MediaChanges changes;
  for (const auto& [letter, medium] : before) {
    if (medium.empty()) continue;
    const auto now = after.find(letter);
    // A medium that changes between two non-empty values shows in both masks, as removed and as
    // arrived.
    if (now == after.end() || now->second != medium) changes.removed |= Bit(letter);
  }
  for (const auto& [letter, medium] : after) {
    if (medium.empty()) continue;
    const auto was = before.find(letter);
    if (was == before.end() || was->second != medium) changes.arrived |= Bit(letter);
  }
  return changes;
}

DiscWatcher::DiscWatcher(HWND window, std::chrono::milliseconds interval, std::chrono::milliseconds idleInterval)
    : window_(window),
      interval_(interval),
      idleInterval_(std::max(interval, idleInterval)),
      drivesIni_(DrivesIniPath()),
      table_(LoadDriveTable()),
      known_(SnapshotOfTable(table_)) {
  // eventfd can fail and leave -1. Run then falls back to timed polls so it still notices stop_.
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
    // Writing to the eventfd wakes the thread's poll. The descriptor is closed only after join, so
    // the thread never polls a closed one.
    [[maybe_unused]] const auto written = ::write(stopFd_, &one, sizeof one);
  }
  if (thread_.joinable()) thread_.join();
  if (stopFd_ >= 0) ::close(stopFd_);
}

void DiscWatcher::Broadcast(WPARAM event, DWORD unitMask) {
  // No letters changed, so nothing is posted.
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
  const UdevMonitor devices;
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastChange = Clock::now();

  while (true) {
    // Without a udev daemon real drives tell nothing of their media: they are asked.
    const bool pollDrives = !devices.daemon && HasRealDrive(table_);
    // Without its wake-up descriptor the thread must look at stop_ now and then.
    const bool tick = pollDrives || drivesIni_.fd() < 0 || stopFd_ < 0;
    // Within kBusySpell of the last change the short interval applies, otherwise the idle one. The
    // constructor made the idle interval at least as long as the short one.
    const auto interval = Clock::now() - lastChange < kBusySpell ? interval_ : idleInterval_;
    pollfd fds[3] = {{stopFd_, POLLIN, 0}, {devices.fd(), POLLIN, 0}, {drivesIni_.fd(), POLLIN, 0}};
    // When nothing needs a timer, poll blocks until a descriptor is ready.
    const int ready = ::poll(fds, 3, tick ? static_cast<int>(interval.count()) : -1);
    if (stop_ || (ready > 0 && (fds[0].revents & POLLIN))) break;

    bool reloadTable = false;
    bool askDrives = pollDrives;
    if (fds[1].revents & POLLIN) {
      const UdevMonitor::Events events = devices.Take();
      askDrives = askDrives || events.driveChanged;
      reloadTable = events.drivesAdded;
    }
    // Polled when not watched: the call then compares the file itself.
    if ((fds[2].revents & POLLIN) || drivesIni_.fd() < 0) reloadTable = drivesIni_.TakeChange() || reloadTable;
    if (!reloadTable && !askDrives) continue;
    if (reloadTable) table_ = LoadDriveTable();

    // When drives need not be asked, known device media are kept, so only changes to the table
    // itself show.
    MediaSnapshot now = SnapshotOfTable(table_, askDrives ? nullptr : &known_);
    const MediaChanges changes = CompareSnapshots(known_, now);
    known_ = std::move(now);
    if (changes.arrived | changes.removed) lastChange = Clock::now();
    // Removals are posted before arrivals, so a swapped disc reads as a removal followed by an
    // arrival.
    Broadcast(DBT_DEVICEREMOVECOMPLETE, changes.removed);
    Broadcast(DBT_DEVICEARRIVAL, changes.arrived);
  }
}

}  // namespace platform::disc
