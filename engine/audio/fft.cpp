/*
 * Computes an in-place forward complex FFT for power-of-two sizes. The inputs are first permuted
 * into bit-reversed order. This uses tables shared process-wide for sizes up to 65536, and
 * ReverseBits for larger sizes. Then log2(n) butterfly stages combine pairs that are half apart,
 * with twiddles produced by a recurrence.
 */
#include "engine/audio/fft.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <utility>

namespace engine::audio {
namespace {

constexpr unsigned kMaxTableBits = 16;  // tables for sizes 2 .. 65536

// Bit-reversal permutations for every table size, built once for the whole process.
class BitReversalTables {
 public:
  // call_once with a function-local instance builds the tables only once, even when several
  // threads ask at the same time.
  static const BitReversalTables& Get() {
    static std::once_flag once;
    static BitReversalTables* tables = nullptr;
    std::call_once(once, [] {
      static BitReversalTables instance;
      tables = &instance;
    });
    return *tables;
  }
  const std::vector<std::uint16_t>& ForBits(unsigned bits) const { return tables_[bits]; }

 private:
  // Entries fit in uint16_t because the largest table has 65536 indices, 0..65535. tables_[0]
  // stays empty.
  BitReversalTables() {
    for (unsigned bits = 1; bits <= kMaxTableBits; ++bits) {
      const std::size_t n = std::size_t{1} << bits;
      auto& t = tables_[bits];
      t.resize(n);
      for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<std::uint16_t>(ReverseBits(i, bits));
    }
  }
  std::vector<std::uint16_t> tables_[kMaxTableBits + 1];
};

}  // namespace

// Shifts the low bit of i into r on each round: i=6 with bits=3 turns 110 into 011, that is 3.
std::size_t ReverseBits(std::size_t i, unsigned bits) {
  std::size_t r = 0;
  for (unsigned b = 0; b < bits; ++b, i >>= 1) r = (r << 1) | (i & 1);
  return r;
}

bool ForwardFft(std::vector<double>& re, std::vector<double>& im) {
  const std::size_t n = re.size();
  if (n < 2 || im.size() != n) {
    std::fprintf(stderr, "Error: FFT called with size %d\n", static_cast<int>(n));
    return false;
  }
  if ((n & (n - 1)) != 0) {
    std::fprintf(stderr, "%d is not a power of two\n", static_cast<int>(n));
    return false;
  }
  unsigned bits = 0;
  while ((std::size_t{1} << bits) < n) ++bits;

  if (bits <= kMaxTableBits) {
    const auto& table = BitReversalTables::Get().ForBits(bits);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = table[i];
      // Swapping only when j > i exchanges each pair once; a second swap would undo the first.
      if (j > i) {
        std::swap(re[i], re[j]);
        std::swap(im[i], im[j]);
      }
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = ReverseBits(i, bits);
      if (j > i) {
        std::swap(re[i], re[j]);
        std::swap(im[i], im[j]);
      }
    }
  }

  for (std::size_t half = 1; half < n; half <<= 1) {
    // Twiddle w = exp(-i*pi/half) advanced by a recurrence within the stage.
    const double angle = -std::numbers::pi / static_cast<double>(half);
    const double stepSin = std::sin(0.5 * angle);
    // Written as -2 sin² rather than cos - 1, which loses precision for small angles. Each k
    // multiplies w by (1 + alpha) + i·beta, so with half=2, w goes from 1 to -i.
    const double alpha = -2.0 * stepSin * stepSin;  // cos(angle) - 1
    const double beta = std::sin(angle);
    double wr = 1.0, wi = 0.0;
    for (std::size_t k = 0; k < half; ++k) {
      for (std::size_t i = k; i < n; i += 2 * half) {
        const std::size_t j = i + half;
        const double tr = wr * re[j] - wi * im[j];
        const double ti = wr * im[j] + wi * re[j];
        re[j] = re[i] - tr;
        im[j] = im[i] - ti;
        re[i] += tr;
        im[i] += ti;
      }
      const double nextWr = wr + (wr * alpha - wi * beta);
      wi = wi + (wi * alpha + wr * beta);
      wr = nextWr;
    }
  }
  return true;
}

}  // namespace engine::audio
