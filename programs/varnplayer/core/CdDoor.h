// Opening and closing the doors of optical drives.
#pragma once

#include <functional>

namespace varnplayer {

// Moves the door of one drive (letter 'D'..'Z'); true when the drive did it. Until drives
// report door control, the installed control answers false for every drive.
using CdDoorControl = std::function<bool(char letter, bool open)>;

// Replaces the door control (an empty one puts back the default); returns the previous one.
CdDoorControl SetCdDoorControl(CdDoorControl control);

// 1 when the door moved. A letter code below 2 means the first optical drive.
int SetCdDoor(int open, char letter);
// Every optical drive in letter order; the result of the last one, 0 without drives.
int SetAllCdDoors(int open);

}  // namespace varnplayer
