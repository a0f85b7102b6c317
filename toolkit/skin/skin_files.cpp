/*
 * Maps names from a skin.ini onto real files inside the skin's folder, matching each path part
 * regardless of case. It refuses absolute names, ".." parts and anything whose canonical path
 * leaves the folder. The rest of the file builds the skin list for the option pages: folders
 * holding a skin.ini, each with a title, plus a rule for which entry to select.
 */
#include "toolkit/skin/skin_files.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>
#include <vector>

#include "toolkit/core/ini_file.h"

namespace skin {
namespace {
namespace fs = std::filesystem;

// Compares byte by byte using std::tolower, so the result follows the current C locale.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Empty parts and "." parts are dropped, so "a//./b\c" gives a, b and c. A ".." part is kept, so
// the caller can reject it.
std::vector<std::string> SplitParts(std::string_view name) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : name) {
    if (c == '/' || c == '\\') {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty() && part != ".") parts.push_back(part);
  return parts;
}

std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& part) {
  std::error_code ec;
  // An exact match is tried first, so the directory scan only runs when the spelling differs in
  // case. An error from exists or from iteration ends the search with nullopt.
  if (fs::exists(dir / part, ec)) return dir / part;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameIgnoringCase(it->path().filename().string(), part)) return it->path();
  }
  return std::nullopt;
}

bool IsAbsoluteName(std::string_view name) {
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return true;
  // A second character of ':' marks a drive-letter name such as "C:x", even without a separator.
  return name.size() >= 2 && name[1] == ':';  // drive letter
}
}  // namespace

std::optional<fs::path> ResolveSkinFile(const fs::path& folder, std::string_view name) {
  if (name.empty() || IsAbsoluteName(name)) return std::nullopt;
  const std::vector<std::string> parts = SplitParts(name);
  if (parts.empty()) return std::nullopt;
  fs::path path = folder;
  for (const std::string& part : parts) {
    if (part == "..") return std::nullopt;
    auto next = FindEntry(path, part);
    if (!next) return std::nullopt;
    path = std::move(*next);
  }
  std::error_code ec;
  const fs::path real = fs::canonical(path, ec);
  const fs::path base = fs::canonical(folder, ec);
  // Directories and other non-regular files are rejected, as is any failure from the canonical
  // calls.
  if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
  // The name is accepted only if the canonical folder is a prefix of the canonical target. A link
  // inside the skin pointing elsewhere stops the match before base.end().
  const auto [baseEnd, realIt] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
  if (baseEnd != base.end()) return std::nullopt;
  // The returned path is the resolved one built from the folder, not the canonical one.
  return path;
}

std::string SafeSkinName(std::string_view name) {
  // Any name that could leave the skins folder, or an empty one, falls back to "default".
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos)
    return "default";
  return std::string(name);
}

std::vector<std::string> ListSkinCandidates(const std::filesystem::path& skinsFolder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(skinsFolder, error)) {
    const std::string name = entry.path().filename().string();
    // Skipping names that contain '.' also drops "." and "..".
    if (!entry.is_directory(error) || name.find('.') != std::string::npos) continue;
    if (std::filesystem::is_regular_file(entry.path() / "skin.ini", error)) names.push_back(name);
  }
  // Sorting by bytes makes the order independent of directory iteration order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<SkinChoice> ListSkins(const std::filesystem::path& skinsFolder) {
  std::vector<SkinChoice> skins;
  for (std::string& folder : ListSkinCandidates(skinsFolder)) {
    std::string title = CIniFile((skinsFolder / folder / "skin.ini").string()).GetString("FUNCTION_INFO", "SkinTitle");
    if (title.size() > 256) title.resize(256);
    // An empty or missing SkinTitle falls back to the folder name, so every entry has a label.
    if (title.empty()) title = folder;
    skins.push_back({std::move(folder), std::move(title)});
  }
  return skins;
}

int ChooseSkinIndex(const std::vector<SkinChoice>& skins, const std::string& current, int storedIndex) {
  for (std::size_t i = 0; i < skins.size(); ++i)
    if (SameIgnoringCase(skins[i].folder, current)) return static_cast<int>(i);
  // The first case-insensitive name match wins. Otherwise a stored index is used only if it is
  // within range.
  if (storedIndex >= 0 && storedIndex < static_cast<int>(skins.size())) return storedIndex;
  return skins.empty() ? -1 : 0;
}

}  // namespace skin
