// Addresses the filter graph opens through FFmpeg's network protocols instead of as files.
#pragma once

#include <string>
#include <string_view>

// True for "http://", "https://" and "rtp://" addresses (scheme case-insensitive).
bool IsNetworkAddress(std::string_view address);

// The address with its scheme in lower case ("HTTP://Host/A" -> "http://Host/A"): FFmpeg
// finds its protocols by their lower-case names only.
std::string WithLowerCaseScheme(std::string_view address);
