/*
 * Reads and writes the playlist as plain lines. ReadPlaylist passes each line through a length
 * cap, a trailing white-space trim, legacy-text decoding and a file check. WritePlaylist joins the
 * entries with LF and hands the whole text to one file write.
 */
#include "programs/varnplayer/core/playlist.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/base/file_rewrite.h"
#include "platform/base/text_encoding.h"
#include "platform/disc/folder_lister.h"
#include "toolkit/core/path_helpers.h"

namespace varnplayer {
namespace {

void CutTrailingWhiteSpace(std::string& line) {
  while (!line.empty() && std::string_view(" \t\r\n\v\f").find(line.back()) != std::string_view::npos) line.pop_back();
}

}  // namespace

std::vector<std::string> ReadPlaylist(const std::string& path) {
  std::vector<std::string> kept;
  std::ifstream file(path, std::ios::binary);
  if (!file) return kept;
  std::string line;
  while (std::getline(file, line)) {
    // Over-long lines are skipped before trimming, so the cap also counts trailing white space and
    // any CR.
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
    // An entry holding CR or LF would split into several lines on reading, so it is counted and
    // left out.
    if (entry.find_first_of("\r\n") != std::string::npos) {
      ++result.skipped;
      continue;
    }
    text += entry;
    text += '\n';
  }
  result.written = platform::WriteFileWhole(path, text);
  return result;
}

bool IsPlaylistFile(const std::string& path) {
  std::string extension = GetPathExtension(path);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "vpl";
}

}  // namespace varnplayer
