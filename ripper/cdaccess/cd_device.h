// One opened drive or disc image: its layout and raw audio reads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ripper/cdaccess/disc_layout.h"
#include "ripper/cdaccess/drive_catalog.h"

typedef struct _CdIo CdIo_t;
typedef struct cdrom_drive_s cdrom_drive_t;
typedef struct cdrom_paranoia_s cdrom_paranoia_t;

namespace varnrip {

class CdDevice {
 public:
  ~CdDevice();
  CdDevice(const CdDevice&) = delete;
  CdDevice& operator=(const CdDevice&) = delete;

  // Null when the drive or image cannot be opened.
  static std::unique_ptr<CdDevice> Open(const CatalogDrive& drive);

  // The identification text: the drive letter, then vendor, model and revision (or the
  // image's file name).
  static std::string IdentificationText(const CatalogDrive& drive);

  // The disc's layout, read once and kept until ForgetLayout.
  std::optional<DiscLayout> Layout();
  void ForgetLayout();

  // Reads `count` raw audio sectors from `start`; refuses sectors outside the audio tracks.
  bool ReadAudio(int32_t start, uint32_t count, uint8_t* out);

 private:
  CdDevice() = default;
  std::optional<DiscLayout> ReadLayout();
  bool ReadThroughParanoia(int32_t start, uint32_t count, uint8_t* out);

  std::mutex mutex_;
  CdIo_t* cdio_ = nullptr;                 // images: owned
  cdrom_drive_t* drive_ = nullptr;         // real drives: owns its own CdIo_t
  cdrom_paranoia_t* paranoia_ = nullptr;
  std::optional<DiscLayout> layout_;
};

}  // namespace varnrip
