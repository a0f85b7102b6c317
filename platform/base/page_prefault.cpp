#include "platform/base/page_prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {
namespace {

std::uintptr_t PageSize() {
  static const std::uintptr_t size = [] {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::uintptr_t>(page) : std::uintptr_t{4096};
  }();
  return size;
}

// Adds nothing to a byte of every page in one write access: each page is faulted in
// writable once (a read first would map the shared zero page and fault again on the write),
// and nothing changes.
void TouchPages(unsigned char* data, std::size_t size) {
  const std::uintptr_t page = PageSize();
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(data);
  for (std::uintptr_t at = first; at < first + size; at = (at | (page - 1)) + 1)
    __atomic_fetch_or(reinterpret_cast<unsigned char*>(at), static_cast<unsigned char>(0), __ATOMIC_RELAXED);
}

}  // namespace

void PrefaultPages(void* data, std::size_t size) {
  if (data == nullptr || size == 0) return;
  auto* bytes = static_cast<unsigned char*>(data);
  const std::uintptr_t page = PageSize();
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(bytes);
  const std::uintptr_t end = begin + size;
  // The whole pages inside in one call; the partial pages at the edges (shared with other
  // allocations) by touching.
  const std::uintptr_t inner = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t innerEnd = end & ~(page - 1);
#ifdef MADV_POPULATE_WRITE
  if (inner < innerEnd &&
      madvise(reinterpret_cast<void*>(inner), innerEnd - inner, MADV_POPULATE_WRITE) == 0) {
    TouchPages(bytes, inner - begin);
    TouchPages(reinterpret_cast<unsigned char*>(innerEnd), end - innerEnd);
    return;
  }
#endif
  TouchPages(bytes, size);
}

}  // namespace platform
