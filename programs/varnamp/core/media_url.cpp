/*
 * Turns user text and paths into stored playlist addresses and back. It also tells what a local
 * path is by a stat call and its extension. Every prefix test goes through StartsWithNoCase, so
 * scheme case never matters.
 */
#include "programs/varnamp/core/media_url.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

namespace varnamp {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // The size check comes first, so strncasecmp never reads past the end of text.
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool IsStreamUrl(std::string_view text) {
  return std::any_of(kStreamSchemes.begin(), kStreamSchemes.end(),
                     [text](std::string_view scheme) { return StartsWithNoCase(text, scheme); });
}

bool IsCdTrackUrl(std::string_view text) { return StartsWithNoCase(text, kCdTrackPrefix); }

std::string MakeMediaUrl(std::string_view pathOrUrl) {
  if (IsStreamUrl(pathOrUrl) || IsCdTrackUrl(pathOrUrl) || StartsWithNoCase(pathOrUrl, kFilePrefix))
    return std::string(pathOrUrl);
  return std::string(kFilePrefix) + std::string(pathOrUrl);
}

std::string StripMediaPrefix(std::string_view url) {
  if (StartsWithNoCase(url, kFilePrefix)) url.remove_prefix(kFilePrefix.size());
  return std::string(url);
}

std::optional<std::string> AcceptedUrlText(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t last = text.find_last_not_of(kBlanks);
  return std::string(text.substr(first, last - first + 1));
}

bool GetPathKind(const std::string& path, int* kind) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    *kind = kPathFolder;
    return true;
  }
  if (!S_ISREG(info.st_mode)) return false;
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  // The dot must come after the last slash, so "/a.b/c" has no extension. The whole rest must
  // equal ".m3u" in any case: "x.M3U" is a playlist, "x.m3u8" is a media file.
  const bool m3u = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                   strcasecmp(path.c_str() + dot, ".m3u") == 0;
  *kind = m3u ? kPathPlaylist : kPathMediaFile;
  return true;
}

}  // namespace varnamp
