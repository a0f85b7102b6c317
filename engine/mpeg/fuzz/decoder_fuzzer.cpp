// libFuzzer target: Open, Read, Peek and Seek of the MPEG audio decoder over memory streams.
// The first input byte chooses the options, the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/mpeg/mpeg_audio_decoder.h"
#include "engine/stream/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One options byte and at least one stream byte are needed.
  if (size < 2) return 0;
  const uint8_t options = data[0];
  std::vector<char> bytes(reinterpret_cast<const char*>(data + 1), reinterpret_cast<const char*>(data + size));
  vplayer::CMemoryStream source;
  source.OpenMemory(bytes, (options & 1) != 0);
  vplayer::CMpegAudioDecoder decoder;
  // Bits 4 and 5 of the options pick Open's last argument from this table.
  static constexpr int kChannels[4] = {0, 1, 2, -2};
  int rate = 0, stereo = 0;
  if (decoder.Open(&source, &rate, &stereo, options & 2, (options >> 2) & 3, kChannels[(options >> 4) & 3]) != 0) {
    return 0;
  }
  if (options & 0x40) decoder.Control(vplayer::kCtlDecoderSetQuickSeek, nullptr, 1);
  if (options & 0x80) {
    float gains[576];
    // Gains come from the input bytes, wrapping at `size`; byte / 128 spans 0 to about 1.99.
    for (int i = 0; i < 576; ++i) gains[i] = static_cast<float>(data[i % size]) / 128.0f;
    decoder.Control(vplayer::kCtlDecoderLineEq, gains);
  }
  // Read lengths shrink by b & 15, so they vary and are not always whole frames.
  std::vector<char> pcm(1152 * 8 + 17);
  const int64_t total = decoder.Control(vplayer::kCtlSize);
  for (int step = 0; step < 24; ++step) {
    // b < 24 seeks to b / 23 of the total (23 is the end), 24..39 peeks up to 3783 bytes, well
    // within the buffer; a failed read stops the loop only for b >= 24.
    const uint8_t b = data[(step * 7 + 1) % size];
    if (b < 24 && total > 0) {
      decoder.Seek(static_cast<int64_t>(b) * total / 23);
    } else if (b < 40) {
      decoder.Peek(pcm.data(), b * 97);
    }
    if (decoder.Read(pcm.data(), static_cast<int>(pcm.size()) - (b & 15)) <= 0 && b >= 24) break;
  }
  return 0;
}
