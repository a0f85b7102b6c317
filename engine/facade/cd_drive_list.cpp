/*
 * Fills a caller's buffer with drive roots in 4-byte slots and reports how many drives there are.
 */
#include "engine/facade/cd_drive_list.h"

#include <cstring>

#include "engine/interface/player_types.h"

int EnumCdDrivesInto(const std::vector<std::string>& roots, int* count, char* buf, int bufSize, int* bytes) {
  constexpr int kSlot = 4;
  if (buf != nullptr && bufSize > 0) std::memset(buf, 0, static_cast<std::size_t>(bufSize));
  int found = 0;
  for (const std::string& root : roots) {
    if (root.size() != 3) continue;
    // For example, three drives and a bufSize of 8: two slots are copied, yet count is 3 and bytes
    // is 12.
    if (buf != nullptr && bufSize >= kSlot * (found + 1)) std::memcpy(buf + kSlot * found, root.c_str(), kSlot);
    ++found;
  }
  if (count != nullptr) *count = found;
  if (bytes != nullptr && buf != nullptr) *bytes = kSlot * found;
  return kPlayerOk;
}
