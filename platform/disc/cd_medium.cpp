// A CD (a drive or an image) through the CD reader: the ISO 9660 file system of its first (data) track, or for a
// disc without one a root of TrackNN.cda entries, one per audio track.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/disc/cd_reader_impl.h"
#include "platform/disc/disc_file_view.h"
#include "platform/disc/iso_tree.h"

#include <cdio/bytesex.h>
#include <cdio/xa.h>

namespace platform::disc {
namespace {
// User bytes of one Mode 2 Form 2 sector.
constexpr std::size_t kForm2Payload = 2324;
constexpr std::size_t kForm2Header = 8;  // the XA subheader in front of the payload
// Length of the record CdaRecord builds: 8 bytes of RIFF header, 8 of "CDDAfmt ", 4 of chunk
// length, then 24 of fields.
constexpr std::size_t kCdaFileSize = 44;

// Serves a byte vector held in memory; an offset at or past its end reads 0 bytes, and longer
// reads are clipped to what remains.
class MemoryFile : public DiscFile {
 public:
  explicit MemoryFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
    if (offset >= bytes_.size()) return 0;
    length = std::min<std::size_t>(length, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, length);
    return static_cast<std::int64_t>(length);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads fixed-size payloads of consecutive sectors (Form 1: 2048 bytes; Form 2: 2324).
class SectorFile : public DiscFile {
 public:
  SectorFile(std::shared_ptr<CdReader> cd, lsn_t start, std::uint64_t size, bool form2)
      : cd_(std::move(cd)), start_(start), size_(size), form2_(form2) {}
  std::uint64_t Size() const override { return size_; }
  // Maps each byte offset to a sector by dividing by the payload size. Example: Form 2, offset
  // 5000 is sector start_ + 2, 352 bytes in, taking at most 1972 bytes there. Any failed sector
  // returns -1 even when earlier sectors were already copied.
  std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
    if (offset >= size_) return 0;
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
    const std::size_t payload = form2_ ? kForm2Payload : kDataSectorBytes;
    auto* out = static_cast<std::uint8_t*>(buffer);
    // Sized for a Mode 2 sector, the larger of the two reads.
    std::array<std::uint8_t, kMode2SectorBytes> sector{};
    std::size_t done = 0;
    while (done < length) {
      const std::uint64_t position = offset + done;
      const lsn_t lsn = start_ + static_cast<lsn_t>(position / payload);
      if (IsUnreadableDiscSector(lsn)) return -1;
      const std::uint8_t* data;
      if (form2_) {
        if (!cd_->ReadMode2(lsn, sector.data())) return -1;
        data = sector.data() + kForm2Header;
      } else {
        if (!cd_->ReadData(lsn, sector.data())) return -1;
        data = sector.data();
      }
      const std::size_t within = position % payload;
      const std::size_t take = std::min(length - done, payload - within);
      std::memcpy(out + done, data + within, take);
      done += take;
    }
    return static_cast<std::int64_t>(done);
  }

 private:
  std::shared_ptr<CdReader> cd_;
  lsn_t start_;
  std::uint64_t size_;
  bool form2_;
};

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutLe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Writes frames, seconds, minutes and a zero byte, at 75 frames a second. Example: 4650 frames is
// 62 s, written as 0, 2, 1, 0.
void PutMsf(std::vector<std::uint8_t>& out, std::uint32_t frames) {
  out.push_back(static_cast<std::uint8_t>(frames % 75));
  out.push_back(static_cast<std::uint8_t>(frames / 75 % 60));
  out.push_back(static_cast<std::uint8_t>(frames / 75 / 60));
  out.push_back(0);
}

// The RIFF "CDDA" record a track entry reads as.
std::vector<std::uint8_t> CdaRecord(const DiscTrack& track, std::int32_t sectors, std::uint32_t serial) {
  std::vector<std::uint8_t> out;
  for (char c : std::string("RIFF")) out.push_back(static_cast<std::uint8_t>(c));
  // The RIFF length counts every byte after its first 8: 36.
  PutLe32(out, kCdaFileSize - 8);
  for (char c : std::string("CDDAfmt ")) out.push_back(static_cast<std::uint8_t>(c));
  // Length of the fields that follow: 2 + 2 + 4 + 4 + 4 + 4 + 4.
  PutLe32(out, 24);
  PutLe16(out, 1);
  PutLe16(out, static_cast<std::uint16_t>(track.number));
  // The serial is shared by every track of a disc, since it comes from the whole layout.
  PutLe32(out, serial);
  PutLe32(out, static_cast<std::uint32_t>(track.startSector));
  PutLe32(out, static_cast<std::uint32_t>(sectors));
  // The MSF start adds libcdio's pregap offset to the logical sector; the MSF length does not.
  PutMsf(out, static_cast<std::uint32_t>(track.startSector) + CDIO_PREGAP_SECTORS);
  PutMsf(out, static_cast<std::uint32_t>(sectors));
  return out;
}

std::string CdaName(int track) {
  char name[16];
  // Two digits with a leading zero, as in Track01.cda.
  std::snprintf(name, sizeof name, "Track%02d.cda", track);
  return name;
}

// Reads ISO 9660 folders of a CD: through libcdio for its own discs, through the image
// file for a cue sheet's first data track.
iso_tree::ReadDir IsoReaderOf(const std::shared_ptr<CdReader>& cd) {
  // Lead-out in 2048-byte blocks, a negative lead-out counting as 0.
  const std::uint64_t discBytes = std::uint64_t{static_cast<std::uint32_t>(std::max(cd->Layout().leadOutSector, 0))} * ISO_BLOCKSIZE;
  if (auto* cdio = dynamic_cast<CdioReader*>(cd.get())) {
    // Without a readable superblock there is no file system to show.
    if (!iso9660_fs_read_superblock(cdio->Cdio(), ISO_EXTENSION_ALL)) return nullptr;
    CdIo_t* device = cdio->Cdio();  // lives as long as `cd`, which the functions hold
    return iso_tree::GuardedReadDir([cd, device](const char* path) { return iso9660_fs_stat(device, path); },
                                    [cd, device](const char* path) { return iso9660_fs_readdir(device, path); },
                                    [cd, device](lsn_t lsn, std::uint32_t count, void* buffer) {
                                      // Reads `count` consecutive 2048-byte blocks straight
                                      // through libcdio, not through the reader's locked reads.
                                      return cdio_read_data_sectors(device, buffer, lsn, ISO_BLOCKSIZE, count) ==
                                             DRIVER_OP_SUCCESS;
                                    },
                                    discBytes);
  }
  if (auto* image = dynamic_cast<CueImageReader*>(cd.get())) {
    // The deleter closes the tree when the last function holding the pointer is gone, and skips a
    // null tree.
    std::shared_ptr<iso9660_t> iso(image->OpenIsoTree(), [](iso9660_t* p) {
      if (p) iso9660_close(p);
    });
    if (!iso) return nullptr;
    return iso_tree::GuardedReadDir([iso](const char* path) { return iso9660_ifs_stat(iso.get(), path); },
                                    [iso](const char* path) { return iso9660_ifs_readdir(iso.get(), path); },
                                    iso_tree::IsoSectorReader(iso), discBytes);
  }
  // Any other kind of reader has no ISO 9660 view.
  return nullptr;
}

class CdMedium : public DiscMedium {
 public:
  CdMedium(std::shared_ptr<CdReader> cd, iso_tree::ReadDir readDir) : cd_(std::move(cd)), readDir_(std::move(readDir)) {}

  std::optional<std::vector<DiscEntry>> List(const std::vector<std::string>& folder) override {
    // Without a file system there is one folder, the root, listing each audio track as a 44-byte
    // entry; data tracks are not shown.
    if (!readDir_) {
      if (!folder.empty()) return std::nullopt;
      std::vector<DiscEntry> entries;
      for (const DiscTrack& track : cd_->Layout().tracks)
        if (track.IsAudio()) entries.push_back({CdaName(track.number), false, kCdaFileSize});
      return entries;
    }
    auto resolved = iso_tree::Resolve(readDir_, folder);
    // A null stat is let through; a stat that is not a directory fails.
    if (!resolved || (resolved->second && resolved->second->type != iso9660_stat_s::_STAT_DIR))
      return std::nullopt;
    auto stats = readDir_(resolved->first);
    if (!stats) return std::nullopt;
    std::vector<DiscEntry> entries;
    for (const auto& stat : *stats) {
      const bool isFolder = stat->type == iso9660_stat_s::_STAT_DIR;
      // Folders list with size 0; files list with the size their SectorFile will report.
      entries.push_back({iso_tree::DisplayName(*stat), isFolder, isFolder ? 0 : ReadableSize(*stat)});
    }
    return entries;
  }

  std::unique_ptr<DiscFile> Open(const std::vector<std::string>& path) override {
    if (path.empty()) return nullptr;
    if (!readDir_) {
      // Track entries live only in the root, so a path must be a single name, matched ignoring
      // case.
      if (path.size() != 1) return nullptr;
      const DiscLayout& layout = cd_->Layout();
      for (std::size_t i = 0; i < layout.tracks.size(); ++i) {
        const DiscTrack& track = layout.tracks[i];
        if (track.IsAudio() && SameNameIgnoringCase(CdaName(track.number), path[0]))
          return std::make_unique<MemoryFile>(CdaRecord(track, layout.EndOf(i) - track.startSector, LayoutSerial(layout)));
      }
      return nullptr;
    }
    auto resolved = iso_tree::Resolve(readDir_, path);
    if (!resolved || resolved->second->type != iso9660_stat_s::_STAT_FILE) return nullptr;
    const iso9660_stat_t& stat = *resolved->second;
    // The file shares the reader, so it stays usable after this medium is gone.
    return std::make_unique<SectorFile>(cd_, stat.lsn, ReadableSize(stat), IsForm2(stat));
  }

 private:
  static bool IsForm2(const iso9660_stat_t& stat) {
    // XA attributes are stored big-endian; only the Form 2 bit matters here.
    return stat.b_xa && (uint16_from_be(stat.xa.attributes) & XA_ATTR_MODE2FORM2) != 0;
  }
  // Form 2 files (Video CD .DAT) read as 2324-byte payloads of their sectors.
  static std::uint64_t ReadableSize(const iso9660_stat_t& stat) {
    // A Form 2 file's size is its sector count times 2324, not its recorded size.
    return IsForm2(stat) ? std::uint64_t{stat.secsize} * kForm2Payload : stat.size;
  }

  std::shared_ptr<CdReader> cd_;
  iso_tree::ReadDir readDir_;  // null: an audio disc, shown as TrackNN.cda entries
};
}  // namespace

std::unique_ptr<DiscMedium> OpenCdMedium(const std::filesystem::path& deviceOrCue) {
  // Light care: these reads serve playing and browsing, not ripping.
  std::shared_ptr<CdReader> cd = OpenCdReader(deviceOrCue, AudioReadCare::Light);
  if (!cd || cd->Layout().tracks.empty()) return nullptr;
  // A data first track gets an ISO 9660 reader; when IsoReaderOf fails, the medium falls back to
  // the track entries, which then list only audio tracks.
  iso_tree::ReadDir readDir = cd->Layout().tracks.front().IsAudio() ? nullptr : IsoReaderOf(cd);
  return std::make_unique<CdMedium>(std::move(cd), std::move(readDir));
}

}  // namespace platform::disc
