// Opening and closing the doors of optical drives.
#pragma once

#include <functional>

namespace varnplayer {

// Moves the door of one drive (letter 'D'..'Z'); true when the drive did it. The default
// moves the drive table's doors (real trays, virtual drives' doors).
using CdDoorControl = std::function<bool(char letter, bool open)>;

// Replaces the door control (an empty one puts back the default); returns the previous one.
CdDoorControl SetCdDoorControl(CdDoorControl control);

// 1 when the door moved. A letter code below 2 means the first optical drive.
int SetCdDoor(int open, char letter);
// Every optical drive in letter order; the result of the last one, 0 without drives.
int SetAllCdDoors(int open);
// True when the drive's door is open (false when the drive cannot tell).
bool CdDoorIsOpen(char letter);

}  // namespace varnplayer
