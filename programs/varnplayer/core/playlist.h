// The ".vpl" playlist: paths, one a line, each ended by LF. Lines are read whole (any
// length up to kMaxPlaylistLine bytes; longer ones are dropped), trailing white space is
// cut, and only lines naming an existing file are kept. Legacy lines in GB18030 are read
// as such. Writing replaces the playlist whole, as settings files are (platform::WriteFileWhole):
// a failed write leaves the old list, a link is written through and the file keeps its mode.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace varnplayer {

inline constexpr std::size_t kMaxPlaylistLine = 4096;

// The kept paths in file order; empty when the file cannot be read.
std::vector<std::string> ReadPlaylist(const std::string& path);

struct PlaylistWriteResult {
  bool written = false;
  int skipped = 0;  // paths holding a line break, which no line can carry
};
// Not written (and the old file untouched) when any step fails.
PlaylistWriteResult WritePlaylist(const std::string& path, const std::vector<std::string>& paths);

// True when the file name's extension is "vpl" (any case).
bool IsPlaylistFile(const std::string& path);

}  // namespace varnplayer
