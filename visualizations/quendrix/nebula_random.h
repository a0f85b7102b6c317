// The effect's randomness: a table of 21137 values of the 15-bit generator, drawn in turn,
// and the generator itself, which goes on to give the particles' lifetimes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/crt_rand.h"

namespace quendrix {
class CNebulaRandom {
 public:
  static constexpr int kTableSize = 21137;

  explicit CNebulaRandom(std::uint32_t seed);

  // Moves the index on by one and returns that entry (0..32767).
  int Next() {
    index_ = (index_ + 1) % kTableSize;
    return table_[index_];
  }
  void Skip(int count) { index_ = (index_ + count) % kTableSize; }
  // The generator after the table was filled.
  int Rand() { return generator_.Next(); }
  int Index() const { return index_; }

 private:
  platform::CrtRand generator_;
  std::vector<int> table_;
  int index_ = 0;
};

// 2048-step sine and cosine scaled by 128 and truncated.
struct TrigTables {
  TrigTables();
  int sine[2048];
  int cosine[2048];
};
}  // namespace quendrix
