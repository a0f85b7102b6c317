// What the table of contents and file system of a disc tell about it.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::disc {

// True when the disc in the drive ("X:\" or longer) has an audio track. Folders and ISO
// images never do.
bool DriveHasAudioTrack(std::string_view driveText);

// A stable 32-bit serial number of a disc, given a drive root "X:\", a device node or an
// image path (.iso, .cue, .bin): an audio CD's from its table of contents, an ISO 9660
// disc's from its primary volume descriptor, a folder drive's from the folder's path.
// 0 when there is no medium.
std::uint32_t VolumeSerial(std::string_view driveDeviceOrImage);

}  // namespace platform::disc
