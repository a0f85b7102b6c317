// libFuzzer target: M3U playlists on arbitrary bytes. Every entry must have an address in
// UTF-8, no title may hold a line break, and writing the entries out and reading them back
// must never give more entries than were written (a title cannot plant one).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/base/text_encoding.h"
#include "programs/varnamp/core/m3u_playlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<varnamp::PlaylistEntry> entries = varnamp::ParseM3u(bytes, "/lists/folder");
  for (const varnamp::PlaylistEntry& entry : entries) {
    if (entry.path.empty() || !platform::IsValidUtf8(entry.path) || !platform::IsValidUtf8(entry.title)) std::abort();
    if (entry.title.find('\n') != std::string::npos || entry.seconds < -1) std::abort();
  }
  const std::string written = varnamp::FormatM3u(entries);
  if (varnamp::ParseM3u(written, "/lists/folder").size() > entries.size()) std::abort();
  return 0;
}
