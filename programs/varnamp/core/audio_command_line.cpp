/*
 * Turns the words of a start into one startup request, and maps desktop device words to drive
 * roots. ParseAudioCommandLine first walks the words for a CD drive root, a device word or
 * "-appendlistonly"; the first of these to match ends the walk. It reads the drive table through
 * the loader only when a device word appears, and reuses it afterwards. A second walk takes the
 * first existing file. FindCdDrive and SplitCdDriveList handle the engine's list of CD roots in
 * 4-byte entries.
 */
#include "programs/varnamp/core/audio_command_line.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "programs/varnamp/core/media_url.h"
#include "toolkit/core/command_line_words.h"
#include "toolkit/core/path_helpers.h"

namespace varnamp {
namespace {

// Lengths must match too, since std::equal is given both end iterators.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// "/dev/srN" from the desktop's words; empty when the word names no such device.
std::string DevicePathOf(std::string_view word) {
  constexpr std::string_view kDevices = "/dev/";
  std::string device;
  if (StartsWithNoCase(word, "cdda://")) {
    word.remove_prefix(7);
    while (!word.empty() && word.back() == '/') word.remove_suffix(1);
    if (!word.starts_with("/")) device = std::string(kDevices) + std::string(word);
  }
  if (word.starts_with(kDevices)) device = word;
  // "/dev/" alone names no device and gives an empty result.
  return device.size() > kDevices.size() ? device : std::string();
}

bool NamesDevice(std::string_view word) { return !DevicePathOf(word).empty(); }

}  // namespace

std::optional<std::string> DriveRootOfDeviceWord(std::string_view word, const std::vector<platform::disc::Drive>& table) {
  const std::string device = DevicePathOf(word);
  if (device.empty()) return std::nullopt;
  for (const platform::disc::Drive& drive : table) {
    // Virtual drives are skipped, and the first real drive with that source wins.
    if (!drive.isVirtual && drive.source == device) return drive.Root();
  }
  return std::nullopt;
}

StartupChoice ParseAudioCommandLine(std::string_view commandLine, bool skipProgramWord,
                                    const DriveTableLoader& loadDriveTable) {
  CCommandLineWords words(commandLine);
  words.Split();
  const int first = skipProgramWord ? 1 : 0;
  StartupChoice choice;
  std::optional<std::vector<platform::disc::Drive>> driveTable;
  for (int i = first; i < words.GetCount(); ++i) {
    const std::string_view word = words[i];
    // A drive root ends the walk at once, even after a "-appendlistonly" seen earlier.
    if (platform::disc::IsCdDriveRoot(word)) {
      choice.kind = StartupRequest::AudioCd;
      choice.drive = std::string(word);
      return choice;
    }
    // The table is loaded once, at the first device word, and later device words reuse it.
    if (NamesDevice(word) && !driveTable) driveTable = loadDriveTable();
    if (const std::optional<std::string> root = driveTable ? DriveRootOfDeviceWord(word, *driveTable) : std::nullopt) {
      choice.kind = StartupRequest::AudioCd;
      choice.drive = *root;
      return choice;
    }
    if (EqualNoCase(word, "-appendlistonly")) {
      if (i + 1 >= words.GetCount()) return choice;  // nothing follows: no request at all
      // If the following word is not a file, the walk goes on, and the second pass may still pick
      // a file from the words.
      if (FileExists(words[i + 1], false)) {
        choice.kind = StartupRequest::AppendOnly;
        choice.path = words[i + 1];
        return choice;
      }
    }
  }
  // The second pass takes the first existing file anywhere: "-appendlistonly missing.mp3 a.mp3"
  // ends as AddAndPlay of a.mp3.
  for (int i = first; i < words.GetCount(); ++i) {
    if (FileExists(words[i], false)) {
      choice.kind = StartupRequest::AddAndPlay;
      choice.path = words[i];
      return choice;
    }
  }
  return choice;
}

int FindCdDrive(const std::vector<std::string>& drives, std::string_view drive) {
  for (std::size_t i = 0; i < drives.size(); ++i) {
    if (EqualNoCase(drives[i], drive)) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> SplitCdDriveList(const char* list, int count, int bytes) {
  std::vector<std::string> drives;
  if (list == nullptr) return drives;
  // Reads at most count entries, and only those fully inside bytes: count 3 with bytes 8 gives two
  // roots. strnlen caps an entry without a NUL at 4 characters.
  for (int k = 0; k < count && (k + 1) * 4 <= bytes; ++k) {
    const char* entry = list + k * 4;
    drives.emplace_back(entry, strnlen(entry, 4));
  }
  return drives;
}

}  // namespace varnamp
