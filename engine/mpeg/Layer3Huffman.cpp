#include "engine/mpeg/Layer3Huffman.h"

#include <algorithm>

#include "engine/mpeg/BitReader.h"
#include "engine/mpeg/MpegTables.h"

namespace vplayer::mpeg {
namespace {

// A value's magnitude with the sign bit s (0 or 1) applied; a zero stays zero whatever s is.
inline int WithSign(int magnitude, int s) { return (magnitude ^ -s) + s; }

// Pairs of a table without escapes: the code, then a sign bit per non-zero value, all known
// from one lookup. Returns the line reached (stop, or earlier when the bits ran out).
int DecodePairs(const uint32_t* lut, RefillBitReader& bits, std::ptrdiff_t& left, int i, int stop, int* values) {
  for (; i < stop; i += 2) {
    if (left < 0) return i;
    bits.Refill();
    const uint32_t entry = HuffmanLut::Lookup(lut, bits.bits());
    const int v = HuffmanLut::Value(entry);
    const int x = v >> 4, y = v & 15;
    const uint64_t signs = bits.bits() << HuffmanLut::CodeLength(entry);
    const int sx = static_cast<int>(signs >> 63);
    const int sy = static_cast<int>((signs << (x != 0)) >> 63);
    values[i] = WithSign(x, sx);
    values[i + 1] = WithSign(y, sy);
    const int used = HuffmanLut::CodeAndSignLength(entry);
    bits.Consume(used);
    left -= used;
  }
  return i;
}

// Pairs of a table with escapes: 15 is followed by `linbits` more bits of the magnitude.
int DecodeEscapedPairs(const uint32_t* lut, int linbits, RefillBitReader& bits, std::ptrdiff_t& left, int i,
                       int stop, int* values) {
  for (; i < stop; i += 2) {
    if (left < 0) return i;
    bits.Refill();  // at most 19 + 2 x (13 + 1) = 47 bits follow
    const uint32_t entry = HuffmanLut::Lookup(lut, bits.bits());
    const int v = HuffmanLut::Value(entry);
    int used = HuffmanLut::CodeLength(entry);
    uint64_t rest = bits.bits() << used;
    int xy[2] = {v >> 4, v & 15};
    for (int& m : xy) {
      // Without branches: whether a value escapes, or is zero, is as good as random.
      const int escape = -static_cast<int>(m == 15);
      m += static_cast<int>(rest >> (64 - linbits)) & escape;
      rest <<= linbits & escape;
      used += linbits & escape;
      const int nonzero = m != 0;
      m = WithSign(m, static_cast<int>(rest >> 63));
      rest <<= nonzero;
      used += nonzero;
    }
    values[i] = xy[0];
    values[i + 1] = xy[1];
    bits.Consume(used);
    left -= used;
  }
  return i;
}

}  // namespace

int DecodeSpectrumValues(const GranuleInfo& g, const uint8_t* data, size_t start, size_t end, int* values) {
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
      std::fill(values + i, values + stop, 0);
      i = stop;
      continue;
    }
    const uint32_t* lut = t.pairs[table].entries();
    i = t.linbits[table] == 0 ? DecodePairs(lut, bits, left, i, stop, values)
                              : DecodeEscapedPairs(lut, t.linbits[table], bits, left, i, stop, values);
    if (i < stop) {
      std::fill(values + i, values + 576, 0);
      return i;
    }
  }
  const uint32_t* quad = (g.count1Table == 0 ? t.quadA : t.quadB).entries();
  while (i + 4 <= 576 && left > 0) {
    bits.Refill();
    const uint32_t entry = HuffmanLut::Lookup(quad, bits.bits());
    const int q = HuffmanLut::Value(entry);
    uint64_t signs = bits.bits() << HuffmanLut::CodeLength(entry);
    int v[4];
    for (int k = 0; k < 4; ++k) {
      const int magnitude = (q >> (3 - k)) & 1;
      v[k] = WithSign(magnitude, static_cast<int>(signs >> 63));
      signs <<= magnitude;
    }
    const int used = HuffmanLut::CodeAndSignLength(entry);
    bits.Consume(used);
    left -= used;
    if (left < 0) break;  // the quadruple overran the granule: dropped
    std::copy(v, v + 4, values + i);
    i += 4;
  }
  std::fill(values + i, values + 576, 0);
  return i;
}

}  // namespace vplayer::mpeg
