// Big-endian bit reader over a buffer that has at least kBitReaderPadding readable bytes
// past its end. Positions beyond the end read as zero bits and never touch memory outside.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vplayer::mpeg {

inline constexpr size_t kBitReaderPadding = 16;

class BitReader {
 public:
  BitReader() = default;
  BitReader(const uint8_t* data, size_t sizeBytes, size_t startBit = 0)
      : data_(data), sizeBits_(sizeBytes * 8), pos_(startBit) {}

  // The next 32 bits, most significant first.
  uint32_t Peek32() const {
    if (pos_ >= sizeBits_) return 0;
    uint64_t v;
    std::memcpy(&v, data_ + (pos_ >> 3), sizeof v);
    v = __builtin_bswap64(v) << (pos_ & 7);
    return static_cast<uint32_t>(v >> 32);
  }
  uint32_t Peek(int n) const { return n == 0 ? 0 : Peek32() >> (32 - n); }
  void Skip(size_t n) { pos_ = std::min(pos_ + n, sizeBits_ + 64); }
  uint32_t Get(int n) {
    const uint32_t v = Peek(n);
    Skip(static_cast<size_t>(n));
    return v;
  }
  uint32_t Get1() { return Get(1); }

  size_t position() const { return pos_; }
  void set_position(size_t bit) { pos_ = std::min(bit, sizeBits_ + 64); }
  size_t size_bits() const { return sizeBits_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t sizeBits_ = 0;
  size_t pos_ = 0;
};

// The same bits through a 64-bit register for the Huffman loops: `Refill` tops it up to at
// least 56 valid bits without a branch (it loads the 8 bytes at its read pointer, which runs
// at most 8 bytes ahead of the position), so one refill serves a whole pair or quadruple.
// The data must have kRefillPadding readable bytes past the last position read.
class RefillBitReader {
 public:
  static constexpr size_t kRefillPadding = 16;

  RefillBitReader(const uint8_t* data, size_t startBit) : base_(data), next_(data + (startBit >> 3)) {
    Refill();
    Consume(static_cast<int>(startBit & 7));
  }
  void Refill() {
    bits_ |= Load(next_) >> count_;
    next_ += (63 - count_) >> 3;
    count_ |= 56;
  }
  // The next bits, most significant first.
  uint64_t bits() const { return bits_; }
  void Consume(int n) {
    bits_ <<= n;
    count_ -= n;
  }
  size_t position() const { return static_cast<size_t>(next_ - base_) * 8 - static_cast<size_t>(count_); }

 private:
  static uint64_t Load(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
  }

  const uint8_t* base_;
  const uint8_t* next_;
  uint64_t bits_ = 0;
  int count_ = 0;
};

}  // namespace vplayer::mpeg
