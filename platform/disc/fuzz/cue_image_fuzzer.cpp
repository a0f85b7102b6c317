// libFuzzer target: the cue sheet image reader on an arbitrary sheet and file. The input is
// the sheet's length (two bytes), the sheet, then the bytes of the one file it may name as
// "data.bin" or "data.wav". An image that opens reads every sector of its layout without
// faults (reads may fail, never crash or read out of bounds).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/disc/cd_reader_impl.h"
#include "tests/support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t sheetSize = std::min<size_t>(size - 2, static_cast<size_t>(data[0]) << 8 | data[1]);
  const auto sheet = fuzz_support::WriteFuzzFile("disc.cue", data + 2, sheetSize);
  fuzz_support::WriteFuzzFile("data.bin", data + 2 + sheetSize, size - 2 - sheetSize);
  fuzz_support::WriteFuzzFile("data.wav", data + 2 + sheetSize, size - 2 - sheetSize);
  const auto reader = platform::disc::CueImageReader::Open(sheet);
  if (!reader) return 0;
  const auto& layout = reader->Layout();
  // Bounded: a sheet may declare long gaps of silence that no file holds.
  const std::int32_t end = std::min<std::int32_t>(layout.leadOutSector, 4096);
  std::vector<uint8_t> sector(platform::disc::kCdFrameBytes);
  for (std::int32_t lsn = 0; lsn < end; ++lsn) {
    reader->ReadAudio(lsn, 1, sector.data());
    reader->ReadData(lsn, sector.data());
    reader->ReadMode2(lsn, sector.data());
  }
  return 0;
}
