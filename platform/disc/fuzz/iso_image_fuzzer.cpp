// libFuzzer target: an ISO 9660 image (2048-byte sectors, Joliet and Rock Ridge) read through
// the disc file view: its folders listed, its files opened and read. Seeds: small images made
// with genisoimage (-J -R), one with a Video CD's folders.
#include <cstddef>
#include <cstdint>

#include "platform/disc/disc_medium.h"
#include "platform/disc/fuzz/disc_walk.h"
#include "tests/support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto image = fuzz_support::WriteFuzzFile("disc.iso", data, size);
  if (auto medium = platform::disc::OpenIsoImageMedium(image)) fuzz_support::WalkMedium(*medium);
  return 0;
}
