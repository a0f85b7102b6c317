// libFuzzer target: the .cur cursor-file parser on arbitrary bytes. A parsed cursor must
// have an image and a hot spot inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ui/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto cursor = platform::ui::ParseCursorFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!cursor) return 0;
  if (cursor->image.isNull() || cursor->hotspotX < 0 || cursor->hotspotY < 0 ||
      cursor->hotspotX >= cursor->image.width() || cursor->hotspotY >= cursor->image.height())
    std::abort();
  return 0;
}
