#include "visualizations/common/c_number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vis {
namespace {
bool IsCBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCBlank(text[i])) ++i;
  return text.substr(i);
}

// Splits off an optional sign; returns true for '-'.
bool TakeSign(std::string_view& text) {
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
  const bool negative = text[0] == '-';
  text.remove_prefix(1);
  return negative;
}
}  // namespace

double ParseLeadingReal(std::string_view text) {
  text = SkipBlanks(text);
  const bool negative = TakeSign(text);
  if (text.empty() || text[0] == '+' || text[0] == '-') return 0.0;
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone on overflow; C gives +-HUGE_VAL or 0, both useless
    // here, so a number too large or too small to hold reads as 0.
    return 0.0;
  }
  if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
  return negative ? -value : value;
}

long long ParseLeadingInteger(std::string_view text) {
  text = SkipBlanks(text);
  const bool negative = TakeSign(text);
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    if (value > (std::numeric_limits<long long>::max() - digit) / 10) {
      value = std::numeric_limits<long long>::max();
      break;
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}
}  // namespace vis
