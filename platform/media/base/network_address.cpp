/*
 * Recognises network addresses by their scheme prefix and lower-cases only the scheme part of an
 * address, leaving host and path as given.
 */
#include "platform/media/base/network_address.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

bool IsNetworkAddress(std::string_view address) {
  for (const std::string_view scheme : {"http://", "https://", "rtp://"})
    if (address.size() > scheme.size() && strncasecmp(address.data(), scheme.data(), scheme.size()) == 0) return true;
  return false;
}

std::string WithLowerCaseScheme(std::string_view address) {
  std::string result(address);
  const std::size_t colon = result.find("://");
  if (colon == std::string::npos) return result;
  // Only the characters before "://" are lowered; an address without it comes back unchanged.
  std::transform(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(colon), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}
