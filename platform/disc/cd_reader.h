// The one reader of CDs: a real drive's disc (libcdio, audio through cdio-paranoia), a
// cue sheet with its files (read here), or another libcdio image (.toc). The ripper and
// the engine's players and file view all read through it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/base/mutex.h"
#include "platform/disc/cd_layout.h"

namespace platform::disc {

constexpr std::size_t kDataSectorBytes = 2048;   // Mode 1 / Form 1 user data
constexpr std::size_t kMode2SectorBytes = 2336;  // Mode 2 after sync and header

// How hard audio reads from a real drive try: Exact checks and re-reads (ripping),
// Light only corrects jitter (playing).
enum class AudioReadCare { Exact, Light };

class CdReader {
 public:
  virtual ~CdReader() = default;
  CdReader(const CdReader&) = delete;
  CdReader& operator=(const CdReader&) = delete;

  const DiscLayout& Layout() const { return layout_; }

  // Reads `count` raw audio sectors (2352 bytes each, little-endian 16-bit stereo) from
  // `start`; refuses a range that is not all audio (see IsAudioRange).
  bool ReadAudio(std::int32_t start, std::uint32_t count, std::uint8_t* out);
  // One sector's 2048 bytes of user data (Mode 1 or Mode 2 Form 1).
  bool ReadData(std::int32_t lsn, std::uint8_t* out);
  // One Mode 2 sector's 2336 bytes: the XA subheader (8 bytes), then its payload.
  bool ReadMode2(std::int32_t lsn, std::uint8_t* out);

 protected:
  explicit CdReader(DiscLayout layout) : layout_(std::move(layout)) {}
  // Called one at a time (under the reader's lock).
  virtual bool ReadAudioSectors(std::int32_t start, std::uint32_t count, std::uint8_t* out) = 0;
  virtual bool ReadDataSector(std::int32_t lsn, std::uint8_t* out) = 0;
  virtual bool ReadMode2Sector(std::int32_t lsn, std::uint8_t* out) = 0;

 private:
  DiscLayout layout_;
  platform::Mutex mutex_;  // one read at a time per reader
};

// Opens a device node or an image (.cue, a .bin beside its .cue, .toc); null when there
// is no disc or it cannot be read.
std::unique_ptr<CdReader> OpenCdReader(const std::filesystem::path& deviceOrImage,
                                       AudioReadCare care = AudioReadCare::Exact);

// The layout alone (empty when there is no readable disc).
DiscLayout ReadDiscLayout(const std::filesystem::path& deviceOrImage);

}  // namespace platform::disc
