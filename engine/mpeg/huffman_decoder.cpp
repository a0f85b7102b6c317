/*
 * Turns a table of codes and lengths into HuffmanLut's flat entry array in two passes. The first
 * finds, for each 8-bit root prefix, the longest code behind it and appends a subtable of
 * 2^(length - 8) entries, marking the root slot; the second writes each code's leaf into every
 * slot whose index starts with that code, so any bits after the code still find it.
 */
#include "engine/mpeg/huffman_decoder.h"

#include <algorithm>
#include <bit>

namespace vplayer::mpeg {

void HuffmanLut::Build(const uint16_t* codes, const uint8_t* lengths, int count, Kind kind, int rowSize) {
  constexpr uint32_t kRootSize = 1u << kRootBits;
  // assign also drops the subtables of an earlier Build.
  entries_.assign(kRootSize, 0);
  // Each root slot that starts longer codes gets a subtable for the longest of them.
  int subBits[kRootSize] = {};
  maxLength_ = *std::max_element(lengths, lengths + count);
  for (int s = 0; s < count; ++s) {
    const int extra = lengths[s] - kRootBits;
    if (extra > 0) {
      const uint32_t prefix = codes[s] >> extra;
      // A code of length 11 has extra = 3, and its top 8 bits pick the root slot.
      subBits[prefix] = std::max(subBits[prefix], extra);
    }
  }
  for (uint32_t prefix = 0; prefix < kRootSize; ++prefix) {
    if (subBits[prefix] == 0) continue;
    const auto offset = static_cast<uint32_t>(entries_.size());
    entries_.resize(entries_.size() + (size_t{1} << subBits[prefix]), 0);
    entries_[prefix] = kSubtable | (offset << 13) | (static_cast<uint32_t>(subBits[prefix]) << 8);
  }
  for (int s = 0; s < count; ++s) {
    const int length = lengths[s];
    const bool quad = kind == Kind::kQuad;
    const int x = quad ? 0 : s / rowSize, y = quad ? 0 : s % rowSize;
    const uint32_t value = quad ? static_cast<uint32_t>(s) : static_cast<uint32_t>(x << 4 | y);
    // Pairs: s = 17 with rowSize 16 gives x = 1, y = 1, value 0x11 and two sign bits; quadruples
    // count one sign bit per set magnitude bit.
    const int signs = quad ? std::popcount(value) : (x != 0) + (y != 0);
    const bool escapes = kind == Kind::kPairWithEscapes;
    const uint32_t leaf = value | static_cast<uint32_t>(length) << 8 | static_cast<uint32_t>(length + signs) << 13 |
                          static_cast<uint32_t>(escapes && x == 15) << 18 | static_cast<uint32_t>(escapes && y == 15) << 19;
    const int extra = length - kRootBits;
    size_t first, span;
    if (extra <= 0) {
      // A 5-bit code has extra = -3 and fills the 8 root slots from code << 3.
      first = size_t{codes[s]} << -extra;
      span = size_t{1} << -extra;
    } else {
      const uint32_t prefix = codes[s] >> extra;
      const int bits = subBits[prefix];
      const uint32_t rest = codes[s] & ((1u << extra) - 1);
      // A code shorter than its subtable fills several entries: length 10 in a 3-bit subtable puts
      // rest << 1 and spans 2.
      first = (entries_[prefix] >> 13 & kOffsetMask) + (size_t{rest} << (bits - extra));
      span = size_t{1} << (bits - extra);
    }
    std::fill_n(entries_.begin() + static_cast<std::ptrdiff_t>(first), span, leaf);
  }
}

}  // namespace vplayer::mpeg
