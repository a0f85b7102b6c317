// The tray of a real optical drive.
#pragma once

#include <filesystem>

namespace platform::disc {

// Ejects (open) or closes the tray of a drive's device; false when the drive refuses
// (busy, locked, no tray) or the device cannot be opened.
bool SetRealDriveDoor(const std::filesystem::path& device, bool open);
// True when the drive reports its tray open.
bool RealDriveDoorIsOpen(const std::filesystem::path& device);

}  // namespace platform::disc
