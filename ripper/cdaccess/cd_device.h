// One opened drive: the disc in it (a real drive's CD or a virtual drive's image), its
// layout and raw audio reads, through the platform's CD reader. The disc is opened on
// first use and again after ForgetLayout, so a changed disc is seen.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/mutex.h"
#include "platform/disc/cd_reader.h"
#include "ripper/cdaccess/disc_layout.h"
#include "ripper/cdaccess/drive_catalog.h"

namespace varnrip {

class CdDevice {
 public:
  CdDevice(const CdDevice&) = delete;
  CdDevice& operator=(const CdDevice&) = delete;

  // Null when a real drive's device cannot be accessed. A drive without a disc opens; its
  // layout and reads fail until a disc is there.
  static std::unique_ptr<CdDevice> Open(const CatalogDrive& drive);

  // The identification text: the drive letter, then vendor, model and revision (or the
  // image's file name).
  static std::string IdentificationText(const CatalogDrive& drive);

  // The disc's layout, read once and kept until ForgetLayout.
  std::optional<DiscLayout> Layout();
  // Closes the disc; the next use opens the drive's current disc and reads it again.
  void ForgetLayout();

  // Reads `count` raw audio sectors from `start`; refuses sectors outside the audio tracks.
  bool ReadAudio(int32_t start, uint32_t count, uint8_t* out);

 private:
  explicit CdDevice(CatalogDrive drive) : drive_(std::move(drive)) {}
  platform::disc::CdReader* Reader() REQUIRES(mutex_);

  platform::Mutex mutex_;
  CatalogDrive drive_ GUARDED_BY(mutex_);
  std::unique_ptr<platform::disc::CdReader> reader_ GUARDED_BY(mutex_);
};

}  // namespace varnrip
