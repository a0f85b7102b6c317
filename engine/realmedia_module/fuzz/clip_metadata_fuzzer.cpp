// libFuzzer target: the engine module's reading of a clip's container (its five texts) on
// arbitrary bytes written as a .rm file. FFmpeg's demultiplexer runs uninstrumented.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/realmedia_module/clip_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path clip = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "clip-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return std::filesystem::path(pattern) / "clip.rm";
  }();
  std::ofstream(clip, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  ReadClipMetadata(clip.string());
  return 0;
}
