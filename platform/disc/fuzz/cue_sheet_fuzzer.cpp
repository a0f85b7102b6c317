// libFuzzer target: the cue sheet parser on arbitrary text. A parsed sheet has tracks with
// rising numbers, each in a file the sheet names, with its index 1 not before its index 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/disc/cue_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto sheet = platform::disc::ParseCueSheet(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!sheet) return 0;
  if (sheet->tracks.empty()) std::abort();
  int previous = 0;
  for (const auto& track : sheet->tracks) {
    if (track.number <= previous || track.file >= sheet->files.size()) std::abort();
    if (track.index0 && *track.index0 > track.index1) std::abort();
    previous = track.number;
  }
  return 0;
}
