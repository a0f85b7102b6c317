// Which block devices are optical drives, whether or not they hold a disc.
#pragma once

#include <string>
#include <vector>

namespace platform::disc {

// What the system tells about one block device.
struct BlockDeviceFacts {
  std::string sysname;        // "sr0"
  std::string devnode;        // "/dev/sr0"
  std::string devtype;        // "disk" or "partition"
  bool cdromProperty = false; // the device manager tagged it ID_CDROM=1
  std::string scsiType;       // the SCSI peripheral type ("5" for a CD/DVD drive), when known
};

// An optical drive is a whole device with a node that the device manager tagged as one, that the
// kernel's CD-ROM driver named srN, or whose SCSI type is 5. None of these depend on a disc being
// in the drive (the manager may tag only drives it could read media facts from, or none at all
// when its database is missing).
bool IsOpticalDrive(const BlockDeviceFacts& device);

// The nodes of the optical drives among `devices`, sorted so that /dev/sr2 comes before /dev/sr10.
std::vector<std::string> OpticalDriveNodes(const std::vector<BlockDeviceFacts>& devices);

// Every block device the system knows (through libudev).
std::vector<BlockDeviceFacts> ScanBlockDevices();

}  // namespace platform::disc
