/*
 * Opens a CD through libcdio, reads its table of contents into plain structs, and hashes that
 * table into a 32-bit serial. OpenCd uses the cue/bin image driver for those extensions and the
 * device driver for anything else. It wraps the handle in a shared_ptr whose deleter destroys it;
 * ReadToc and TocSerial take that handle and its table in turn.
 */
#include "platform/disc/cd_access.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/disc/disc_library_log.h"

namespace platform::disc {
namespace {
std::string LowerExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The extension is lowercased so that ".CUE" or ".Bin" also selects the image driver.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// FNV-1a over 32-bit words.
std::uint32_t Mix(std::uint32_t hash, std::uint32_t value) {
  // Feeds the value's four bytes, lowest first, each XORed in and then multiplied by the 32-bit
  // FNV prime. Equal tables therefore give equal hashes whatever the host's byte order.
  for (int i = 0; i < 4; ++i) {
    hash ^= (value >> (8 * i)) & 0xFF;
    hash *= 16777619u;
  }
  return hash;
}
}  // namespace

CdPtr OpenCd(const std::filesystem::path& deviceOrImage) {
  RouteCdioMessages();
  const std::string ext = LowerExtension(deviceOrImage);
  const driver_id_t driver = (ext == ".cue" || ext == ".bin") ? DRIVER_BINCUE : DRIVER_DEVICE;
  CdIo_t* cd = cdio_open(deviceOrImage.c_str(), driver);
  if (cd == nullptr) return nullptr;
  return CdPtr(cd, [](CdIo_t* p) { cdio_destroy(p); });
}

bool Toc::HasAudioTrack() const {
  for (const TocTrack& track : tracks)
    if (track.audio) return true;
  return false;
}

Toc ReadToc(const CdPtr& cd) {
  Toc toc;
  if (!cd) return toc;
  const track_t first = cdio_get_first_track_num(cd.get());
  const track_t count = cdio_get_num_tracks(cd.get());
  // An invalid first track, an invalid count or zero tracks all leave the table empty.
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return toc;
  // Stops at track 99 even if libcdio reports more.
  for (track_t t = first; t < first + count && t <= 99; ++t) {
    TocTrack track;
    track.number = t;
    track.audio = cdio_get_track_format(cd.get(), t) == TRACK_FORMAT_AUDIO;
    track.startLsn = cdio_get_track_lsn(cd.get(), t);
    track.sectors = static_cast<std::int32_t>(cdio_get_track_sec_count(cd.get(), t));
    toc.tracks.push_back(track);
  }
  // The lead-out's start LSN marks where the last track ends.
  toc.leadOutLsn = cdio_get_track_lsn(cd.get(), CDIO_CDROM_LEADOUT_TRACK);
  return toc;
}

std::uint32_t TocSerial(const Toc& toc) {
  if (toc.tracks.empty()) return 0;
  // The 32-bit FNV offset basis.
  std::uint32_t hash = 2166136261u;
  hash = Mix(hash, static_cast<std::uint32_t>(toc.tracks.size()));
  for (const TocTrack& track : toc.tracks) {
    hash = Mix(hash, static_cast<std::uint32_t>(track.startLsn));
    hash = Mix(hash, track.audio ? 1u : 0u);
  }
  hash = Mix(hash, static_cast<std::uint32_t>(toc.leadOutLsn));
  // Zero is kept for the empty table, so a hash that comes out as 0 is returned as 1.
  return hash == 0 ? 1 : hash;
}

}  // namespace platform::disc
