// CDs that libcdio reads: real drives (audio through cdio-paranoia) and .toc images.
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/base/log.h"
#include "platform/disc/cd_reader_impl.h"
#include "platform/disc/disc_library_log.h"

namespace platform::disc {
namespace {
// Attempts per sector passed to cdio_paranoia_read_limited.
constexpr int kParanoiaRetries = 20;
// A data session after audio starts behind its own lead-out and lead-in.
constexpr std::int32_t kSessionGapSectors = 11400;

std::uint8_t ControlOf(CdIo_t* cdio, track_t track) {
  std::uint8_t control = 0;
  // Any track format other than audio counts as data.
  if (cdio_get_track_format(cdio, track) != TRACK_FORMAT_AUDIO) control |= kControlData;
  if (cdio_get_track_copy_permit(cdio, track) == CDIO_TRACK_FLAG_TRUE) control |= kControlCopyPermitted;
  if (cdio_get_track_preemphasis(cdio, track) == CDIO_TRACK_FLAG_TRUE) control |= kControlPreEmphasis;
  return control;
}

std::optional<DiscLayout> LayoutOf(CdIo_t* cdio) {
  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  // An invalid first track, an invalid count or no tracks at all yields no layout.
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return std::nullopt;
  DiscLayout layout;
  // Takes at most up to track 99; every endSector starts at 0.
  for (track_t track = first; track < first + count && track <= 99; ++track) {
    const lsn_t start = cdio_get_track_lsn(cdio, track);
    if (start == CDIO_INVALID_LSN) return std::nullopt;
    layout.tracks.push_back({track, start, ControlOf(cdio, track), 0});
  }
  // The lead-out comes from libcdio's lead-out pseudo-track.
  layout.leadOutSector = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
  if (layout.leadOutSector == CDIO_INVALID_LSN) return std::nullopt;
  // An audio track followed by the data session of an Enhanced CD ends at its own last
  // sector, not at the data track.
  lsn_t lastSession = 0;
  if (cdio_get_last_session(cdio, &lastSession) == DRIVER_OP_SUCCESS && lastSession > 0) {
    for (std::size_t i = 0; i + 1 < layout.tracks.size(); ++i) {
      DiscTrack& track = layout.tracks[i];
      const DiscTrack& next = layout.tracks[i + 1];
      // Example: an audio track at 0 followed by the data track at the last session's start,
      // 200000, ends at 188600. The end is set only when it still lies after the audio track's
      // start.
      if (track.IsAudio() && !next.IsAudio() && next.startSector == lastSession &&
          next.startSector - kSessionGapSectors > track.startSector)
        track.endSector = next.startSector - kSessionGapSectors;
    }
  }
  return layout;
}

bool AudioReadSucceeded(driver_return_code_t code, std::int32_t start, std::uint32_t count) {
  if (code == DRIVER_OP_SUCCESS) return true;
  MORVANE_LOG(disc, Error, "CD reader: cannot read %u audio sectors from sector %d: %s (libcdio %d)", count, start,
              cdio_driver_errmsg(code), static_cast<int>(code));
  return false;
}

bool IsBlockDevice(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_block_file(path, error);
}
}  // namespace

std::unique_ptr<CdioReader> CdioReader::Open(const std::filesystem::path& source, AudioReadCare care) {
  RouteCdioMessages();
  // Anything that is not a block device is opened as an image with plain libcdio and no paranoia.
  if (!IsBlockDevice(source)) {
    CdIo_t* cdio = cdio_open(source.c_str(), DRIVER_UNKNOWN);
    if (cdio == nullptr) {
      MORVANE_LOG(disc, Warning, "CD reader %s: libcdio cannot open it", source.c_str());
      return nullptr;
    }
    auto layout = LayoutOf(cdio);
    if (!layout) {
      MORVANE_LOG(disc, Warning, "CD reader %s: no table of contents", source.c_str());
      cdio_destroy(cdio);
      return nullptr;
    }
    return std::unique_ptr<CdioReader>(new CdioReader(std::move(*layout), cdio, nullptr, nullptr));
  }
  // Drives go through cdio-paranoia's drive handle, which owns its own CdIo_t.
  cdrom_drive_t* cdda = cdio_cddap_identify(source.c_str(), CDDA_MESSAGE_FORGETIT, nullptr);
  if (cdda == nullptr) {
    MORVANE_LOG(disc, Warning, "CD reader %s: not a CD audio drive it can identify", source.c_str());
    return nullptr;
  }
  std::optional<DiscLayout> layout;
  cdrom_paranoia_t* paranoia = nullptr;
  // The steps run in order and stop at the first failure; the single close below releases the
  // drive handle whichever step failed.
  if (cdio_cddap_open(cdda) == 0 && (layout = LayoutOf(cdda->p_cdio)) && (paranoia = cdio_paranoia_init(cdda))) {
    // Exact runs full checking with the never-skip bit cleared; Light only corrects for overlap.
    cdio_paranoia_modeset(paranoia, care == AudioReadCare::Exact ? PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP
                                                                 : PARANOIA_MODE_OVERLAP);
    return std::unique_ptr<CdioReader>(new CdioReader(std::move(*layout), nullptr, cdda, paranoia));
  }
  MORVANE_LOG(disc, Warning, "CD reader %s: the drive holds no audio disc that can be read", source.c_str());
  cdio_cddap_close(cdda);
  return nullptr;
}

CdioReader::~CdioReader() {
  if (paranoia_) cdio_paranoia_free(paranoia_);
  if (cdda_) cdio_cddap_close(cdda_);
  if (cdio_) cdio_destroy(cdio_);
}

// Drives read through the paranoia drive's handle, images through their own.
CdIo_t* CdioReader::Cdio() const { return cdda_ ? cdda_->p_cdio : cdio_; }

bool CdioReader::ReadAudioSectors(std::int32_t start, std::uint32_t count, std::uint8_t* out) {
  // Images have no paranoia and read the whole range in one libcdio call.
  if (!paranoia_) return AudioReadSucceeded(cdio_read_audio_sectors(cdio_, out, start, count), start, count);
  // After one seek, each paranoia call yields the next 2352-byte sector, copied out in turn.
  cdio_paranoia_seek(paranoia_, start, SEEK_SET);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int16_t* samples = cdio_paranoia_read_limited(paranoia_, nullptr, kParanoiaRetries);
    if (!samples) {
      MORVANE_LOG(disc, Error, "CD reader: the drive cannot read sector %d after %d tries", start + static_cast<std::int32_t>(i),
                  kParanoiaRetries);
      return false;
    }
    std::memcpy(out + std::size_t{i} * kCdFrameBytes, samples, kCdFrameBytes);
  }
  return true;
}

bool CdioReader::ReadDataSector(std::int32_t lsn, std::uint8_t* out) {
  // 2048 bytes of user data from one sector.
  return cdio_read_data_sectors(Cdio(), out, lsn, ISO_BLOCKSIZE, 1) == DRIVER_OP_SUCCESS;
}

bool CdioReader::ReadMode2Sector(std::int32_t lsn, std::uint8_t* out) {
  // The `true` form flag asks libcdio for the full 2336 bytes after the header.
  return cdio_read_mode2_sectors(Cdio(), out, lsn, true, 1) == DRIVER_OP_SUCCESS;
}

}  // namespace platform::disc
