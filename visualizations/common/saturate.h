// Saturating arithmetic on 8-bit colour components.
#pragma once

#include <cstdint>

namespace vis {
// Adds a non-negative amount to a component and stops at 255.
inline void AddSaturated(std::uint8_t& component, int amount) {
  const int sum = component + amount;
  component = static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
}

inline std::uint8_t CapAt255(int value) { return static_cast<std::uint8_t>(value > 255 ? 255 : value); }
}  // namespace vis
