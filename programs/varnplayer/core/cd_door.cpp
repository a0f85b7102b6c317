/*
 * Moves optical drive doors through one replaceable control function, which drive-table door
 * control fills by default. Letters are resolved and checked against the drive table before the
 * control is called. That lets a replacement installed through SetCdDoorControl see only known,
 * upper-case letters.
 */
#include "programs/varnplayer/core/cd_door.h"

#include <cctype>
#include <utility>
#include <vector>

#include "platform/disc/drive_table.h"

namespace varnplayer {
namespace {

// A function-local static, so the default is set up on first use and every caller shares the same
// slot.
CdDoorControl& DoorControl() {
  static CdDoorControl control = platform::disc::SetDriveDoor;
  return control;
}

}  // namespace

// std::exchange puts the new control in place and hands back the old one, so a caller can restore
// it afterwards.
CdDoorControl SetCdDoorControl(CdDoorControl control) {
  if (!control) control = platform::disc::SetDriveDoor;
  return std::exchange(DoorControl(), std::move(control));
}

int SetCdDoor(int open, char letter) {
  // Codes 0 and 1 (for example the '\0' of an empty default drive) pick the first drive in the
  // table. With no drives the result is 0.
  if (static_cast<unsigned char>(letter) < 2) {
    const std::vector<platform::disc::Drive> drives = platform::disc::LoadDriveTable();
    if (drives.empty()) return 0;
    letter = drives.front().letter;
  }
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (!platform::disc::FindDrive(letter)) return 0;
  return DoorControl()(letter, open != 0) ? 1 : 0;
}

int SetAllCdDoors(int open) {
  int result = 0;
  // Each call overwrites `result`, so only the last drive's outcome is returned, not whether any
  // door moved.
  for (const platform::disc::Drive& drive : platform::disc::LoadDriveTable()) result = SetCdDoor(open, drive.letter);
  return result;
}

bool CdDoorIsOpen(char letter) { return platform::disc::DriveDoorIsOpen(letter); }

}  // namespace varnplayer
