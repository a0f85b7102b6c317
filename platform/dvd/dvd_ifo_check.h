// Checks of a DVD-Video information file (VIDEO_TS.IFO, VTS_nn_0.IFO) before libdvdread and
// libdvdnav read it: the libraries trust the file's sizes and tables and, on a damaged disc,
// free memory twice or stop the process on an assertion. A file that passes has every table
// inside the file and program chains whose programs and cells the navigator can play.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform::dvd {

// Empty when the file can be trusted; otherwise what is wrong with it. The video manager's
// check also gives the disc's number of title sets.
std::string CheckVideoManagerIfo(std::span<const std::uint8_t> file, int* titleSets = nullptr);
std::string CheckTitleSetIfo(std::span<const std::uint8_t> file);

}  // namespace platform::dvd
