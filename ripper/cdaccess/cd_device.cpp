#include "ripper/cdaccess/cd_device.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>
#include "platform/disc/disc_library_log.h"

namespace varnrip {

namespace {
constexpr int kParanoiaRetries = 20;

uint8_t ControlOf(CdIo_t* cdio, track_t track) {
  uint8_t control = 0;
  if (cdio_get_track_format(cdio, track) != TRACK_FORMAT_AUDIO) control |= kControlData;
  if (cdio_get_track_copy_permit(cdio, track) == CDIO_TRACK_FLAG_TRUE)
    control |= kControlCopyPermitted;
  if (cdio_get_track_preemphasis(cdio, track) == CDIO_TRACK_FLAG_TRUE)
    control |= kControlPreEmphasis;
  return control;
}
}  // namespace

CdDevice::~CdDevice() { CloseMedium(); }

std::unique_ptr<CdDevice> CdDevice::Open(const CatalogDrive& drive) {
  if (!drive.isImage && ::access(drive.source.c_str(), R_OK) != 0) return nullptr;
  return std::unique_ptr<CdDevice>(new CdDevice(drive));
}

void CdDevice::CloseMedium() {
  if (paranoia_) cdio_paranoia_free(paranoia_);
  if (cdda_) cdio_cddap_close(cdda_);
  if (cdio_) cdio_destroy(cdio_);
  paranoia_ = nullptr;
  cdda_ = nullptr;
  cdio_ = nullptr;
}

bool CdDevice::OpenMedium() {
  if (cdio_ || cdda_) return true;
  // The drive table may have put another disc in a virtual drive since.
  for (const auto& current : CurrentDriveCatalog()->Drives()) {
    if (current.letter == drive_.letter) drive_ = current;
  }
  if (drive_.source.empty()) return false;
  platform::disc::RouteCdioMessages();
  if (drive_.isImage) {
    cdio_ = cdio_open(drive_.source.c_str(), DRIVER_UNKNOWN);
    return cdio_ != nullptr;
  }
  cdda_ = cdio_cddap_identify(drive_.source.c_str(), CDDA_MESSAGE_FORGETIT, nullptr);
  if (!cdda_ || cdio_cddap_open(cdda_) != 0 || !(paranoia_ = cdio_paranoia_init(cdda_))) {
    CloseMedium();
    return false;
  }
  cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
  return true;
}

std::string CdDevice::IdentificationText(const CatalogDrive& drive) {
  std::string text{drive.letter, ':', ' '};
  if (drive.isImage) {
    if (drive.source.empty()) return text + "Virtual drive";
    return text + "Virtual " + std::filesystem::path(drive.source).filename().string();
  }
  cdio_hwinfo_t info{};
  CdIo_t* cdio = cdio_open(drive.source.c_str(), DRIVER_DEVICE);
  const bool known = cdio && cdio_get_hwinfo(cdio, &info);
  if (cdio) cdio_destroy(cdio);
  if (!known) return text + drive.source;
  text += info.psz_vendor;
  text += ' ';
  text += info.psz_model;
  text += ' ';
  text += info.psz_revision;
  return text;
}

std::optional<DiscLayout> CdDevice::Layout() {
  std::lock_guard lock(mutex_);
  if (!layout_) layout_ = ReadLayout();
  return layout_;
}

void CdDevice::ForgetLayout() {
  std::lock_guard lock(mutex_);
  layout_.reset();
  CloseMedium();
}

std::optional<DiscLayout> CdDevice::ReadLayout() {
  if (!OpenMedium()) return std::nullopt;
  CdIo_t* cdio = cdda_ ? cdda_->p_cdio : cdio_;
  if (!cdio) return std::nullopt;
  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return std::nullopt;
  DiscLayout layout;
  for (track_t track = first; track < first + count; ++track) {
    const lsn_t start = cdio_get_track_lsn(cdio, track);
    if (start == CDIO_INVALID_LSN) return std::nullopt;
    layout.tracks.push_back({track, start, ControlOf(cdio, track)});
  }
  layout.leadOutSector = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
  if (layout.leadOutSector == CDIO_INVALID_LSN) return std::nullopt;
  return layout;
}

bool CdDevice::ReadAudio(int32_t start, uint32_t count, uint8_t* out) {
  std::lock_guard lock(mutex_);
  if (!layout_) layout_ = ReadLayout();
  if (!layout_ || !IsAudioRange(*layout_, start, count) || !OpenMedium()) return false;
  if (count == 0) return true;
  if (paranoia_) return ReadThroughParanoia(start, count, out);
  return cdio_read_audio_sectors(cdio_, out, start, count) == DRIVER_OP_SUCCESS;
}

bool CdDevice::ReadThroughParanoia(int32_t start, uint32_t count, uint8_t* out) {
  cdio_paranoia_seek(paranoia_, start, SEEK_SET);
  for (uint32_t i = 0; i < count; ++i) {
    const int16_t* samples = cdio_paranoia_read_limited(paranoia_, nullptr, kParanoiaRetries);
    if (!samples) return false;
    std::memcpy(out + std::size_t{i} * kCdFrameBytes, samples, kCdFrameBytes);
  }
  return true;
}

}  // namespace varnrip
