// Forward radix-2 FFT (decimation in time) used by the spectrum analysis.
#pragma once

#include <cstddef>
#include <vector>

namespace engine::audio {

// Transforms re/im in place (both of size n). n must be a power of two, at least 2;
// otherwise a message goes to standard error and false is returned, leaving the data.
bool ForwardFft(std::vector<double>& re, std::vector<double>& im);

// The index `i` with its lowest `bits` bits reversed.
std::size_t ReverseBits(std::size_t i, unsigned bits);

}  // namespace engine::audio
