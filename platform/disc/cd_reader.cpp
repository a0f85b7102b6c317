/*
 * Opens CD readers and puts bounds checks and locking in front of their reads. Each public read
 * checks the sector range against the layout, then takes the reader's mutex and calls the
 * subclass's virtual read, so a subclass only sees in-range sectors, one call at a time.
 * OpenCdReader picks the cue reader for .cue files, and for .bin files that have a cue sheet
 * beside them; everything else goes to libcdio.
 */
#include "platform/disc/cd_reader.h"

#include <cctype>
#include <system_error>

#include "platform/disc/cd_reader_impl.h"

namespace platform::disc {
namespace {
std::string LowerExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The cue sheet beside a .bin ("disc.bin" -> "disc.cue", any case of the extension).
std::filesystem::path CueBeside(const std::filesystem::path& bin) {
  std::error_code error;
  // The first of these spellings that is a regular file wins; errors only mean "not found".
  for (const char* ext : {".cue", ".CUE", ".Cue"}) {
    std::filesystem::path cue = bin;
    cue.replace_extension(ext);
    if (std::filesystem::is_regular_file(cue, error)) return cue;
  }
  return {};
}
}  // namespace

bool CdReader::ReadAudio(std::int32_t start, std::uint32_t count, std::uint8_t* out) {
  // The range test comes first, so a zero count still fails for a start that is out of range.
  if (!IsAudioRange(layout_, start, count)) return false;
  if (count == 0) return true;
  platform::MutexLock lock(mutex_);
  return ReadAudioSectors(start, count, out);
}

bool CdReader::ReadData(std::int32_t lsn, std::uint8_t* out) {
  if (lsn < 0 || lsn >= layout_.leadOutSector) return false;
  platform::MutexLock lock(mutex_);
  return ReadDataSector(lsn, out);
}

bool CdReader::ReadMode2(std::int32_t lsn, std::uint8_t* out) {
  if (lsn < 0 || lsn >= layout_.leadOutSector) return false;
  platform::MutexLock lock(mutex_);
  return ReadMode2Sector(lsn, out);
}

std::unique_ptr<CdReader> OpenCdReader(const std::filesystem::path& source, AudioReadCare care) {
  const std::string ext = LowerExtension(source);
  if (ext == ".cue") return CueImageReader::Open(source);
  if (ext == ".bin") {
    // A .bin without a cue sheet beside it falls through to libcdio.
    if (const auto cue = CueBeside(source); !cue.empty()) return CueImageReader::Open(cue);
  }
  return CdioReader::Open(source, care);
}

DiscLayout ReadDiscLayout(const std::filesystem::path& source) {
  const auto reader = OpenCdReader(source);
  // Opens with the default Exact care, though only the layout is used.
  return reader ? reader->Layout() : DiscLayout{};
}

}  // namespace platform::disc
