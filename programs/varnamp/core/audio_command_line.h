// The audio player's command line: which word decides what a start (or a hand-over from a
// second start) puts into the playlist.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disc/drive_table.h"

namespace varnamp {

enum class StartupRequest { None, AddAndPlay, AppendOnly, AudioCd };

struct StartupChoice {
  StartupRequest kind = StartupRequest::None;
  std::string path;   // AddAndPlay, AppendOnly
  std::string drive;  // AudioCd: the word as given ("D:\"), or the root a device word maps to
  bool operator==(const StartupChoice&) const = default;
};

// The drive root of a word the desktop hands over for an audio CD: "/dev/srN" or
// "cdda://srN/" (also "cdda:///dev/srN") becomes the root ("D:\") of the drive of `table`
// whose device it is. None for any other word or a device the table does not know.
std::optional<std::string> DriveRootOfDeviceWord(std::string_view word, const std::vector<platform::disc::Drive>& table);

// Reads the drive table; asked only when a word names a device.
using DriveTableLoader = std::function<std::vector<platform::disc::Drive>()>;

// What the words of `commandLine` ask for (from the second word when `skipProgramWord`):
// the first optical drive root, "-appendlistonly" followed by an existing file, or else the
// first existing file. "-appendlistonly" as the last word stops with no request. The drive
// table is read at most once, at the first device word; a line of files never reads it.
StartupChoice ParseAudioCommandLine(std::string_view commandLine, bool skipProgramWord,
                                    const DriveTableLoader& loadDriveTable);

// The index of `drive` among the roots the engine lists, compared without regard to case;
// -1 when none is equal.
int FindCdDrive(const std::vector<std::string>& drives, std::string_view drive);

// The roots of an EnumCdDrives answer: `count` entries of 4 bytes ("D:\" and a NUL) in `bytes`.
std::vector<std::string> SplitCdDriveList(const char* list, int count, int bytes);

}  // namespace varnamp
