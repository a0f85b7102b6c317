// The classic C run time's 15-bit linear congruential generator (RAND_MAX 32767),
// for code whose random sequence must be reproducible. One generator per owner.
#pragma once

#include <cstdint>

namespace platform {
class CrtRand {
 public:
  static constexpr int kMax = 32767;

  explicit CrtRand(std::uint32_t seed = 1) : state_(seed) {}
  void Seed(std::uint32_t seed) { state_ = seed; }
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t state_;
};
}  // namespace platform
