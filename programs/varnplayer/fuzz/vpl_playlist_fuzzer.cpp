// libFuzzer target: the ".vpl" playlist reader on arbitrary bytes (any line length, line
// endings, legacy GB18030 lines). Every path it keeps is UTF-8 on one line and names a file
// that exists, and writing the kept paths out and reading them back gives the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/text_encoding.h"
#include "platform/disc/folder_lister.h"
#include "programs/varnplayer/core/playlist.h"
#include "tests/support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto list = fuzz_support::WriteFuzzFile("list.vpl", data, size);
  const std::vector<std::string> kept = varnplayer::ReadPlaylist(list.string());
  for (const std::string& path : kept) {
    if (path.empty() || !platform::IsValidUtf8(path) || path.find('\n') != std::string::npos) std::abort();
    if (!platform::disc::IsFilePath(path)) std::abort();
  }
  const std::string copy = (fuzz_support::FuzzFolder() / "copy.vpl").string();
  const varnplayer::PlaylistWriteResult written = varnplayer::WritePlaylist(copy, kept);
  if (!written.written || written.skipped != 0) std::abort();
  if (varnplayer::ReadPlaylist(copy) != kept) std::abort();
  return 0;
}
