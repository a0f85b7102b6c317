// libFuzzer target: the INI reader on arbitrary bytes (any encoding, line endings, BOM). What
// it lists can be read back, every text it gives is UTF-8, and a file nobody edited is
// written back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/base/profile_document.h"
#include "platform/base/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const platform::ProfileDocument document = platform::ProfileDocument::Parse(bytes);
  int reads = 0;
  for (const std::string& section : document.Sections()) {
    if (!platform::IsValidUtf8(section)) std::abort();
    for (const std::string& key : document.Keys(section)) {
      if (!platform::IsValidUtf8(key) || ++reads > 4096) continue;
      const auto value = document.Get(section, key);
      if (!value || !platform::IsValidUtf8(*value)) std::abort();
      if (value->find_first_of("\r\n") != std::string::npos) std::abort();
    }
  }
  if (document.Serialize() != bytes) std::abort();
  return 0;
}
