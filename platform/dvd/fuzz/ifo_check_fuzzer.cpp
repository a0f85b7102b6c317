// libFuzzer target: the checks of DVD information files on arbitrary bytes. The first byte
// chooses the video manager's check (even) or the title set's (odd); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/dvd/dvd_ifo_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> file(data + 1, size - 1);
  if (data[0] & 1) {
    platform::dvd::CheckTitleSetIfo(file);
  } else {
    platform::dvd::DvdVideoManagerInfo manager;
    if (platform::dvd::CheckVideoManagerIfo(file, &manager).empty() &&
        (manager.titleSets < 1 || manager.titleSets > 99 || manager.titles.empty()))
      std::abort();
  }
  return 0;
}
