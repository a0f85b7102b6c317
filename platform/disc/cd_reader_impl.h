// The two kinds of CD reader, for the disc file view (which reads their ISO 9660 trees).
#pragma once

#include <cdio/cdio.h>
#include <cdio/iso9660.h>

#include <string>
#include <vector>

#include "platform/disc/cd_reader.h"
#include "platform/disc/cue_sheet.h"

typedef struct cdrom_drive_s cdrom_drive_t;
typedef struct cdrom_paranoia_s cdrom_paranoia_t;

namespace platform::disc {

// A real drive or a libcdio image.
class CdioReader final : public CdReader {
 public:
  static std::unique_ptr<CdioReader> Open(const std::filesystem::path& source, AudioReadCare care);
  ~CdioReader() override;

  CdIo_t* Cdio() const;

 protected:
  bool ReadAudioSectors(std::int32_t start, std::uint32_t count, std::uint8_t* out) override;
  bool ReadDataSector(std::int32_t lsn, std::uint8_t* out) override;
  bool ReadMode2Sector(std::int32_t lsn, std::uint8_t* out) override;

 private:
  CdioReader(DiscLayout layout, CdIo_t* cdio, cdrom_drive_t* cdda, cdrom_paranoia_t* paranoia)
      : CdReader(std::move(layout)), cdio_(cdio), cdda_(cdda), paranoia_(paranoia) {}

  CdIo_t* cdio_;                 // images: owned
  cdrom_drive_t* cdda_;          // real drives: owns its own CdIo_t
  cdrom_paranoia_t* paranoia_;
};

// A cue sheet's disc, read from its files.
class CueImageReader final : public CdReader {
 public:
  struct Segment {
    std::int32_t firstLsn = 0;
    std::int32_t count = 0;
    int file = -1;  // -1: silence that no file holds (PREGAP, POSTGAP)
    std::uint64_t byteOffset = 0;
    CueTrackMode mode = CueTrackMode::Audio;
    bool swapBytes = false;  // MOTOROLA: big-endian samples
  };
  struct Source {
    std::filesystem::path path;
    int fd = -1;
  };

  static std::unique_ptr<CueImageReader> Open(const std::filesystem::path& cue);
  ~CueImageReader() override;


  // The ISO 9660 file system of a data first track that starts its file, or null.
  iso9660_t* OpenIsoTree() const;

 protected:
  bool ReadAudioSectors(std::int32_t start, std::uint32_t count, std::uint8_t* out) override;
  bool ReadDataSector(std::int32_t lsn, std::uint8_t* out) override;
  bool ReadMode2Sector(std::int32_t lsn, std::uint8_t* out) override;

 private:
  CueImageReader(DiscLayout layout, std::vector<Source> sources, std::vector<Segment> segments)
      : CdReader(std::move(layout)), sources_(std::move(sources)), segments_(std::move(segments)) {}
  const Segment* Find(std::int32_t lsn) const;
  // `length` bytes at `skip` into the sector (zeros past the end of its file).
  bool ReadPart(const Segment& segment, std::int32_t lsn, std::size_t skip, std::size_t length,
                std::uint8_t* out) const;

  std::vector<Source> sources_;
  std::vector<Segment> segments_;
};

}  // namespace platform::disc
