// The length of a title from its information files: the playing times of the cells of its
// chapters (an angle block counts once).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/dvd/dvd_ifo_model.h"

namespace platform::dvd {

// 90 kHz ticks; nothing for a title the disc does not have or whose title set is unreadable.
std::optional<std::int64_t> TitleTicks(const DvdDiscInfo& disc, int title);

}  // namespace platform::dvd
