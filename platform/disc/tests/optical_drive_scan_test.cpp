/*
 * Decides, from the facts about each block device, which devices are optical drives, and turns a
 * list of such facts into sorted, unique device nodes.
 */
#include "platform/disc/optical_drive_scan.h"

#include <gtest/gtest.h>

namespace platform::disc {
namespace {

// Fills the node as "/dev/" plus the sysname, so only a case built by hand can have no node.
BlockDeviceFacts Device(const char* sysname, const char* devtype, bool cdrom, const char* scsiType = "") {
  return {sysname, std::string("/dev/") + sysname, devtype, cdrom, scsiType};
}

TEST(OpticalDriveScan, DrivesAreListedWithOrWithoutADisc) {
  struct Case {
    const char* what;
    BlockDeviceFacts device;
    bool drive;
  };
  // A whole disk counts as a drive if it is tagged as a CD-ROM, named "sr" plus a number, or has
  // SCSI type 5. A partition does not count, nor "srv", nor a device without a node.
  const Case cases[] = {
      {"a drive the device manager tagged", Device("sr0", "disk", true), true},
      // An empty drive the manager did not tag (no media facts, or no database at all).
      {"an empty drive named by the CD-ROM driver", Device("sr1", "disk", false), true},
      {"an empty drive of SCSI type 5 under another name", Device("scd0", "disk", false, "5\n"), true},
      {"a hard disk", Device("sda", "disk", false, "0\n"), false},
      {"a virtual disk", Device("vda", "disk", false), false},
      {"a partition of a disc", Device("sr0p1", "partition", true), false},
      {"a name that only begins like the driver's", Device("srv", "disk", false), false},
      {"a device without a node", {"sr3", "", "disk", true, ""}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsOpticalDrive(c.device), c.drive) << c.what;
}

// sr2 appears twice and is listed once, sda is dropped, and sr10 sorts after sr2 by number, not by
// text.
TEST(OpticalDriveScan, NodesAreSortedByNumberAndListedOnce) {
  const std::vector<BlockDeviceFacts> devices = {Device("sr10", "disk", false), Device("sda", "disk", false),
                                                 Device("sr2", "disk", true), Device("sr2", "disk", true),
                                                 Device("sr0", "disk", false)};
  EXPECT_EQ(OpticalDriveNodes(devices), (std::vector<std::string>{"/dev/sr0", "/dev/sr2", "/dev/sr10"}));
}

}  // namespace
}  // namespace platform::disc
