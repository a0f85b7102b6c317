// Lookup tables that decode the Layer III Huffman codes in at most two steps.
#pragma once

#include <cstdint>
#include <vector>

namespace vplayer::mpeg {

// The first kRootBits bits of a code index the root; a longer code's root entry points to a
// subtable indexed by as many further bits as the longest code behind it has.
//
// A leaf entry: bits 0-7 the value, 8-12 the code's length, 13-17 the length plus the sign
// bits that follow the code (one per non-zero value of a pair, or of a quadruple), 18 and 19
// whether x and y escape (15 in a table with linbits: more bits of the magnitude follow). A
// subtable entry has bit 31 set, its index bits in 8-12 and its offset from 13.
class HuffmanLut {
 public:
  static constexpr int kRootBits = 8;

  enum class Kind {
    kPair,             // symbol i decodes to (i / rowSize) << 4 | i % rowSize, the x and y of a pair
    kPairWithEscapes,  // the same, where 15 escapes
    kQuad,             // symbol i decodes to i, four one-bit magnitudes v w x y
  };
  void Build(const uint16_t* codes, const uint8_t* lengths, int count, Kind kind, int rowSize = 0);

  const uint32_t* entries() const { return entries_.data(); }
  int maxLength() const { return maxLength_; }
  bool empty() const { return entries_.empty(); }

  // The entry of the code at the top of `bits` (most significant bit first; at least as many
  // valid bits as the longest code).
  static uint32_t Lookup(const uint32_t* entries, uint64_t bits) {
    uint32_t entry = entries[bits >> (64 - kRootBits)];
    if (entry & kSubtable) [[unlikely]] {
      const int subBits = static_cast<int>((entry >> 8) & 31);
      entry = entries[(entry >> 13 & kOffsetMask) + ((bits << kRootBits) >> (64 - subBits))];
    }
    return entry;
  }
  static int Value(uint32_t entry) { return static_cast<int>(entry & 0xFF); }
  static int CodeLength(uint32_t entry) { return static_cast<int>((entry >> 8) & 31); }
  static int CodeAndSignLength(uint32_t entry) { return static_cast<int>((entry >> 13) & 31); }
  static int EscapesX(uint32_t entry) { return static_cast<int>((entry >> 18) & 1); }
  static int EscapesY(uint32_t entry) { return static_cast<int>((entry >> 19) & 1); }

  // Decodes one symbol from a reader with Peek32() and Skip(n); returns its value.
  template <typename Reader>
  int Decode(Reader& bits) const {
    const uint32_t entry = Lookup(entries_.data(), uint64_t{bits.Peek32()} << 32);
    bits.Skip(static_cast<unsigned>(CodeLength(entry)));
    return Value(entry);
  }

 private:
  static constexpr uint32_t kSubtable = 0x80000000u;
  static constexpr uint32_t kOffsetMask = 0x3FFFF;

  std::vector<uint32_t> entries_;
  int maxLength_ = 0;
};

}  // namespace vplayer::mpeg
