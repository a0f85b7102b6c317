/*
 * Decides which block devices are optical drives from facts read through libudev. ScanBlockDevices
 * gathers a BlockDeviceFacts for every device in the block subsystem. IsOpticalDrive judges one
 * set of facts, and OpticalDriveNodes filters a list with it, then sorts the nodes and drops
 * repeats. The judging uses only the gathered facts, so it runs without libudev.
 */
#include "platform/disc/optical_drive_scan.h"

#include <libudev.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace platform::disc {
namespace {

// One deleter type with an overload for each libudev object serves all three unique_ptr types
// below.
struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};

// A null from libudev becomes an empty string, so an absent attribute simply fails each
// comparison.
std::string Text(const char* value) { return value != nullptr ? std::string(value) : std::string(); }

// Accepts "sr" followed by one or more digits only: "sr0" and "sr12" pass, while "sr", "sra" and
// "sr1a" do not.
bool IsCdRomDriverName(const std::string& sysname) {
  if (sysname.size() < 3 || sysname.compare(0, 2, "sr") != 0) return false;
  return std::all_of(sysname.begin() + 2, sysname.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Only trailing whitespace is removed, so a type read as "5\n" or "5 " still matches "5".
std::string Trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

}  // namespace

bool IsOpticalDrive(const BlockDeviceFacts& device) {
  // Partitions and devices without a node are never drives, whatever else they report.
  if (device.devnode.empty() || device.devtype != "disk") return false;
  return device.cdromProperty || IsCdRomDriverName(device.sysname) || Trimmed(device.scsiType) == "5";
}

std::vector<std::string> OpticalDriveNodes(const std::vector<BlockDeviceFacts>& devices) {
  std::vector<std::string> nodes;
  for (const BlockDeviceFacts& device : devices) {
    if (IsOpticalDrive(device)) nodes.push_back(device.devnode);
  }
  // Orders by length first, then as text: "/dev/sr2" (8 characters) comes before "/dev/sr10" (9),
  // which a plain string sort would reverse.
  std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  // Equal nodes sit next to each other after the sort, so unique removes every repeat.
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  return nodes;
}

std::vector<BlockDeviceFacts> ScanBlockDevices() {
  std::vector<BlockDeviceFacts> devices;
  std::unique_ptr<udev, UdevDeleter> context(udev_new());
  if (!context) return devices;
  std::unique_ptr<udev_enumerate, UdevDeleter> enumerate(udev_enumerate_new(context.get()));
  if (!enumerate) return devices;
  // Every block device: a property match would list only what the device manager's database
  // tagged, and it may not tag a drive without a disc.
  udev_enumerate_add_match_subsystem(enumerate.get(), "block");
  // When the scan fails, an empty list is returned, the same as a system with no block devices.
  if (udev_enumerate_scan_devices(enumerate.get()) < 0) return devices;
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
    // Each device is released at the end of its pass, after its values have been copied into
    // strings.
    std::unique_ptr<udev_device, UdevDeleter> device(
        udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
    if (!device) continue;
    BlockDeviceFacts facts;
    facts.sysname = Text(udev_device_get_sysname(device.get()));
    facts.devnode = Text(udev_device_get_devnode(device.get()));
    facts.devtype = Text(udev_device_get_devtype(device.get()));
    facts.cdromProperty = Text(udev_device_get_property_value(device.get(), "ID_CDROM")) == "1";
    facts.scsiType = Text(udev_device_get_sysattr_value(device.get(), "device/type"));
    devices.push_back(std::move(facts));
  }
  return devices;
}

}  // namespace platform::disc
