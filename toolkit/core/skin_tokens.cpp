/*
 * Cuts comma-separated skin values one token at a time and turns four of them into a rectangle.
 * NextToken removes the front token from the caller's string and trims what is left.
 * ParseRectTokens runs it four times on its own copy, reads each token as a number clamped to 32
 * bits, and adds width and height to give right and bottom.
 */
#include "toolkit/core/skin_tokens.h"

#include <cctype>
#include <cstdlib>

namespace {
bool IsSkinSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A string of one character is left as it is, so a single blank survives. The size is checked
// again after the front is erased: " x" becomes "x" and is not trimmed further.
void TrimIfLong(std::string& s) {
  if (s.size() > 1) {
    std::size_t first = 0;
    while (first < s.size() && IsSkinSpace(s[first])) ++first;
    s.erase(0, first);
  }
  if (s.size() > 1) {
    std::size_t end = s.size();
    while (end > 0 && IsSkinSpace(s[end - 1])) --end;
    s.resize(end);
  }
}

// strtoll skips leading blanks and gives 0 when no digit starts the text, so " x " reads 0.
// "99999999999" is clamped to INT32_MAX.
LONG ToLong(const std::string& s) {
  const long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<LONG>(v);
}
}  // namespace

std::string NextToken(std::string& source, char separator) {
  const std::size_t at = source.find(separator);
  if (at == std::string::npos) {
    std::string all = std::move(source);
    source.clear();
    return all;
  }
  std::string token = source.substr(0, at);
  source.erase(0, at + 1);
  TrimIfLong(source);
  return token;
}

RECT ParseRectTokens(std::string text) {
  const LONG left = ToLong(NextToken(text, ','));
  const LONG top = ToLong(NextToken(text, ','));
  const LONG width = ToLong(NextToken(text, ','));
  const LONG height = ToLong(NextToken(text, ','));
  // The sums are taken in 64 bits before narrowing: "5,6,100,20" gives right 105 and bottom 26.
  return RECT{left, top, static_cast<LONG>(static_cast<long long>(left) + width),
              static_cast<LONG>(static_cast<long long>(top) + height)};
}
