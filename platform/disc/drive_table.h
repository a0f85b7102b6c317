// The drive table: optical drives named "X:\" the same way in every process.
//
// Real drives (optical drives from libudev, with or without a disc, sorted) get D:, E:, ... Virtual drives come from
// drives.ini ($MORVANE_DRIVES, else the settings folder): section [Drives], one key per
// letter whose value is a folder, an .iso, or a .cue/.bin image; an empty value is a drive
// with no disc; section [Doors] marks the drives whose door is open. A virtual drive whose letter a real drive has is ignored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::disc {

enum class MediumKind {
  None,      // no disc
  Device,    // a real drive's block device
  Folder,    // a folder standing for a disc
  IsoImage,  // an ISO 9660 image of 2048-byte sectors
  CueImage,  // a .cue sheet (or its .bin) with raw sectors, audio and data tracks
};

struct Drive {
  char letter = 'D';
  bool isVirtual = false;
  std::filesystem::path source;  // device node, folder or image; empty when no disc
  MediumKind kind = MediumKind::None;
  bool doorOpen = false;  // virtual drives: the door is open (the disc stays in drives.ini)

  std::string Root() const { return std::string{letter, ':', '\\'}; }
};

inline constexpr const char* kDrivesSection = "Drives";
// Door states of virtual drives: key = letter, value "open" (absent or anything else: closed).
inline constexpr const char* kDoorsSection = "Doors";

std::filesystem::path DrivesIniPath();

// Every drive, sorted by letter.
std::vector<Drive> LoadDriveTable();
std::optional<Drive> FindDrive(char letter);

// The drive letter (upper case) of a text that begins "X:" (a root "X:\", or a path below it).
std::optional<char> DriveLetterOf(std::string_view text);

// True when the text is the root of an optical drive of the table: "X:\", "X:/" or "X:".
bool IsCdDriveRoot(std::string_view text);

// What a virtual drive's value stands for; None when it is empty or names nothing usable.
MediumKind ClassifySource(const std::filesystem::path& source);

// Puts a disc (folder or image) into a virtual drive, creating the drive when needed.
// False when the letter is not D-Z, the path holds a line break, or drives.ini cannot be
// written.
bool InsertVirtualDisc(char letter, const std::filesystem::path& source);
// Opens or closes a drive's door. A real drive ejects or closes its tray (false when it
// cannot, also when the drive is busy). A virtual drive keeps its disc while the door is
// open but shows no medium, so the disc watcher sees it removed, and inserted on closing.
// False when there is no such drive or drives.ini cannot be written.
bool SetDriveDoor(char letter, bool open);

// Whether a drive's door is open: virtual drives as drives.ini says, real drives as their
// tray reports. False when there is no such drive or it cannot tell.
bool DriveDoorIsOpen(char letter);

// Leaves the virtual drive without a disc. False when there is no such virtual drive or
// drives.ini cannot be written.
bool EjectVirtualDisc(char letter);

}  // namespace platform::disc
