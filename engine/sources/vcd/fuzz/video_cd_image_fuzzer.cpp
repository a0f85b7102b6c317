// libFuzzer target: a Video CD as the Video CD player finds it, from a raw Mode 2 image (2352
// bytes a sector, one MODE2/2352 track): the ISO 9660 tree of the disc with its XA
// attributes (Form 2 files read as 2324-byte payloads), the VCD and MPEGAV folders listed,
// the track files opened and read, and the player's track list made from their names.
// Seeds: Video CD trees as raw Mode 2 sectors.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sources/vcd/vcd_track_list.h"
#include "platform/disc/disc_medium.h"
#include "platform/disc/fuzz/disc_walk.h"
#include "tests/support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t kSheet[] = "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
  const auto sheet = fuzz_support::WriteFuzzFile("disc.cue", kSheet, sizeof kSheet - 1);
  fuzz_support::WriteFuzzFile("disc.bin", data, size);
  auto medium = platform::disc::OpenCdMedium(sheet);
  if (!medium) return 0;
  fuzz_support::WalkMedium(*medium);
  std::vector<std::string> names;
  if (const auto tracks = medium->List({"MPEGAV"}))
    for (const auto& entry : *tracks) names.push_back(entry.name);
  const std::vector<std::string> addresses = VcdTrackAddresses("E:\\", names);
  if (addresses.size() > kVcdMaxTracks) std::abort();
  return 0;
}
