// Matching of file names against "*" and "?" patterns as file searches do them.
#pragma once

#include <string_view>

namespace platform::disc {
// "*" matches any run of characters (also none), "?" exactly one; "*.*" matches every name.
// Byte-wise; ASCII letters compare without case when ignoreCase is set.
bool WildcardMatch(std::string_view pattern, std::string_view name, bool ignoreCase);
bool HasWildcard(std::string_view text);
}  // namespace platform::disc
