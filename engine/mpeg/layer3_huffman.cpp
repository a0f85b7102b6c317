#include "engine/mpeg/layer3_huffman.h"

#include <algorithm>
#include <bit>

#include "engine/mpeg/bit_reader.h"
#include "engine/mpeg/mpeg_tables.h"

namespace vplayer::mpeg {
namespace {

// Where the values go, each given as a magnitude and a sign bit s (0 or 1; it means nothing
// for a zero): as they are, or requantised. Neither branches on the sign, which is as good as
// random.
struct IntSink {
  int* values;
  void Put(int i, int magnitude, int s) const { values[i] = (magnitude ^ -s) + s; }
  void Zero(int from, int to) const { std::fill(values + from, values + to, 0); }
};
struct RequantizingSink {
  const float* gains;
  const uint16_t* positions;
  float* xr;
  const float* pow43;
  void Put(int i, int magnitude, int s) const {
    const float v = gains[i] * pow43[magnitude];
    xr[positions[i]] = std::bit_cast<float>(std::bit_cast<uint32_t>(v) ^ static_cast<uint32_t>(s) << 31);
  }
  void Zero(int, int) const {}
};

// Pairs of a table without escapes: the code, then a sign bit per non-zero value, all known
// from one lookup. A pair takes at most 19 + 2 bits, so one refill serves two. Returns the
// line reached (stop, or earlier when the bits ran out).
template <typename Sink>
int DecodePairs(const uint32_t* lut, RefillBitReader& bits, std::ptrdiff_t& left, int i, int stop, const Sink& values) {
  const auto pair = [&] {
    const uint32_t entry = HuffmanLut::Lookup(lut, bits.bits());
    const int v = HuffmanLut::Value(entry);
    const int x = v >> 4, y = v & 15;
    const uint64_t signs = bits.bits() << HuffmanLut::CodeLength(entry);
    values.Put(i, x, static_cast<int>(signs >> 63));
    values.Put(i + 1, y, static_cast<int>((signs << (x != 0)) >> 63));
    const int used = HuffmanLut::CodeAndSignLength(entry);
    bits.Consume(used);
    left -= used;
    i += 2;
  };
  while (i < stop) {
    if (left < 0) return i;
    bits.Refill();
    pair();
    if (i == stop || left < 0) break;
    pair();
  }
  return i;
}

// Pairs of a table with escapes: after the code, for x and y in turn, `linbits` more bits of
// the magnitude when it escapes (15) and a sign bit when it is not zero. The bits a pair takes
// follow from its entry alone, so the next look-up need not wait for the values. Without
// branches: whether a value escapes, or is zero, is as good as random. One refill serves one
// pair, or two when two fit in the 56 bits it guarantees.
template <bool kTwoPerRefill, typename Sink>
int DecodeEscapedPairs(const uint32_t* lut, int linbits, RefillBitReader& bits, std::ptrdiff_t& left, int i,
                       int stop, const Sink& values) {
  const auto pair = [&] {
    const uint32_t entry = HuffmanLut::Lookup(lut, bits.bits());
    const int escapeX = HuffmanLut::EscapesX(entry), escapeY = HuffmanLut::EscapesY(entry);
    const int used = HuffmanLut::CodeAndSignLength(entry) + (escapeX + escapeY) * linbits;
    const int v = HuffmanLut::Value(entry);
    uint64_t rest = bits.bits() << HuffmanLut::CodeLength(entry);
    int x = v >> 4, y = v & 15;
    x += static_cast<int>(rest >> (64 - linbits)) & -escapeX;
    rest <<= linbits & -escapeX;
    const int sx = static_cast<int>(rest >> 63);
    rest <<= x != 0;
    y += static_cast<int>(rest >> (64 - linbits)) & -escapeY;
    rest <<= linbits & -escapeY;
    values.Put(i, x, sx);
    values.Put(i + 1, y, static_cast<int>(rest >> 63));
    bits.Consume(used);
    left -= used;
    i += 2;
  };
  while (i < stop) {
    if (left < 0) return i;
    bits.Refill();
    pair();
    if (!kTwoPerRefill || i == stop || left < 0) continue;
    pair();
  }
  return i;
}

template <typename Sink>
int Decode(const GranuleInfo& g, const uint8_t* data, size_t start, size_t end, const Sink& values) {
  const MpegTables& t = Tables();
  if (start > end) start = end;
  RefillBitReader bits(data, start);
  std::ptrdiff_t left = static_cast<std::ptrdiff_t>(end - start);  // bits of the granule not yet read
  const int bigEnd = std::min(g.bigValues, 288) * 2;
  const int r1 = std::min(g.region1Start, bigEnd);
  const int r2 = std::max(r1, std::min(g.region2Start, bigEnd));
  int i = 0;
  for (int region = 0; region < 3; ++region) {
    const int stop = region == 0 ? r1 : (region == 1 ? r2 : bigEnd);
    const int table = g.tableSelect[region];
    if (t.pairSize[table] == 0) {
      for (; i < stop; ++i) values.Put(i, 0, 0);
      continue;
    }
    const HuffmanLut& lut = t.pairs[table];
    const int linbits = t.linbits[table];
    // At most the longest code and, for x and y, the escape bits and a sign.
    const bool twoPerRefill = 2 * (lut.maxLength() + 2 * (linbits + 1)) <= 56;
    if (linbits == 0) {
      i = DecodePairs(lut.entries(), bits, left, i, stop, values);
    } else if (twoPerRefill) {
      i = DecodeEscapedPairs<true>(lut.entries(), linbits, bits, left, i, stop, values);
    } else {
      i = DecodeEscapedPairs<false>(lut.entries(), linbits, bits, left, i, stop, values);
    }
    if (i < stop) {
      values.Zero(i, 576);
      return i;
    }
  }
  const uint32_t* quad = (g.count1Table == 0 ? t.quadA : t.quadB).entries();
  // A quadruple takes at most 6 + 4 bits: one refill serves four.
  for (int n = 0; i + 4 <= 576 && left > 0; n = (n + 1) & 3) {
    if (n == 0) bits.Refill();
    const uint32_t entry = HuffmanLut::Lookup(quad, bits.bits());
    const int q = HuffmanLut::Value(entry);
    uint64_t signs = bits.bits() << HuffmanLut::CodeLength(entry);
    int magnitude[4], sign[4];
    for (int k = 0; k < 4; ++k) {
      magnitude[k] = (q >> (3 - k)) & 1;
      sign[k] = static_cast<int>(signs >> 63);
      signs <<= magnitude[k];
    }
    const int used = HuffmanLut::CodeAndSignLength(entry);
    bits.Consume(used);
    left -= used;
    if (left < 0) break;  // the quadruple overran the granule: dropped
    for (int k = 0; k < 4; ++k) values.Put(i + k, magnitude[k], sign[k]);
    i += 4;
  }
  values.Zero(i, 576);
  return i;
}

}  // namespace

int DecodeSpectrumValues(const GranuleInfo& g, const uint8_t* data, size_t start, size_t end, int* values) {
  return Decode(g, data, start, end, IntSink{values});
}

int DecodeSpectrum(const GranuleInfo& g, const uint8_t* data, size_t start, size_t end, const RequantizedSpectrum& out) {
  return Decode(g, data, start, end, RequantizingSink{out.gains, out.positions, out.xr, Tables().pow43.data()});
}

}  // namespace vplayer::mpeg
