// Fuzz target: reading saved compressor state blocks never reads out of bounds and keeps
// every value in its option's range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/media/codecs/codec_state.h"
#include "platform/media/codecs/video_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const auto& spec : KnownVideoCompressors()) {
    CodecOptionValues values;
    if (ReadCodecState(data, size, spec.fourcc, spec.options, &values) != CodecStateResult::Ok) continue;
    for (const auto& option : spec.options) {
      auto it = values.find(option.key);
      if (it != values.end() && (it->second < option.minimum || it->second > option.maximum)) std::abort();
    }
  }
  return 0;
}
