/*
 * Implements the feedback pass over 4-byte pixels. WarpIntoWork moves frame pixels into the work
 * surface through the warp map. A blur then writes each interior frame pixel from its four work
 * neighbours minus the fade. With SSE2, BlurIntoFrame handles four pixels at a time and uses the
 * per-byte code for the leftover pixels; without it, the per-byte code does everything. The border
 * becomes black, and each pixel's fourth byte keeps its old value.
 */
#include "visualizations/quendrix/feedback.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quendrix {
namespace {
using vis::PixelTarget;

std::uint32_t Load(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void Store(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

void BlackenBorder(const PixelTarget& frame) {
  const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 4;
  std::memset(frame.Row(0), 0, rowBytes);
  if (frame.height > 1) std::memset(frame.Row(frame.height - 1), 0, rowBytes);
  for (int y = 1; y < frame.height - 1; ++y) {
    Store(frame.Pixel(0, y), 0);
    Store(frame.Pixel(frame.width - 1, y), 0);
  }
}

// One interior pixel: blue, green and red from the neighbours; the unused byte is kept.
void BlurPixel(const PixelTarget& work, const PixelTarget& frame, int x, int y, int fade) {
  const std::uint8_t* up = work.Pixel(x, y - 1);
  const std::uint8_t* down = work.Pixel(x, y + 1);
  const std::uint8_t* left = work.Pixel(x - 1, y);
  const std::uint8_t* right = work.Pixel(x + 1, y);
  std::uint8_t* out = frame.Pixel(x, y);
  // Neighbours of 100, 100, 100 and 100 with fade 8 give (400 - 8) / 4 = 98, and a fade larger
  // than the sum gives 0.
  for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(std::max(0, up[c] + left[c] + right[c] + down[c] - fade) / 4);
}

bool PrepareBlur(const PixelTarget& work, const PixelTarget& frame, int fade) {
  if (frame.Empty() || work.Empty()) return false;
  if (fade >= 128) {
    vis::ClearTarget(frame);
    return false;
  }
  BlackenBorder(frame);
  // The border is blackened even when the frame is too small to have an interior to blur.
  return frame.width >= 3 && frame.height >= 3;
}
}  // namespace

void WarpIntoWork(const PixelTarget& frame, const PixelTarget& work, const CWarpMap& map) {
  if (frame.Empty() || work.Empty() || !map.Exists()) return;
  // Only the area covered by all three of frame, work and map is written.
  const int width = std::min({frame.width, work.width, map.Width()});
  const int height = std::min({frame.height, work.height, map.Height()});
  for (int y = 0; y < height; ++y) {
    const CWarpMap::Source* source = map.Sources() + static_cast<std::size_t>(y) * map.Width();
    std::uint8_t* out = work.Row(y);
    for (int x = 0; x < width; ++x, out += 4) {
      const CWarpMap::Source s = source[x];
      // A negative source column marks a pixel with no source, and that pixel becomes black.
      Store(out, s.column < 0 ? 0u : Load(frame.Pixel(s.column, s.row)));
    }
  }
}

void BlurIntoFrameBytewise(const PixelTarget& work, const PixelTarget& frame, int fade) {
  if (!PrepareBlur(work, frame, fade)) return;
  for (int y = 1; y < frame.height - 1; ++y)
    for (int x = 1; x < frame.width - 1; ++x) BlurPixel(work, frame, x, y, fade);
}

void BlurIntoFrame(const PixelTarget& work, const PixelTarget& frame, int fade) {
#if defined(__SSE2__)
  if (!PrepareBlur(work, frame, fade)) return;
  const __m128i zero = _mm_setzero_si128();
  const __m128i fades = _mm_set1_epi16(static_cast<short>(std::max(fade, 0)));
  const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
  // Zero-extends eight bytes to 16-bit lanes: the low half holds the first two pixels, the high
  // half the last two.
  auto widen = [&](__m128i v, bool high) { return high ? _mm_unpackhi_epi8(v, zero) : _mm_unpacklo_epi8(v, zero); };
  for (int y = 1; y < frame.height - 1; ++y) {
    const std::uint8_t* up = work.Row(y - 1);
    const std::uint8_t* mid = work.Row(y);
    const std::uint8_t* down = work.Row(y + 1);
    std::uint8_t* out = frame.Row(y);
    int x = 1;
    // Four pixels at a time: 16-bit sums, saturating subtraction of the fade, divide by 4.
    for (; x + 4 <= frame.width - 1; x += 4) {
      const std::size_t at = static_cast<std::size_t>(x) * 4;
      const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + at));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + at));
      const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mid + at - 4));
      const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mid + at + 4));
      __m128i half[2];
      for (int h = 0; h < 2; ++h) {
        __m128i sum = _mm_add_epi16(_mm_add_epi16(widen(u, h), widen(d, h)), _mm_add_epi16(widen(l, h), widen(r, h)));
        // Saturating subtraction stops at 0 as the max(0, ...) does, and a shift by 2 divides by
        // 4, so sums up to 1020 end at most 255.
        half[h] = _mm_srli_epi16(_mm_subs_epu16(sum, fades), 2);
      }
      const __m128i blurred = _mm_packus_epi16(half[0], half[1]);
      const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + at));
      // The mask takes the three colour bytes from the blur and the fourth byte from the frame's
      // existing pixel.
      const __m128i merged = _mm_or_si128(_mm_and_si128(blurred, colourBytes), _mm_andnot_si128(colourBytes, old));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), merged);
    }
    for (; x < frame.width - 1; ++x) BlurPixel(work, frame, x, y, fade);
  }
#else
  BlurIntoFrameBytewise(work, frame, fade);
#endif
}

void ApplyFeedback(CSurface& frame, CSurface& work, int fade, CWarpMap& map, CNebulaRandom& random) {
  const PixelTarget& f = frame.Target();
  if (f.Empty()) return;
  map.Build(f.width, f.height, random);
  if (!work.Ready() || work.Width() < f.width || work.Height() < f.height) return;
  WarpIntoWork(f, work.Target(), map);
  BlurIntoFrame(work.Target(), f, fade);
}
}  // namespace quendrix
