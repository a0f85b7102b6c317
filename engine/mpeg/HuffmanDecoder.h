// Lookup tables that decode the Layer III Huffman codes several bits at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/mpeg/BitReader.h"

namespace vplayer::mpeg {

class HuffmanLut {
 public:
  // codes/lengths for `count` symbols; symbol i decodes to value i, or with rowSize > 0 to
  // (i / rowSize) << 4 | (i % rowSize), the x and y of a pair table.
  void Build(const uint16_t* codes, const uint8_t* lengths, int count, int rowSize = 0);

  // Decodes one symbol; returns its value. Reader offers Peek32() and Skip(n).
  template <typename Reader>
  int Decode(Reader& bits) const {
    uint32_t window = bits.Peek32();
    uint32_t entry = entries_[window >> (32 - kRootBits)];
    while (entry & kSubtableFlag) {
      const int consumed = static_cast<int>((entry >> 20) & 0x1F);  // bits of the parent level
      const int subBits = static_cast<int>((entry >> 25) & 0x1F);
      bits.Skip(static_cast<size_t>(consumed));
      window = bits.Peek32();
      entry = entries_[(entry & 0xFFFFF) + (window >> (32 - subBits))];
    }
    bits.Skip(entry >> 16);
    return static_cast<int>(entry & 0xFFFF);
  }
  bool empty() const { return entries_.empty(); }

 private:
  static constexpr int kRootBits = 8;
  static constexpr int kSubBits = 5;
  static constexpr uint32_t kSubtableFlag = 0x80000000u;

  void BuildLevel(const std::vector<int>& symbols, int prefixLength, int levelBits, size_t base);

  const uint16_t* codes_ = nullptr;
  const uint8_t* lengths_ = nullptr;
  int rowSize_ = 0;
  std::vector<uint32_t> entries_;
};

}  // namespace vplayer::mpeg
