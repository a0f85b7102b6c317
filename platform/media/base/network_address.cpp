#include "platform/media/base/network_address.h"

#include <strings.h>

bool IsNetworkAddress(std::string_view address) {
  for (const std::string_view scheme : {"http://", "https://", "rtp://"})
    if (address.size() > scheme.size() && strncasecmp(address.data(), scheme.data(), scheme.size()) == 0) return true;
  return false;
}
