// M3U playlists: reading lines into entries (title, stored address, seconds) and writing
// entries back. Read as UTF-8 (a byte-order mark dropped) or, failing that, GB18030; written
// as UTF-8 without a mark. Only "#EXTINF:" lines describe the entry after them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnamp {

struct PlaylistEntry {
  std::string title;
  std::string path;  // stored form (MakeMediaUrl)
  int seconds = -1;  // -1: not known
  bool operator==(const PlaylistEntry&) const = default;
};

// The entries of a list's text; relative entries are resolved against listFolder.
std::vector<PlaylistEntry> ParseM3u(std::string_view bytes, const std::filesystem::path& listFolder);
// The text of a list: the header, then "#EXTINF:<seconds>,<title>" and the address of each
// entry (a file as its local path). Control characters in titles become spaces; an entry
// whose address holds a line break is left out.
std::string FormatM3u(const std::vector<PlaylistEntry>& entries);

// nullopt when the file cannot be read.
std::optional<std::vector<PlaylistEntry>> LoadM3uFile(const std::filesystem::path& file);
// Refuses names whose extension does not begin with ".m3u". Replaces the list whole, as
// settings files are (platform::WriteFileWhole): on any failure the old list stays and the
// answer is false; a link is written through and the file keeps its mode.
[[nodiscard]] bool SaveM3uFile(const std::filesystem::path& file, const std::vector<PlaylistEntry>& entries);

}  // namespace varnamp
