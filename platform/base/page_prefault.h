// Fresh memory that is about to be written whole (a picture buffer) is mapped in one call
// instead of one page fault per page: on the virtual machines we run on a fault costs tens
// of microseconds, so a 720p picture faulted page by page costs about 10 ms, populated at
// once about 1.5 ms.
#pragma once

#include <cstddef>

namespace platform {

// Makes every page of [data, data + size) present and writable. The bytes are kept. Where
// the system cannot populate a range at once, each page is written (its first byte, with its
// own value).
void PrefaultPages(void* data, std::size_t size);

}  // namespace platform
