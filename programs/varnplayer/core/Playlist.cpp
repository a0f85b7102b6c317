/*
 * Reads and writes .vpl playlists, one path per line. Reading keeps a line only if it is no longer
 * than kMaxPlaylistLine, is not blank once trailing white space is cut, and is accepted by
 * IsFilePath after decoding from the legacy encoding. Writing goes through a temporary file beside
 * the playlist, which is flushed and then renamed over it, so a failure leaves any old playlist
 * untouched.
 */
#include "programs/varnplayer/core/Playlist.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/base/text_encoding.h"
#include "platform/disc/folder_lister.h"
#include "toolkit/core/PathHelpers.h"

namespace varnplayer {
namespace {

void CutTrailingWhiteSpace(std::string& line) {
  while (!line.empty() && std::string_view(" \t\r\n\v\f").find(line.back()) != std::string_view::npos) line.pop_back();
}

// Loops over short writes and retries a write interrupted by a signal; any other error, or a write
// of zero bytes, fails.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

std::vector<std::string> ReadPlaylist(const std::string& path) {
  std::vector<std::string> kept;
  std::ifstream file(path, std::ios::binary);
  if (!file) return kept;
  std::string line;
  while (std::getline(file, line)) {
    // Overlong lines are skipped whole rather than cut.
    if (line.size() > kMaxPlaylistLine) continue;
    CutTrailingWhiteSpace(line);
    if (line.empty()) continue;
    const std::string name = platform::DecodeLegacyText(line);
    if (platform::disc::IsFilePath(name)) kept.push_back(name);
  }
  return kept;
}

PlaylistWriteResult WritePlaylist(const std::string& path, const std::vector<std::string>& paths) {
  PlaylistWriteResult result;
  std::string text;
  for (const std::string& entry : paths) {
    // An entry with a line break would split into two entries on reading, so it is counted in
    // skipped instead.
    if (entry.find_first_of("\r\n") != std::string::npos) {
      ++result.skipped;
      continue;
    }
    text += entry;
    text += '\n';
  }
  // A temporary file next to the playlist, so the rename stays within one file system.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return result;
  ::fchmod(fd, 0644);
  const bool wrote = WriteAll(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!wrote || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return result;
  }
  result.written = true;
  return result;
}

bool IsPlaylistFile(const std::string& path) {
  std::string extension = GetPathExtension(path);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "vpl";
}

}  // namespace varnplayer
