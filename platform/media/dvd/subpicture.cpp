/*
 * Turns DVD sub-picture data into pictures. SubpictureAssembler::Push gathers payload bytes until
 * a whole unit, whose size is given by its first two bytes, is there. DecodeSubpicture reads that
 * unit's control sequences (timing, colours, contrast, area, field offsets) and decodes its two
 * run-length coded interlaced fields into one 2-bit index per pixel. ComposeSubpicture maps those
 * indices, or the highlight's where a pixel lies inside the highlight rectangle, through the disc
 * palette into a premultiplied ARGB image.
 */
#include "platform/media/dvd/subpicture.h"

#include <algorithm>

namespace platform::media::dvd {
namespace {

int Read16(std::span<const std::uint8_t> d, std::size_t at) { return (d[at] << 8) | d[at + 1]; }

// Reads the nibbles of one run-length coded field.
class NibbleReader {
 public:
  // Positions are counted in nibbles, so the byte offsets are doubled.
  NibbleReader(std::span<const std::uint8_t> data, std::size_t start, std::size_t end)
      : data_(data), pos_(start * 2), end_(end * 2) {}
  bool Next(int* nibble) {
    if (pos_ >= end_) return false;
    const std::uint8_t byte = data_[pos_ / 2];
    *nibble = (pos_ & 1) ? byte & 0xf : byte >> 4;
    ++pos_;
    return true;
  }
  // Each line's data starts on a byte boundary: an odd nibble position is rounded up.
  void AlignToByte() { pos_ = (pos_ + 1) & ~std::size_t{1}; }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_, end_;
};

// Decodes the lines of one field (every second line from `firstLine`).
void DecodeField(std::span<const std::uint8_t> unit, std::size_t offset, std::size_t end, int firstLine,
                 DecodedSubpicture& out) {
  NibbleReader reader(unit, offset, end);
  for (int line = firstLine; line < out.height; line += 2) {
    int x = 0;
    while (x < out.width) {
      int code = 0, n = 0;
      if (!reader.Next(&n)) return;
      code = n;
      // Codes take one to four nibbles, decided by how small the value read so far is. For
      // example, nibbles 1 and 8 give 0x18, which is not below 0x10, so reading stops there: a run
      // of 6 pixels of index 0.
      if (code < 0x4) {
        reader.Next(&n);
        code = code << 4 | n;
        if (code < 0x10) {
          reader.Next(&n);
          code = code << 4 | n;
          if (code < 0x40) {
            reader.Next(&n);
            code = code << 4 | n;
          }
        }
      }
      const int value = code & 3;
      int run = code >> 2;
      // A run of zero, which only four zero nibbles with index bits can give, fills the rest of
      // the line.
      if (run == 0) run = out.width - x;  // to the end of the line
      // Clamped so that a run never spills into the next line.
      run = std::min(run, out.width - x);
      std::fill_n(out.pixels.begin() + static_cast<std::ptrdiff_t>(line * out.width + x), run,
                  static_cast<std::uint8_t>(value));
      x += run;
    }
    reader.AlignToByte();
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> SubpictureAssembler::Push(std::span<const std::uint8_t> data, bool first) {
  // A payload marked as a unit's start drops any partly gathered unit.
  if (first) buffer_.clear();
  if (buffer_.empty() && !first) return std::nullopt;  // the middle of a unit whose start was missed
  buffer_.insert(buffer_.end(), data.begin(), data.end());
  if (buffer_.size() < 2) return std::nullopt;
  const std::size_t size = Read16(buffer_, 0);
  // Four bytes are the least that can hold the size and the control offset: anything smaller is
  // dropped.
  if (size < 4) {
    buffer_.clear();
    return std::nullopt;
  }
  if (buffer_.size() < size) return std::nullopt;
  std::vector<std::uint8_t> unit(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(size));
  buffer_.clear();
  return unit;
}

std::optional<DecodedSubpicture> DecodeSubpicture(std::span<const std::uint8_t> unit) {
  if (unit.size() < 4) return std::nullopt;
  const std::size_t size = std::min<std::size_t>(Read16(unit, 0), unit.size());
  std::size_t sequence = Read16(unit, 2);
  DecodedSubpicture out;
  int topField = -1, bottomField = -1;
  bool shown = false;
  // At most 64 sequences are read, so next pointers that form a loop cannot run forever.
  for (int guard = 0; guard < 64 && sequence + 4 <= size; ++guard) {
    const std::int64_t delay = std::int64_t{Read16(unit, sequence)} * 1024;
    const std::size_t next = Read16(unit, sequence + 2);
    std::size_t at = sequence + 4;
    bool end = false;
    while (!end && at < size) {
      switch (unit[at++]) {
        case 0x00:
          out.forced = true;
          [[fallthrough]];
        case 0x01:
          out.startDelay = delay;
          shown = true;
          break;
        case 0x02: out.stopDelay = delay; break;
        case 0x03:
          if (at + 2 > size) return std::nullopt;
          // The four nibbles go to indices 0 to 3 from the low nibble of the second byte up to the
          // high nibble of the first byte.
          out.colour = {static_cast<std::uint8_t>(unit[at + 1] & 0xf), static_cast<std::uint8_t>(unit[at + 1] >> 4),
                        static_cast<std::uint8_t>(unit[at] & 0xf), static_cast<std::uint8_t>(unit[at] >> 4)};
          at += 2;
          break;
        case 0x04:
          if (at + 2 > size) return std::nullopt;
          out.alpha = {static_cast<std::uint8_t>(unit[at + 1] & 0xf), static_cast<std::uint8_t>(unit[at + 1] >> 4),
                       static_cast<std::uint8_t>(unit[at] & 0xf), static_cast<std::uint8_t>(unit[at] >> 4)};
          at += 2;
          break;
        case 0x05: {
          if (at + 6 > size) return std::nullopt;
          // Two 12-bit values packed into three bytes: 00 02 CF gives x1 0 and x2 719, a width of
          // 720.
          const int x1 = (unit[at] << 4) | (unit[at + 1] >> 4), x2 = ((unit[at + 1] & 0xf) << 8) | unit[at + 2];
          const int y1 = (unit[at + 3] << 4) | (unit[at + 4] >> 4), y2 = ((unit[at + 4] & 0xf) << 8) | unit[at + 5];
          out.x = x1;
          out.y = y1;
          out.width = x2 >= x1 ? x2 - x1 + 1 : 0;
          out.height = y2 >= y1 ? y2 - y1 + 1 : 0;
          at += 6;
          break;
        }
        case 0x06:
          if (at + 4 > size) return std::nullopt;
          topField = Read16(unit, at);
          bottomField = Read16(unit, at + 2);
          at += 4;
          break;
        case 0xff: end = true; break;
        default: return std::nullopt;  // unknown command: the rest cannot be parsed
      }
    }
    if (next == sequence) break;  // the last sequence points at itself
    sequence = next;
  }
  // Field data must lie past the 4-byte header and inside the unit; the 4096 cap bounds the pixel
  // buffer.
  if (!shown || topField < 4 || bottomField < 4 || static_cast<std::size_t>(std::max(topField, bottomField)) >= size ||
      out.width <= 0 || out.height <= 0 || out.width > 4096 || out.height > 4096)
    return std::nullopt;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  const std::size_t control = Read16(unit, 2);
  // A field's data runs up to whatever follows it: the other field or the control sequences.
  const auto endOf = [&](std::size_t start) {
    std::size_t end = size;
    for (std::size_t candidate : {static_cast<std::size_t>(topField), static_cast<std::size_t>(bottomField), control})
      if (candidate > start) end = std::min(end, candidate);
    return end;
  };
  // The top field fills the even lines and the bottom field the odd ones.
  DecodeField(unit, topField, endOf(topField), 0, out);
  DecodeField(unit, bottomField, endOf(bottomField), 1, out);
  return out;
}

QRgb PaletteColour(std::uint32_t entry) {
  // The entry holds Y, Cr and Cb in bytes 2, 1 and 0; studio-range Y 235 with Cr and Cb at 128
  // gives about 255 on each channel, white.
  const int y = (entry >> 16) & 0xff, cr = (entry >> 8) & 0xff, cb = entry & 0xff;
  const auto clamp = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 255.0)); };
  const double luma = 1.164 * (y - 16);
  return qRgb(clamp(luma + 1.596 * (cr - 128)), clamp(luma - 0.813 * (cr - 128) - 0.391 * (cb - 128)),
              clamp(luma + 2.018 * (cb - 128)));
}

QImage ComposeSubpicture(const DecodedSubpicture* unit, const platform::dvd::DvdPalette& palette,
                         const platform::dvd::DvdHighlight& highlight, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (!unit) return image;
  const auto pixelColour = [&](std::uint8_t colourIndex, std::uint8_t contrast) {
    const QRgb rgb = PaletteColour(palette[colourIndex & 0xf]);
    // Contrast 0 to 15 becomes alpha 0 to 255 (8 gives 136), and the channels are scaled by it to
    // match the premultiplied format.
    const int a = contrast * 255 / 15;
    return qRgba(qRed(rgb) * a / 255, qGreen(rgb) * a / 255, qBlue(rgb) * a / 255, a);
  };
  for (int row = 0; row < unit->height; ++row) {
    const int py = unit->y + row;
    // Pixels outside the image are skipped, so a unit that is partly off-screen is clipped.
    if (py < 0 || py >= size.height()) continue;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
    for (int col = 0; col < unit->width; ++col) {
      const int px = unit->x + col;
      if (px < 0 || px >= size.width()) continue;
      const std::uint8_t v = unit->pixels[static_cast<std::size_t>(row) * unit->width + col];
      // The highlight rectangle includes its edges; inside it the same pixel index takes the
      // highlight's colour and contrast.
      const bool lit = highlight.shown && px >= highlight.x0 && px <= highlight.x1 && py >= highlight.y0 &&
                       py <= highlight.y1;
      const std::uint8_t contrast = lit ? highlight.alpha[v] : unit->alpha[v];
      if (contrast == 0) continue;
      line[px] = pixelColour(lit ? highlight.colour[v] : unit->colour[v], contrast);
    }
  }
  return image;
}

}  // namespace platform::media::dvd
