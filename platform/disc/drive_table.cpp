/*
 * Builds the drive table afresh on every call, from the optical drives found on the system and
 * from the [Drives] and [Doors] sections of drives.ini, and writes those sections to insert,
 * eject, open or close virtual discs. LoadDriveTable does all the building. FindDrive rebuilds the
 * whole table and searches it, and IsCdDriveRoot, SetDriveDoor and DriveDoorIsOpen go through
 * FindDrive, so each of those calls rescans block devices and rereads the file. Writers look up
 * the existing key through KeyOf, so a drive written as "e" or "E:" is updated in place rather
 * than gaining a second key.
 */
#include "platform/disc/drive_table.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <system_error>

#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/disc/optical_drive_scan.h"
#include "platform/disc/real_drive_door.h"

namespace platform::disc {
namespace fs = std::filesystem;

namespace {
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

fs::path DrivesIniPath() {
  // A set, non-empty MORVANE_DRIVES wins; an empty value falls back to the settings folder.
  if (const char* env = std::getenv("MORVANE_DRIVES"); env != nullptr && *env != '\0') return env;
  return platform::SettingsFolder() / "drives.ini";
}

// Only the first two characters are checked: "e:\x" gives 'E', while "1:" or "E" alone gives
// nullopt.
std::optional<char> DriveLetterOf(std::string_view text) {
  if (text.size() < 2 || text[1] != ':') return std::nullopt;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return letter;
}

// fs::status follows symlinks, and any stat error counts as no disc. Extensions are compared in
// lower case, so "DISC.ISO" is an IsoImage, and a lone .bin is taken as a CueImage too.
MediumKind ClassifySource(const fs::path& source) {
  if (source.empty()) return MediumKind::None;
  std::error_code error;
  const auto status = fs::status(source, error);
  if (error) return MediumKind::None;
  if (fs::is_directory(status)) return MediumKind::Folder;
  if (fs::is_block_file(status)) return MediumKind::Device;
  if (!fs::is_regular_file(status)) return MediumKind::None;
  const std::string ext = Lower(source.extension().string());
  if (ext == ".iso") return MediumKind::IsoImage;
  if (ext == ".cue" || ext == ".bin") return MediumKind::CueImage;
  return MediumKind::None;
}

namespace {
// The first of "E", "E:" and "E:\" present in [Doors] decides, so "E=closed" hides a later
// "E:=open". Only "open", in any case, means open.
bool DoorIsOpen(const fs::path& ini, char letter) {
  for (const std::string& key : {std::string(1, letter), std::string{letter, ':'}, std::string{letter, ':', '\\'}}) {
    if (const auto value = platform::ReadProfileString(ini, kDoorsSection, key)) return Lower(*value) == "open";
  }
  return false;
}
}  // namespace

std::vector<Drive> LoadDriveTable() {
  std::vector<Drive> drives;
  std::set<char> taken;
  char next = 'D';
  // Real drives take consecutive letters from D in the order the scan returns them; past Z the
  // rest are dropped.
  for (const std::string& node : OpticalDriveNodes(ScanBlockDevices())) {
    if (next > 'Z') break;
    Drive drive;
    drive.letter = next++;
    drive.source = node;
    drive.kind = MediumKind::Device;
    taken.insert(drive.letter);
    drives.push_back(std::move(drive));
  }

  const fs::path ini = DrivesIniPath();
  for (const std::string& key : platform::ReadProfileSectionKeys(ini, kDrivesSection)) {
    // A one-letter key "E" gets ":" appended so DriveLetterOf accepts it.
    const std::optional<char> letter = DriveLetterOf(key.size() == 1 ? key + ":" : key);
    // Letters below D or already taken by a real drive or an earlier key are skipped, so of "E"
    // and "E:" the first listed wins.
    if (!letter || *letter < 'D' || taken.count(*letter)) continue;
    // Only "E", "E:" and "E:\" forms pass; "E:x" or "E:\x" is skipped.
    if (key.size() > 3 || (key.size() == 3 && key[2] != '\\')) continue;
    const std::string value = platform::ReadProfileString(ini, kDrivesSection, key).value_or("");
    Drive drive;
    drive.letter = *letter;
    drive.isVirtual = true;
    drive.doorOpen = DoorIsOpen(ini, *letter);
    // With the door open the drive shows no medium although its value stays in the file. A value
    // naming nothing usable also leaves source empty.
    drive.kind = drive.doorOpen ? MediumKind::None : ClassifySource(value);
    if (drive.kind != MediumKind::None) drive.source = value;
    taken.insert(drive.letter);
    drives.push_back(std::move(drive));
  }
  // Real and virtual drives are merged into one letter order here.
  std::sort(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  return drives;
}

std::optional<Drive> FindDrive(char letter) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (Drive& drive : LoadDriveTable())
    if (drive.letter == letter) return std::move(drive);
  return std::nullopt;
}

bool IsCdDriveRoot(std::string_view text) {
  const std::optional<char> letter = DriveLetterOf(text);
  if (!letter || text.size() > 3 || (text.size() == 3 && text[2] != '\\' && text[2] != '/')) return false;
  return FindDrive(*letter).has_value();
}

namespace {
// The key naming `letter` as written in drives.ini ("E", "E:" or "e"), or the plain letter.
std::string KeyOf(const fs::path& ini, char letter) {
  for (const std::string& key : platform::ReadProfileSectionKeys(ini, kDrivesSection)) {
    const std::optional<char> keyLetter = DriveLetterOf(key.size() == 1 ? key + ":" : key);
    // Both sides are upper case, because DriveLetterOf upper-cases and callers pass an upper-cased
    // letter.
    if (keyLetter == letter) return key;
  }
  return std::string(1, letter);
}
}  // namespace

bool InsertVirtualDisc(char letter, const fs::path& source) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (letter < 'D' || letter > 'Z') return false;
  std::error_code error;
  // The source is stored absolute so the value does not depend on this process's working
  // directory; whether it exists is not checked.
  const fs::path absolute = fs::absolute(source, error);
  if (error) return false;
  const fs::path ini = DrivesIniPath();
  const std::string value = absolute.string();
  // One line per drive: a path with a line break cannot be stored.
  if (value.find_first_of("\r\n") != std::string::npos) return false;
  // If the door was open, "closed" is written under the plain letter, which DoorIsOpen reads
  // before "E:" and "E:\".
  if (!platform::WriteProfileString(ini, kDrivesSection, KeyOf(ini, letter), value)) return false;
  // A disc put in closes the door.
  return !DoorIsOpen(ini, letter) || platform::WriteProfileString(ini, kDoorsSection, std::string(1, letter), "closed");
}

bool SetDriveDoor(char letter, bool open) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const std::optional<Drive> drive = FindDrive(letter);
  if (!drive) return false;
  // A real drive is driven through its device node; a virtual one only records the state.
  if (!drive->isVirtual) return SetRealDriveDoor(drive->source, open);
  // The state is written under the plain letter, the key DoorIsOpen checks first.
  return platform::WriteProfileString(DrivesIniPath(), kDoorsSection, std::string(1, letter), open ? "open" : "closed");
}

bool DriveDoorIsOpen(char letter) {
  const std::optional<Drive> drive = FindDrive(letter);
  if (!drive) return false;
  // A virtual drive's door comes from the freshly loaded table, that is from drives.ini as it is
  // now.
  return drive->isVirtual ? drive->doorOpen : RealDriveDoorIsOpen(drive->source);
}

bool EjectVirtualDisc(char letter) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const fs::path ini = DrivesIniPath();
  const std::string key = KeyOf(ini, letter);
  // An absent key means no such virtual drive. An existing one keeps its key with an empty value,
  // so the drive stays in the table without a disc.
  if (!platform::ReadProfileString(ini, kDrivesSection, key)) return false;
  return platform::WriteProfileString(ini, kDrivesSection, key, std::string_view{});
}

}  // namespace platform::disc
