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

// The same bits through a 64-bit register, for the Huffman loops: the next bits are read
// from the register and memory is touched only when fewer than 32 remain in it.
class CachedBitReader {
 public:
  CachedBitReader(const uint8_t* data, size_t sizeBits, size_t pos)
      : data_(data), sizeBytes_(sizeBits / 8), pos_(pos) {
    Refill();
  }

  uint32_t Peek32() const { return static_cast<uint32_t>(cache_ >> 32); }
  void Skip(int n) {
    cache_ <<= n;
    avail_ -= n;
    pos_ += static_cast<size_t>(n);
    if (avail_ < 32) Refill();
  }
  uint32_t Get(int n) {
    const uint32_t v = static_cast<uint32_t>(cache_ >> (64 - n));
    Skip(n);
    return v;
  }
  size_t position() const { return pos_; }

 private:
  void Refill() {
    // Past the end the reader sees the zero padding after the data.
    const size_t byte = std::min(pos_ >> 3, sizeBytes_);
    uint64_t v;
    std::memcpy(&v, data_ + byte, sizeof v);
    v = __builtin_bswap64(v);
    if ((pos_ >> 3) > sizeBytes_) {
      v = 0;
    }
    cache_ = v << (pos_ & 7);
    avail_ = 64 - static_cast<int>(pos_ & 7);
  }

  const uint8_t* data_;
  size_t sizeBytes_;
  size_t pos_;
  uint64_t cache_ = 0;
  int avail_ = 0;
};

}  // namespace vplayer::mpeg
