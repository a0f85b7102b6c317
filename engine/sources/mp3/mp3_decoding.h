// What the MP3 player's decoder thread needs from an MPEG audio decoder. Each thread gets
// its own instance, so two players never share decoder state or probe results.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/stream/byte_stream.h"

namespace vplayer {

struct Mp3StreamFacts {
  int layer = 0;    // 0 Layer I, 1 Layer II, 2 Layer III
  int version = 0;  // 0 MPEG-1, 1 MPEG-2, 2 MPEG 2.5
  int sampleRate = 0;
  int stereo = 0;
  int bitRate = 0;  // bit/s
  bool xingFound = false;
  uint32_t xingFrames = 0;
};

class IMp3Decoding {
 public:
  virtual ~IMp3Decoding() = default;
  // Reads the stream's first headers; false when it is not MPEG audio.
  virtual bool Probe(CByteStream& source, Mp3StreamFacts* facts) = 0;
  // Opens for 16-bit PCM at the stream's rate and channel count.
  virtual bool Open(CByteStream& source, int* sampleRate, bool* stereo) = 0;
  virtual int Read(char* buffer, int count) = 0;
  // Moves to a PCM byte position; returns the position reached.
  virtual int64_t Seek(int64_t pcmBytes) = 0;
  virtual int64_t Position() = 0;
  // PCM bytes of the whole stream, 0 when unknown.
  virtual int64_t Size() = 0;
  virtual bool AtEnd() = 0;
  // Positive values attenuate the left channel, negative ones the right.
  virtual void SetBalance(float balance) = 0;
  virtual void SetNeutralMix() = 0;
  virtual void SetLineEqualizer(const std::array<float, 576>& gains) = 0;
  virtual void SetSubbandEqualizer(const std::array<float, 32>& gains) = 0;
  virtual void Close() = 0;
};

using Mp3DecodingFactory = std::function<std::unique_ptr<IMp3Decoding>()>;

}  // namespace vplayer
