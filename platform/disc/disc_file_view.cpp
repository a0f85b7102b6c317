/*
 * Resolves drive paths such as E:\DIR\FILE against the drive table. The path is split into
 * components, the drive's medium is opened anew for each call, and that medium lists a folder or
 * opens a file. A process-wide, mutex-guarded set of sector numbers also lets tests make CD sector
 * reads fail. It is filled from an environment variable on the first query, unless a caller has
 * set it before.
 */
#include "platform/disc/disc_file_view.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/disc/drive_table.h"
#include "platform/disc/wildcard.h"

namespace platform::disc {

std::optional<DiscPath> ParseDiscPath(std::string_view text) {
  const std::optional<char> letter = DriveLetterOf(text);
  if (!letter) return std::nullopt;
  DiscPath path;
  path.letter = *letter;
  std::string_view rest = text.substr(2);
  while (!rest.empty()) {
    const std::size_t separator = rest.find_first_of("\\/");
    const std::string_view component = rest.substr(0, separator);
    if (component == "." || component == "..") return std::nullopt;
    if (!component.empty()) path.components.emplace_back(component);
    if (separator == std::string_view::npos) break;
    rest.remove_prefix(separator + 1);
  }
  return path;
}

std::vector<DiscEntry> FindDiscEntries(std::string_view pattern) {
  std::optional<DiscPath> path = ParseDiscPath(pattern);
  if (!path || path->components.empty()) return {};
  const std::optional<Drive> drive = FindDrive(path->letter);
  if (!drive) return {};
  std::unique_ptr<DiscMedium> medium = OpenDiscMedium(*drive);
  if (!medium) return {};
  // The last component is the pattern and the rest is the folder to list: E:\MPEGAV\*.DAT lists
  // MPEGAV and keeps the matching names.
  const std::string last = path->components.back();
  path->components.pop_back();
  std::optional<std::vector<DiscEntry>> entries = medium->List(path->components);
  if (!entries) return {};
  std::vector<DiscEntry> found;
  for (DiscEntry& entry : *entries)
    if (WildcardMatch(last, entry.name, true)) found.push_back(std::move(entry));
  return found;
}

std::unique_ptr<DiscFile> OpenDiscFile(std::string_view text) {
  const std::optional<DiscPath> path = ParseDiscPath(text);
  if (!path || path->components.empty()) return nullptr;
  const std::optional<Drive> drive = FindDrive(path->letter);
  if (!drive) return nullptr;
  std::unique_ptr<DiscMedium> medium = OpenDiscMedium(*drive);
  return medium ? medium->Open(path->components) : nullptr;
}

}  // namespace platform::disc

namespace platform::disc {

bool IsDrivePath(std::string_view text) {
  return text.size() > 3 && DriveLetterOf(text) && (text[2] == '\\' || text[2] == '/');
}

namespace {
struct UnreadableSectors {
  std::mutex mutex;
  std::set<std::int32_t> sectors;
  bool fromEnvironment = false;
};

UnreadableSectors& Unreadable() {
  static UnreadableSectors unreadable;
  return unreadable;
}

// Reads comma-separated decimal numbers and stops at the first text that is not one, so 1200,1201x
// gives 1200 and 1201.
std::set<std::int32_t> SectorsFromEnvironment() {
  std::set<std::int32_t> sectors;
  const char* text = std::getenv("MORVANE_DISC_FAIL_SECTORS");
  while (text && *text) {
    char* end = nullptr;
    const long sector = std::strtol(text, &end, 10);
    if (end == text) break;
    sectors.insert(static_cast<std::int32_t>(sector));
    text = *end == ',' ? end + 1 : end;
  }
  return sectors;
}
}  // namespace

void SetUnreadableDiscSectors(std::vector<std::int32_t> sectors) {
  UnreadableSectors& unreadable = Unreadable();
  std::lock_guard lock(unreadable.mutex);
  unreadable.sectors = std::set<std::int32_t>(sectors.begin(), sectors.end());
  unreadable.fromEnvironment = true;  // the set given replaces the environment's
}

bool IsUnreadableDiscSector(std::int32_t sector) {
  UnreadableSectors& unreadable = Unreadable();
  std::lock_guard lock(unreadable.mutex);
  // The environment is read once, on the first query, and only if no set was given before that.
  if (!unreadable.fromEnvironment) {
    unreadable.sectors = SectorsFromEnvironment();
    unreadable.fromEnvironment = true;
  }
  return unreadable.sectors.count(sector) != 0;
}

}  // namespace platform::disc
