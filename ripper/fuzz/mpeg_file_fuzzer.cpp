// Fuzz target: the MPEG audio file tools' header search and tag reading on arbitrary files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ripper/core/mpg_tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/mpeg_file_fuzzer_" + std::to_string(::getpid()) + ".mp3";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  ripper::TMPEGAudio audio;
  audio.SetFormatString("%T% %A,R,40,*% %BR% %FL% %D%");
  audio.OpenFile(path);
  if (audio.IsValid() && audio.HeaderPosition() >= static_cast<int64_t>(size)) __builtin_trap();
  return 0;
}
