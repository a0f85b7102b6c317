// Number texts read the way the C conversions read them (leading blanks, an optional
// sign, the longest valid prefix, 0 when there is none), without depending on the locale.
#pragma once

#include <string_view>

namespace vis {
// Like atof: "3.5abc" -> 3.5, "abc" -> 0. Infinity and NaN texts read as 0.
double ParseLeadingReal(std::string_view text);
// Like atol, but saturating instead of overflowing: "12x" -> 12, "-3" -> -3.
long long ParseLeadingInteger(std::string_view text);
}  // namespace vis
