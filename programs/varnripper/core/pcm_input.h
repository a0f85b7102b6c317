// Decoded PCM from an MP3 file (the engine's MPEG audio decoder) or a WAVE file, as
// interleaved 16-bit samples.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/mpeg/mpeg_audio_decoder.h"
#include "platform/audio/pcm_format.h"

namespace varnripper {

class PcmInput {
 public:
  virtual ~PcmInput() = default;
  const platform::audio::PcmFormat& Format() const { return format_; }
  // Whole frames into `out` (room for `frames`); 0 at the end.
  virtual std::size_t Read(std::uint8_t* out, std::size_t frames) = 0;
  virtual bool SeekFrame(std::uint64_t frame) = 0;
  virtual std::uint64_t TotalFrames() const = 0;

 protected:
  platform::audio::PcmFormat format_;
};

// The part of an MP3's decoded samples that is the audio, as libmpg123 decodes by default
// (gapless): the decoder leaves out the encoder's tag frame, whose LAME tag names the samples
// the encoder added in front (plus the decoder's own delay of 529) and at the end.
struct Mp3AudioSpan {
  std::uint64_t lead = 0;                // samples per channel skipped at the start
  std::optional<std::uint64_t> length;   // samples per channel of audio, when the tag says
};
Mp3AudioSpan AudioSpanOf(const vplayer::XingInfo& tag, int samplesPerFrame);

// MP3/MP2/MP1 by content, else WAVE (8- or 16-bit PCM); null when neither opens.
std::unique_ptr<PcmInput> OpenPcmInput(const std::string& path);

}  // namespace varnripper
