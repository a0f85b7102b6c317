/*
 * Checks ForwardFft, which transforms separate real and imaginary vectors in place and returns
 * whether it did. The tests compare it with a direct transform of random input, check a
 * 131072-point cosine, and check the sizes it must refuse.
 */
#include "engine/audio/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace {

using engine::audio::ForwardFft;

TEST(ForwardFft, MatchesADirectTransform) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> dist(-1000.0, 1000.0);
  for (std::size_t n : {2u, 8u, 64u, 512u}) {
    std::vector<double> re(n), im(n);
    for (std::size_t i = 0; i < n; ++i) {
      re[i] = dist(rng);
      im[i] = dist(rng);
    }
    std::vector<std::complex<double>> expected(n);
    for (std::size_t k = 0; k < n; ++k) {
      for (std::size_t t = 0; t < n; ++t) {
        // Taking k*t modulo n keeps the angle below 2π, so the reference stays accurate up to 512
        // points.
        const double a = -2.0 * std::numbers::pi * double(k * t % n) / double(n);
        expected[k] += std::complex<double>(re[t], im[t]) * std::polar(1.0, a);
      }
    }
    ASSERT_TRUE(ForwardFft(re, im));
    for (std::size_t k = 0; k < n; ++k) {
      // The tolerance grows with n because inputs reach ±1000 and rounding builds up over n terms.
      EXPECT_NEAR(re[k], expected[k].real(), 1e-6 * n * 1000) << n << " bin " << k;
      EXPECT_NEAR(im[k], expected[k].imag(), 1e-6 * n * 1000) << n << " bin " << k;
    }
  }
}

TEST(ForwardFft, SizesBeyondTheTablesStillTransform) {
  const std::size_t n = std::size_t{1} << 17;
  std::vector<double> re(n), im(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) re[i] = std::cos(2.0 * std::numbers::pi * 5.0 * double(i) / double(n));
  ASSERT_TRUE(ForwardFft(re, im));
  // Five whole cycles of a unit cosine put n/2 into bins 5 and n-5 and almost nothing into the
  // others, bin 6 included.
  EXPECT_NEAR(re[5], n / 2.0, 1e-3 * n);
  EXPECT_NEAR(re[n - 5], n / 2.0, 1e-3 * n);
  EXPECT_NEAR(std::hypot(re[6], im[6]), 0.0, 1e-3 * n);
}

TEST(ForwardFft, RefusesSizesThatAreNotPowersOfTwo) {
  for (std::size_t n : {0u, 1u, 3u, 96u}) {
    std::vector<double> re(n, 1.0), im(n, 0.0);
    EXPECT_FALSE(ForwardFft(re, im)) << n;
  }
}

}  // namespace
