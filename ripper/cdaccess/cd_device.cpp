/*
 * Opens the ripper's CD drives and reads them through the platform CD reader. Open only checks
 * that a real drive's device can be read. Reader opens the disc lazily, under mutex_, on the first
 * Layout or ReadAudio, and again after ForgetLayout has dropped it. IdentificationText asks
 * libcdio for the drive's vendor, model and revision.
 */
#include "ripper/cdaccess/cd_device.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <cdio/cdio.h>

#include "platform/base/log.h"

namespace varnrip {

std::unique_ptr<CdDevice> CdDevice::Open(const CatalogDrive& drive) {
  // Images skip the access check; a real device that this process cannot read gives null, and
  // errno is logged.
  if (!drive.isImage && ::access(drive.source.c_str(), R_OK) != 0) {
    MORVANE_LOG(ripper, Error, "drive %c: (%s): cannot open the device: %s", drive.letter, drive.source.c_str(),
                std::strerror(errno));
    return nullptr;
  }
  return std::unique_ptr<CdDevice>(new CdDevice(drive));
}

platform::disc::CdReader* CdDevice::Reader() {
  if (reader_) return reader_.get();
  // The drive table may have put another disc in a virtual drive since.
  for (const auto& current : CurrentDriveCatalog()->Drives()) {
    if (current.letter == drive_.letter) drive_ = current;
  }
  if (drive_.source.empty()) {
    MORVANE_LOG(ripper, Warning, "drive %c: holds no disc", drive_.letter);
    return nullptr;
  }
  reader_ = platform::disc::OpenCdReader(drive_.source, platform::disc::AudioReadCare::Exact);
  // A failed open leaves reader_ null, so the next call tries again.
  if (!reader_)
    MORVANE_LOG(ripper, Error, "drive %c: (%s): no disc that can be read (the disc log says why)", drive_.letter,
                drive_.source.c_str());
  return reader_.get();
}

std::string CdDevice::IdentificationText(const CatalogDrive& drive) {
  // Drive D starts as "D: ".
  std::string text{drive.letter, ':', ' '};
  if (drive.isImage) {
    if (drive.source.empty()) return text + "Virtual drive";
    return text + "Virtual " + std::filesystem::path(drive.source).filename().string();
  }
  cdio_hwinfo_t info{};
  // The device is opened only to read its hardware info and is closed at once; if that fails, the
  // device path is used instead.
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
  platform::MutexLock lock(mutex_);
  platform::disc::CdReader* reader = Reader();
  if (!reader) return std::nullopt;
  return reader->Layout();
}

void CdDevice::ForgetLayout() {
  platform::MutexLock lock(mutex_);
  reader_.reset();
}

bool CdDevice::ReadAudio(int32_t start, uint32_t count, uint8_t* out) {
  // The lock is held across the read, so ForgetLayout cannot drop the reader while it is reading.
  platform::MutexLock lock(mutex_);
  platform::disc::CdReader* reader = Reader();
  if (!reader) return false;
  if (reader->ReadAudio(start, count, out)) return true;
  MORVANE_LOG(ripper, Error, "drive %c: (%s): cannot read %u audio sectors from sector %d", drive_.letter,
              drive_.source.c_str(), count, start);
  return false;
}

}  // namespace varnrip
