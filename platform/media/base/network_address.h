// Addresses the filter graph opens through FFmpeg's network protocols instead of as files.
#pragma once

#include <string_view>

// True for "http://", "https://" and "rtp://" addresses (scheme case-insensitive).
bool IsNetworkAddress(std::string_view address);
