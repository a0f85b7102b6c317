/*
 * Glob matching of names: a character compare that can fold ASCII case, a scan for "*" or "?", and
 * a single-pass matcher that, on a mismatch, backtracks only to the most recent star.
 */
#include "platform/disc/wildcard.h"

#include <cctype>

namespace platform::disc {
namespace {
bool SameChar(char a, char b, bool ignoreCase) {
  if (!ignoreCase) return a == b;
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}
}  // namespace

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool WildcardMatch(std::string_view pattern, std::string_view name, bool ignoreCase) {
  // Special case, so "*.*" also matches names that have no dot.
  if (pattern == "*.*") return true;
  // Greedy match with one backtrack point for the last "*".
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameChar(pattern[p], name[n], ignoreCase))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // Mismatch after a star: that star takes one more name character and the pattern resumes
      // just after it; e.g. "a*c" on "abbc" retries at n=2, then n=3, where "c" matches.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
}  // namespace platform::disc
