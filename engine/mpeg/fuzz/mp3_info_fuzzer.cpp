// libFuzzer target: MP3 file information (ID3v1 and ID3v2 tags, frame headers, the Xing
// header, the playing time) of a file holding the input. The tag's texts stay terminated, and
// the size of a tag read from its header is never negative.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/mpeg/mp3_info.h"
#include "tests/support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 10 && vplayer::Id3v2TagBytes(data) < 0) std::abort();
  const auto path = fuzz_support::WriteFuzzFile("clip.mp3", data, size);
  vplayer::Mp3FileInfo info{};
  if (vplayer::ReadMp3Info(path.c_str(), &info) == 0) return 0;
  if ((info.flags & ~3u) != 0) std::abort();
  for (const char* text : {info.title, info.artist, info.album, info.comment})
    if (text[30] != 0 || text[31] != 0) std::abort();
  return 0;
}
