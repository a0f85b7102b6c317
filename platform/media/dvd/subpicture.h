// DVD sub-pictures: gathering a sub-picture unit from its packets, decoding its control
// sequences and run-length coded fields into 2-bit pixels, and composing them (with a button
// highlight) into an image of the picture's size.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/dvd/dvd_types.h"

namespace platform::media::dvd {

struct DecodedSubpicture {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width × height values 0..3
  std::array<std::uint8_t, 4> colour{};  // palette index of each pixel value
  std::array<std::uint8_t, 4> alpha{};   // 0 transparent .. 15 opaque
  bool forced = false;                   // shown even while sub-pictures are off (menus)
  std::int64_t startDelay = 0;           // 90 kHz after the unit's time stamp
  std::int64_t stopDelay = -1;           // -1: until the next unit
};

// Collects the payloads of one sub-picture stream until a unit is whole.
class SubpictureAssembler {
 public:
  // Appends a payload (`first`: its packet carried a time stamp, so a unit begins). Returns
  // the whole unit once its announced size has arrived.
  std::optional<std::vector<std::uint8_t>> Push(std::span<const std::uint8_t> data, bool first);
  void Reset() { buffer_.clear(); }

 private:
  std::vector<std::uint8_t> buffer_;
};

// Nothing when the unit is malformed (sizes or offsets outside it).
std::optional<DecodedSubpicture> DecodeSubpicture(std::span<const std::uint8_t> unit);

// RGB of a palette entry (0x00YYCrCb).
QRgb PaletteColour(std::uint32_t entry);

// The sub-picture (may be null) and the highlight drawn into a transparent image of `size`.
// Inside the highlighted button the highlight's colours and contrasts replace the unit's own.
QImage ComposeSubpicture(const DecodedSubpicture* unit, const platform::dvd::DvdPalette& palette,
                         const platform::dvd::DvdHighlight& highlight, QSize size);

}  // namespace platform::media::dvd
