// Checks of a DVD-Video information file (VIDEO_TS.IFO, VTS_nn_0.IFO) before libdvdread and
// libdvdnav read it: the libraries trust the file's sizes and tables and, on a damaged disc,
// free memory twice or stop the process on an assertion. A file that passes has every table
// inside the file and program chains whose programs and cells the navigator can play.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/dvd/dvd_ifo_model.h"

namespace platform::dvd {

// Empty when the file can be trusted; otherwise what is wrong with it. A file that passes
// gives its navigation (when asked for it).
std::string CheckVideoManagerIfo(std::span<const std::uint8_t> file, DvdVideoManagerInfo* manager = nullptr);
std::string CheckTitleSetIfo(std::span<const std::uint8_t> file, DvdTitleSetInfo* titleSet = nullptr);

}  // namespace platform::dvd
