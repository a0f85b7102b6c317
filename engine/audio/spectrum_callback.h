// The client's spectrum callback: one row of bars (barCount x kind bytes, each 0..maxHeight).
#pragma once

#include <cstdint>

using SpectrumCallback = void (*)(std::uint8_t kind, std::uint8_t barCount, std::uint8_t maxHeight,
                                  const std::uint8_t* bars, void* user);
