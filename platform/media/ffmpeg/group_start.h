// Whether decoding can start afresh at a key frame: no picture after it (in decoding order)
// refers to one before it. True for H.264 and HEVC IDR pictures and for any key frame of a
// stream without reordered pictures; open groups (and anything unknown) answer false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

bool StartsClosedGroup(int codecId, std::span<const uint8_t> extradata, std::span<const uint8_t> packet,
                       bool reorders);
