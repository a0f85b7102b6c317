// A cue sheet's disc read from the files it names: BINARY and MOTOROLA files of raw
// sectors, WAVE files of 44.1 kHz 16-bit stereo PCM, silence for PREGAP and POSTGAP.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/disc/cd_reader_impl.h"
#include "platform/disc/disc_library_log.h"
#include "platform/disc/disc_medium.h"

namespace platform::disc {
namespace fs = std::filesystem;

namespace {
// A cue sheet larger than 1 MiB is refused.
constexpr std::uintmax_t kMaxCueBytes = 1 << 20;

// The top byte is widened first, so shifting it by 24 cannot overflow an int.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Loops pread until `length` bytes or end of file; end of file is not a failure, and *got tells
// how much was read. Only a read error returns false.
bool ReadAll(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t length, std::size_t* got) {
  *got = 0;
  while (*got < length) {
    const ssize_t n = ::pread(fd, out + *got, length - *got, static_cast<off_t>(offset + *got));
    if (n < 0) return false;
    if (n == 0) break;
    *got += static_cast<std::size_t>(n);
  }
  return true;
}

// Where the PCM of a WAVE file lies: 44.1 kHz, 16-bit, stereo, plain or extensible PCM.
// A data size of 0 or past the end means "to the end of the file".
std::optional<std::pair<std::uint64_t, std::uint64_t>> WaveData(int fd, std::uint64_t fileSize) {
  std::array<std::uint8_t, 12> riff{};
  std::size_t got = 0;
  if (!ReadAll(fd, 0, riff.data(), riff.size(), &got) || got != riff.size()) return std::nullopt;
  // Bytes 0-3 must be "RIFF" and bytes 8-11 "WAVE".
  if (std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) return std::nullopt;
  bool formatOk = false;
  std::uint64_t at = 12;
  // Walks chunks: an 8-byte header of tag and little-endian length, then the body.
  while (at + 8 <= fileSize) {
    std::array<std::uint8_t, 8> header{};
    if (!ReadAll(fd, at, header.data(), header.size(), &got) || got != header.size()) return std::nullopt;
    const std::uint64_t size = Le32(header.data() + 4);
    const std::uint64_t body = at + 8;
    if (std::memcmp(header.data(), "fmt ", 4) == 0) {
      std::array<std::uint8_t, 16> fmt{};
      // The fmt body must hold 16 bytes; a later fmt chunk replaces the verdict of an earlier one.
      if (size < fmt.size() || !ReadAll(fd, body, fmt.data(), fmt.size(), &got) || got != fmt.size())
        return std::nullopt;
      const std::uint16_t tag = Le16(fmt.data());
      // Tag 1 (PCM) or 0xFFFE (extensible), 2 channels, 44100 Hz and 16 bits per sample, read at
      // offsets 0, 2, 4 and 14.
      formatOk = (tag == 1 || tag == 0xFFFE) && Le16(fmt.data() + 2) == 2 && Le32(fmt.data() + 4) == 44100 &&
                 Le16(fmt.data() + 14) == 16;
    } else if (std::memcmp(header.data(), "data", 4) == 0) {
      // A data chunk before an acceptable fmt chunk rejects the file.
      if (!formatOk) return std::nullopt;
      const std::uint64_t available = fileSize - body;
      return std::make_pair(body, size == 0 || size > available ? available : size);
    }
    // Bodies are padded to an even length. Example: a chunk at 12 of length 17 is followed by one
    // at 12 + 8 + 17 + 1 = 38.
    at = body + size + (size & 1);
  }
  // No data chunk means no usable PCM.
  return std::nullopt;
}

// A FILE name resolved against the cue's folder; a name that differs only in case is
// taken when the exact one is missing (sheets written on systems that ignore case).
fs::path ResolveFile(const fs::path& folder, std::string name) {
  // Backslash separators from other systems become slashes.
  std::replace(name.begin(), name.end(), '\\', '/');
  fs::path path = fs::path(name).is_absolute() ? fs::path(name) : folder / name;
  std::error_code error;
  if (fs::exists(path, error)) return path;
  const std::string wanted = path.filename().string();
  // The first entry in directory order that matches ignoring case wins; when none does, the
  // unchanged path is returned and opening it fails later.
  for (const auto& entry : fs::directory_iterator(path.parent_path(), error)) {
    if (SameNameIgnoringCase(entry.path().filename().string(), wanted)) return entry.path();
  }
  return path;
}

std::uint8_t ControlOfCueTrack(const CueTrack& track) {
  std::uint8_t control = track.mode == CueTrackMode::Audio ? 0 : kControlData;
  if (track.copyPermitted) control |= kControlCopyPermitted;
  if (track.preEmphasis) control |= kControlPreEmphasis;
  return control;
}

// For a WAVE file, the data chunk's offset and length; for other files, offset 0 and the whole
// file.
struct FileData {
  std::uint64_t offset = 0;  // where the sectors begin
  std::uint64_t bytes = 0;
};

// Builds the segments and the layout of the sheet over files already measured.
std::optional<std::pair<DiscLayout, std::vector<CueImageReader::Segment>>> Arrange(
    const CueSheet& sheet, const std::vector<FileData>& files) {
  DiscLayout layout;
  std::vector<CueImageReader::Segment> segments;
  std::vector<std::int32_t> firstSectors;  // where each track's sectors (gaps included) begin
  std::int64_t cursor = 0;
  std::size_t t = 0;
  // A sector's LSN is fileStart (all earlier files' sectors and gaps), plus shift (gaps inserted
  // earlier in this file), plus its frame within the file.
  for (std::size_t f = 0; f < sheet.files.size(); ++f) {
    const std::int64_t fileStart = cursor;
    std::int64_t shift = 0;     // silence inserted so far in this file
    std::uint64_t byteBase = 0; // where the current track's first frame lies in the file
    std::int64_t frameBase = 0;
    std::int64_t fileEndFrame = 0;
    const std::size_t firstInFile = t;
    for (; t < sheet.tracks.size() && sheet.tracks[t].file == f; ++t) {
      const CueTrack& track = sheet.tracks[t];
      const int bytes = CueSectorBytes(track.mode);
      // byteBase advances by the previous track's sector size, since tracks in one file may use
      // different modes. Example: audio at frame 0, next track's index 0 at frame 1000: byteBase
      // moves to 1000 × 2352 = 2352000.
      if (t > firstInFile) {
        const CueTrack& before = sheet.tracks[t - 1];
        const std::int64_t first = track.index0.value_or(track.index1);
        byteBase += static_cast<std::uint64_t>(first - frameBase) * CueSectorBytes(before.mode);
        frameBase = first;
      }
      const bool last = t + 1 == sheet.tracks.size() || sheet.tracks[t + 1].file != f;
      std::int64_t endFrame;
      if (last) {
        if (files[f].bytes < byteBase) return std::nullopt;
        // The last track in a file takes the rest of the file, a short final sector counting
        // whole. Example: 5000 bytes left of 2352-byte sectors gives 3 frames; ReadPart zero-fills
        // the rest.
        endFrame = frameBase + static_cast<std::int64_t>((files[f].bytes - byteBase + bytes - 1) / bytes);
      } else {
        // Otherwise the track stops where the next track's first frame (index 0, else index 1)
        // begins.
        endFrame = sheet.tracks[t + 1].index0.value_or(sheet.tracks[t + 1].index1);
      }
      if (endFrame <= track.index1) return std::nullopt;  // the file ends before the track
      const bool audio = track.mode == CueTrackMode::Audio;
      // Where this track's sectors begin, counting its INDEX 00 frames and any PREGAP silence;
      // used below for audio track ends.
      firstSectors.push_back(static_cast<std::int32_t>(fileStart + shift + frameBase));
      // PREGAP silence comes before the file's frames, and raising `shift` moves everything after
      // it back.
      if (track.pregap > 0)
        segments.push_back({static_cast<std::int32_t>(fileStart + shift + frameBase),
                            static_cast<std::int32_t>(track.pregap), -1, 0, track.mode, false});
      shift += track.pregap;
      // Byte swapping applies only to audio from MOTOROLA files; Find's binary search needs these
      // segments in rising firstLsn order, the order they are appended here.
      segments.push_back({static_cast<std::int32_t>(fileStart + shift + frameBase),
                          static_cast<std::int32_t>(endFrame - frameBase), static_cast<int>(f),
                          files[f].offset + byteBase, track.mode,
                          audio && sheet.files[f].type == CueFileType::Motorola});
      // The track starts at its INDEX 01, moved back by the gaps inserted so far.
      layout.tracks.push_back(
          {track.number, static_cast<std::int32_t>(fileStart + shift + track.index1), ControlOfCueTrack(track), 0});
      if (track.postgap > 0)
        segments.push_back({static_cast<std::int32_t>(fileStart + shift + endFrame),
                            static_cast<std::int32_t>(track.postgap), -1, 0, track.mode, false});
      shift += track.postgap;
      fileEndFrame = endFrame;
    }
    // The next file begins after this file's last frame plus all gaps inserted in it.
    cursor = fileStart + shift + fileEndFrame;
    // 100 minutes: 100 × 60 × 75 = 450000 sectors.
    if (cursor > 100 * 60 * kCdFramesPerSecond) return std::nullopt;  // longer than any CD
  }
  layout.leadOutSector = static_cast<std::int32_t>(cursor);
  // An audio track before a data track ends where the data track's sectors begin.
  for (std::size_t i = 0; i + 1 < layout.tracks.size(); ++i)
    if (layout.tracks[i].IsAudio() && !layout.tracks[i + 1].IsAudio()) layout.tracks[i].endSector = firstSectors[i + 1];
  return std::make_pair(std::move(layout), std::move(segments));
}
}  // namespace

// Reads and parses the sheet, opens and measures each file, then arranges the disc; any failure
// closes every descriptor opened so far.
std::unique_ptr<CueImageReader> CueImageReader::Open(const fs::path& cue) {
  std::error_code error;
  const auto size = fs::file_size(cue, error);
  if (error || size > kMaxCueBytes) return nullptr;
  std::ifstream in(cue, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::optional<CueSheet> sheet = ParseCueSheet(text);
  if (!sheet) return nullptr;

  std::vector<Source> sources;
  std::vector<FileData> files;
  auto closeAll = [&sources] {
    for (const Source& source : sources) ::close(source.fd);
  };
  for (const CueFile& file : sheet->files) {
    Source source{ResolveFile(cue.parent_path(), file.name), -1};
    // Without blocking: opening a FIFO waits for a writer; it is refused below.
    source.fd = ::open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st{};
    // The descriptor is not yet in `sources`, so it is closed here before closeAll.
    if (source.fd < 0 || ::fstat(source.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (source.fd >= 0) ::close(source.fd);
      closeAll();
      return nullptr;
    }
    sources.push_back(source);
    FileData data{0, static_cast<std::uint64_t>(st.st_size)};
    if (file.type == CueFileType::Wave) {
      const auto wave = WaveData(source.fd, data.bytes);
      if (!wave) {
        closeAll();
        return nullptr;
      }
      // WAVE sectors begin at the data chunk and span its length.
      data = {wave->first, wave->second};
    }
    files.push_back(data);
  }
  auto arranged = Arrange(*sheet, files);
  if (!arranged) {
    closeAll();
    return nullptr;
  }
  return std::unique_ptr<CueImageReader>(
      new CueImageReader(std::move(arranged->first), std::move(sources), std::move(arranged->second)));
}

CueImageReader::~CueImageReader() {
  for (const Source& source : sources_) ::close(source.fd);
}

const CueImageReader::Segment* CueImageReader::Find(std::int32_t lsn) const {
  // upper_bound finds the first segment starting after `lsn`; the one before it holds `lsn` only
  // if it lies within its count. Example: segments at 0 (150 sectors) and 150 (1000): lsn 200
  // lands on the second, since 200 < 1150.
  auto it = std::upper_bound(segments_.begin(), segments_.end(), lsn,
                             [](std::int32_t value, const Segment& s) { return value < s.firstLsn; });
  // An LSN before the first segment, past the end of the one before, or between files has no
  // segment.
  if (it == segments_.begin()) return nullptr;
  --it;
  return lsn < it->firstLsn + it->count ? &*it : nullptr;
}

bool CueImageReader::ReadPart(const Segment& segment, std::int32_t lsn, std::size_t skip, std::size_t length,
                              std::uint8_t* out) const {
  // Silence segments read as zeros.
  if (segment.file < 0) {
    std::memset(out, 0, length);
    return true;
  }
  const std::uint64_t offset =
      segment.byteOffset + std::uint64_t(lsn - segment.firstLsn) * CueSectorBytes(segment.mode) + skip;
  std::size_t got = 0;
  if (!ReadAll(sources_[segment.file].fd, offset, out, length, &got)) return false;
  std::memset(out + got, 0, length - got);  // the last sector of a file may be short
  return true;
}

bool CueImageReader::ReadAudioSectors(std::int32_t start, std::uint32_t count, std::uint8_t* out) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t lsn = start + static_cast<std::int32_t>(i);
    std::uint8_t* sector = out + std::size_t{i} * kCdFrameBytes;
    const Segment* segment = Find(lsn);
    if (segment == nullptr) {
      std::memset(sector, 0, kCdFrameBytes);  // between files: nothing recorded
      continue;
    }
    // Data sectors from a file are refused as audio, but data-mode silence reads as zeros.
    if (segment->mode != CueTrackMode::Audio && segment->file >= 0) return false;
    if (!ReadPart(*segment, lsn, 0, kCdFrameBytes, sector)) return false;
    if (segment->swapBytes)
      for (std::size_t b = 0; b + 1 < std::size_t{kCdFrameBytes}; b += 2) std::swap(sector[b], sector[b + 1]);
  }
  return true;
}

bool CueImageReader::ReadDataSector(std::int32_t lsn, std::uint8_t* out) {
  const Segment* segment = Find(lsn);
  if (segment == nullptr || segment->mode == CueTrackMode::Audio) return false;
  switch (segment->mode) {
    // The skips drop what precedes the 2048 user bytes: 16 bytes of sync and header in a raw Mode
    // 1 sector, the 8-byte subheader in a 2336-byte Mode 2 sector, and both (24) in a raw Mode 2
    // sector.
    case CueTrackMode::Mode1_2048: return ReadPart(*segment, lsn, 0, kDataSectorBytes, out);
    case CueTrackMode::Mode1_2352: return ReadPart(*segment, lsn, 16, kDataSectorBytes, out);
    case CueTrackMode::Mode2_2336: return ReadPart(*segment, lsn, 8, kDataSectorBytes, out);
    case CueTrackMode::Mode2_2352: return ReadPart(*segment, lsn, 24, kDataSectorBytes, out);
    case CueTrackMode::Audio: break;
  }
  return false;
}

bool CueImageReader::ReadMode2Sector(std::int32_t lsn, std::uint8_t* out) {
  const Segment* segment = Find(lsn);
  if (segment == nullptr) return false;
  if (segment->mode == CueTrackMode::Mode2_2336) return ReadPart(*segment, lsn, 0, kMode2SectorBytes, out);
  // A raw Mode 2 sector drops its 16 bytes of sync and header to leave the 2336.
  if (segment->mode == CueTrackMode::Mode2_2352) return ReadPart(*segment, lsn, 16, kMode2SectorBytes, out);
  return false;
}

iso9660_t* CueImageReader::OpenIsoTree() const {
  if (segments_.empty() || Layout().tracks.front().IsAudio()) return nullptr;
  const Segment& first = segments_.front();
  // The file system opens straight from the first file only when that file's first byte is sector
  // 0: a leading PREGAP, another file or a WAVE header offset rules it out.
  if (first.file != 0 || first.firstLsn != 0 || first.byteOffset != 0) return nullptr;
  RouteCdioMessages();  // a damaged file system's complaints go to the log
  // libcdio's fuzzy open of the first file, with 20 as its fuzz argument.
  return iso9660_open_fuzzy_ext(sources_[0].path.c_str(), ISO_EXTENSION_ALL, 20);
}

}  // namespace platform::disc
