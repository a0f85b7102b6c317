/*
 * Reads and writes M3U playlists. ParseM3u drops a byte-order mark, decodes the bytes with
 * platform::DecodeLegacyText and walks the lines. An "#EXTINF:" line is kept until the next
 * address line, which it describes; other "#" lines and blank lines are skipped. EntryPath turns
 * each address into a stored media URL. FormatM3u writes the reverse, while LoadM3uFile and
 * SaveM3uFile wrap the two around whole-file reads and writes.
 */
#include "programs/varnamp/core/m3u_playlist.h"


#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/base/file_rewrite.h"
#include "platform/base/folders.h"
#include "platform/base/log.h"
#include "platform/base/text_encoding.h"
#include "programs/varnamp/core/media_url.h"
#include "programs/varnamp/core/play_list_files.h"

namespace fs = std::filesystem;

namespace varnamp {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kExtInf = "#EXTINF:";

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool IsAddress(std::string_view line) {
  return IsStreamUrl(line) || IsCdTrackUrl(line) || StartsWithNoCase(line, kFilePrefix);
}

// "#EXTINF:<seconds>,<title>": no digits (or "-1") give -1; the title may be empty.
void ParseExtInf(std::string_view info, int& seconds, std::string& title) {
  // The seconds are the leading digits. The value stops growing at 100000000, which keeps the int
  // cast from overflowing. A leading "-", with a "1" after it taken as well, leaves -1. Example:
  // "#EXTINF:215,Song" gives 215 and "Song".
  std::string_view rest = info.substr(kExtInf.size());
  seconds = -1;
  if (!rest.empty() && rest.front() == '-') {
    rest.remove_prefix(rest.size() > 1 && rest[1] == '1' ? 2 : 1);
  } else {
    std::size_t digits = 0;
    long long value = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])) != 0) {
      if (value < 100000000) value = value * 10 + (rest[digits] - '0');
      ++digits;
    }
    if (digits > 0) seconds = static_cast<int>(value);
    rest.remove_prefix(digits);
  }
  if (!rest.empty() && rest.front() == ',') rest.remove_prefix(1);
  title = std::string(rest);
}

// Stream, CD-track and file-prefixed lines are kept as written. Anything else is a path, joined to
// the list's folder when relative and normalised lexically, so "a/../b.mp3" becomes the folder's
// b.mp3.
std::string EntryPath(std::string_view line, const fs::path& listFolder) {
  if (IsAddress(line)) return std::string(line);
  const fs::path entry(platform::NormalizeDataPath(line));
  const fs::path resolved = entry.is_absolute() ? entry : (listFolder / entry).lexically_normal();
  return MakeMediaUrl(resolved.string());
}

std::string CleanTitle(std::string title) {
  // Control bytes would break the one-line-per-field format, so each becomes a space; bytes from
  // 0x80 up stay, so UTF-8 survives.
  for (char& c : title) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return title;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool SaveFailed(const fs::path& file, const char* reason) {
  MORVANE_LOG(varnamp, Error, "%s: cannot save the list: %s", file.c_str(), reason);
  return false;
}

}  // namespace

std::vector<PlaylistEntry> ParseM3u(std::string_view bytes, const fs::path& listFolder) {
  if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
  const std::string text = platform::DecodeLegacyText(bytes);
  std::vector<PlaylistEntry> entries;
  std::string info;  // the last "#EXTINF:" line not yet used
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = TrimRight(std::string_view(text).substr(at, end - at));
    at = end + 1;
    if (!line.empty() && line.front() == '#') {
      // Only the latest EXTINF line counts; when several come in a row, the last one describes the
      // next entry.
      if (StartsWithNoCase(line, kExtInf)) info = std::string(line);
      continue;  // other comments and tags describe nothing
    }
    std::string_view trimmed = line;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front()))) trimmed.remove_prefix(1);
    if (trimmed.empty()) continue;
    PlaylistEntry entry;
    entry.path = EntryPath(trimmed, listFolder);
    if (!info.empty()) {
      ParseExtInf(info, entry.seconds, entry.title);
      info.clear();
    } else {
      entry.title = TitleForUrl(entry.path);
    }
    if (IsCdTrackUrl(entry.path) && entry.seconds == -1) entry.seconds = 0;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string FormatM3u(const std::vector<PlaylistEntry>& entries) {
  std::string text = "#EXTM3U\n";
  for (const PlaylistEntry& entry : entries) {
    const std::string address = StripMediaPrefix(entry.path);
    // An empty address, or one holding a line break, would break the pairing of EXTINF and address
    // lines on reload, so the entry is dropped.
    if (address.empty() || HasLineBreak(address)) continue;
    text += std::string(kExtInf) + std::to_string(entry.seconds) + "," + CleanTitle(entry.title) + "\n";
    text += address + "\n";
  }
  return text;
}

std::optional<std::vector<PlaylistEntry>> LoadM3uFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseM3u(bytes, file.parent_path());
}

bool SaveM3uFile(const fs::path& file, const std::vector<PlaylistEntry>& entries) {
  // Only the start of the extension is compared, so ".m3u8" passes as well.
  if (!StartsWithNoCase(file.extension().string(), ".m3u")) return SaveFailed(file, "not an .m3u file");
  const std::string text = FormatM3u(entries);
  if (!platform::WriteFileWhole(file, text)) return SaveFailed(file, std::strerror(errno));
  return true;
}

}  // namespace varnamp
