/*
 * Builds a multi-level lookup table for Huffman codes: an 8-bit root indexed by the next bits,
 * plus 5-bit subtables that are appended to entries_ for codes longer than a level and linked from
 * the parent entry. A leaf holds the code's remaining length above bit 16 and its value below. A
 * link holds a flag, the subtable width, the parent's width and the subtable offset, which Decode
 * follows.
 */
#include "engine/mpeg/HuffmanDecoder.h"

#include <map>

namespace vplayer::mpeg {

void HuffmanLut::Build(const uint16_t* codes, const uint8_t* lengths, int count, int rowSize) {
  rowSize_ = rowSize;
  codes_ = codes;
  lengths_ = lengths;
  entries_.assign(size_t{1} << kRootBits, 0);
  std::vector<int> symbols;
  for (int i = 0; i < count; ++i) symbols.push_back(i);
  BuildLevel(symbols, 0, kRootBits, 0);
}

// Fills the level at `base` (2^levelBits entries) with the symbols whose first
// prefixLength bits led here.
void HuffmanLut::BuildLevel(const std::vector<int>& symbols, int prefixLength, int levelBits, size_t base) {
  std::map<uint32_t, std::vector<int>> longer;  // by the level's bits
  for (int s : symbols) {
    const int len = lengths_[s];
    const int rest = len - prefixLength;
    const uint32_t restCode = codes_[s] & ((1u << rest) - 1);
    if (rest <= levelBits) {
      // A short code fills every entry it prefixes; e.g. a 3-bit code at the 8-bit root fills a
      // span of 32 entries.
      const uint32_t first = restCode << (levelBits - rest);
      const uint32_t span = 1u << (levelBits - rest);
      const uint32_t value = rowSize_ > 0 ? static_cast<uint32_t>((s / rowSize_) << 4 | (s % rowSize_))
                                          : static_cast<uint32_t>(s);
      for (uint32_t k = 0; k < span; ++k) {
        entries_[base + first + k] = (static_cast<uint32_t>(rest) << 16) | value;
      }
    } else {
      longer[restCode >> (rest - levelBits)].push_back(s);
    }
  }
  for (auto& [slot, group] : longer) {
    const size_t sub = entries_.size();
    entries_.resize(sub + (size_t{1} << kSubBits), 0);
    entries_[base + slot] = kSubtableFlag | (static_cast<uint32_t>(kSubBits) << 25) |
                            (static_cast<uint32_t>(levelBits) << 20) | static_cast<uint32_t>(sub);
    BuildLevel(group, prefixLength + levelBits, kSubBits, sub);
  }
}

}  // namespace vplayer::mpeg
