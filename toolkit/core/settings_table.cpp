/*
 * Parsers and writers for the value forms that the row makers in settings_table.h plug into their
 * load and save functions. Each reader takes Text, where nullopt means a missing key, and turns it
 * into a field value with that row's default. Each writer gives the text that the matching reader
 * accepts back.
 */
#include "toolkit/core/settings_table.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "toolkit/core/ini_file.h"
#include "toolkit/core/skin_tokens.h"
#include "platform/base/gcc_false_reports.h"

namespace settings {

bool ReadTruth(const Text& text, bool defaultOn, Truth rule) {
  // A missing key reads as the text of its default, so every rule treats it the same way as
  // written text. For example, with EmptyOrExact and defaultOn false, a missing key becomes
  // "FALSE" and reads as off.
  const std::string value = text.value_or(defaultOn ? "TRUE" : "FALSE");
  switch (rule) {
    case Truth::Exact: return value == "TRUE";
    case Truth::AnyCase: return strcasecmp(value.c_str(), "TRUE") == 0;
    case Truth::EmptyOrExact: return value.empty() || value == "TRUE";
  }
  // Only reached for a value outside the three enumerators.
  return false;
}

std::string TruthText(bool on) { return on ? "TRUE" : "FALSE"; }

int ReadNumber(const Text& text, int defaultValue, const Range& range) {
  if (!text || text->empty()) return defaultValue;
  char* end = nullptr;
  const long long parsed = std::strtoll(text->c_str(), &end, 10);
  // Strict text with no leading number keeps the default; Lenient text like "abc" reads 0.
  if (range.text == NumberText::Strict && end == text->c_str()) return defaultValue;
  // The value is clamped to the int32 range first, so "99999999999" becomes INT32_MAX before the
  // row's range rule applies.
  const int value = static_cast<int>(std::clamp<long long>(parsed, INT32_MIN, INT32_MAX));
  switch (range.rule) {
    case OutOfRange::Keep: return value;
    case OutOfRange::Clamp: return static_cast<int>(std::clamp<long long>(value, range.low, range.high));
    // Example: with range 1..10 and replacement 5, the text "12" reads 5, while "7" stays 7.
    case OutOfRange::Replace: return value < range.low || value > range.high ? range.replacement : value;
  }
  return value;
}

std::uint32_t ReadHexNumber(const Text& text, std::uint32_t defaultValue) {
  if (!text || text->empty()) return defaultValue;
  return ParseHex(text->c_str());
}

std::string HexText(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%8.8X", static_cast<unsigned>(value));
  return text;
}

bool ReadTopMost(const Text& text) {
  const std::string value = text.value_or("");
  // atoi reads "TOPMOST" as 0, so only that exact word or a non-zero number counts as on.
  return value == "TOPMOST" || std::atoi(value.c_str()) != 0;
}

bool ReadTruthOrNumber(const Text& text) {
  const std::string value = text.value_or("");
  return strcasecmp(value.c_str(), "TRUE") == 0 || std::atoi(value.c_str()) != 0;
}

void ReadAlphaBlend(const Text& text, int& on, int& percent) {
  const std::string value = text.value_or("FALSE");
  const std::size_t comma = value.find(',');
  const std::string head = value.substr(0, comma);
  // Without a comma, the whole text is the head: "1" reads as on.
  on = head == "TRUE" || std::atoi(head.c_str()) != 0 ? 1 : 0;
  percent = 0;
  if (on == 0) return;
  if (comma != std::string::npos) percent = std::atoi(value.c_str() + comma + 1);
  // A missing percent stays 0, so "TRUE" reads 80, and so does "TRUE,5".
  if (percent < 10 || percent > 100) percent = 80;
}

std::string AlphaBlendText(int on, int percent, AlphaForm form) {
  if (on == 0) return "FALSE";
  const bool withPercent =
      form == AlphaForm::WithPercent || (form == AlphaForm::PercentWhenKept && percent >= 10 && percent <= 100);
  return withPercent ? "TRUE," + std::to_string(percent) : "TRUE";
}

void ReadNumberList(const Text& text, const char* defaultText, std::size_t readBytes, std::span<int> values) {
  std::string rest = text.value_or(defaultText);
  // The text is cut to readBytes - 1 characters: with readBytes 8, "1,2,3,4,5" becomes "1,2,3,4",
  // and a fifth value would read 0.
  if (readBytes > 0 && rest.size() >= readBytes) rest.resize(readBytes - 1);
  for (int& value : values) value = std::atoi(NextToken(rest, ',').c_str());
}

MORVANE_STRING_RESTRICT_FALSE_REPORT_BEGIN
std::string NumberListText(std::span<const int> values) {
  std::string text;
  // No comma goes before the first value: {1,2,3} gives "1,2,3", and an empty span gives "".
  for (std::size_t i = 0; i < values.size(); ++i) text += (i != 0 ? "," : "") + std::to_string(values[i]);
  return text;
}
MORVANE_STRING_RESTRICT_FALSE_REPORT_END

}  // namespace settings
