// Text of a TMPEGAudio from a format string: items between percent signs name a value,
// optionally followed by an alignment letter (C, L, R, T), a width and a fill character,
// separated by commas or colons: "%TITLE,L,30,.%". A number inserts that character code.
#pragma once

#include <string>

namespace ripper {

class TMPEGAudio;

inline constexpr const char* kFormatItemError = "<<<ERROR!!! No end of item definition!>>>";

std::string FormatMpegText(const TMPEGAudio& audio, const std::string& format);

// Decimal text with thousands separators, right-aligned to `width`.
std::string GroupedNumber(long long value, int width);

}  // namespace ripper
