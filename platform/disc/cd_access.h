// A CD (a drive's device or a cue/bin image) opened with libcdio, and what its table of
// contents tells.
#pragma once

#include <cdio/cdio.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace platform::disc {

using CdPtr = std::shared_ptr<CdIo_t>;

// Opens a device node or a .cue/.bin image; null when it cannot be read.
CdPtr OpenCd(const std::filesystem::path& deviceOrImage);

struct TocTrack {
  int number = 0;
  bool audio = false;
  std::int32_t startLsn = 0;
  std::int32_t sectors = 0;
};

struct Toc {
  std::vector<TocTrack> tracks;
  std::int32_t leadOutLsn = 0;
  bool HasAudioTrack() const;
};

// The table of contents; empty when the disc has none (no disc in the drive).
Toc ReadToc(const CdPtr& cd);

// Stable 32-bit number from the table of contents (0 for an empty one).
std::uint32_t TocSerial(const Toc& toc);

}  // namespace platform::disc
