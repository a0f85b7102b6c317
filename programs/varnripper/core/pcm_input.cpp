/*
 * Opens a file as 16-bit PCM frames: OpenPcmInput checks for a RIFF/WAVE header and picks
 * WaveInput, otherwise tries Mp3Input. Mp3Input decodes to floats, skips the encoder and decoder
 * delay taken from the Xing tag, limits reading to the tag's length and rounds to 16 bits.
 * WaveInput reads 8- or 16-bit data at the wave layout's offset and widens 8-bit samples. Both
 * count position_ in sample frames, so Read, SeekFrame and TotalFrames agree.
 */
#include "programs/varnripper/core/pcm_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/mpeg/mpeg_audio_decoder.h"
#include "engine/stream/file_stream.h"
#include "ripper/encoder/wave_reader.h"

namespace varnripper {
namespace {

constexpr int kDecoderDelay = 529;  // samples the synthesis filter bank delays the audio

class Mp3Input : public PcmInput {
 public:
  bool Open(const std::string& path) {
    if (file_.OpenFile(path.c_str(), vplayer::CFileStream::kRandomRead) != 0) return false;
    int rate = 0, stereo = 0;
    // Float output rounded here: the decoder's own 16-bit output truncates.
    if (decoder_.Open(&file_, &rate, &stereo, 0, 0, 0) != 0 || rate <= 0) return false;
    format_ = {static_cast<unsigned>(rate), stereo ? 2u : 1u, 16, false};
    // One decoded frame is a float per channel, so a stereo frame takes 8 bytes.
    decodedFrameBytes_ = sizeof(float) * format_.channels;
    // MPEG-1 (32 kHz and up) frames hold 1152 samples, MPEG-2 and 2.5 Layer III frames 576.
    span_ = AudioSpanOf(decoder_.xing(), rate >= 32000 ? 1152 : 576);
    // The lead frames are skipped once at open, so position 0 is the first real sample.
    return SkipDecoded(span_.lead);
  }
  std::size_t Read(std::uint8_t* out, std::size_t frames) override {
    // With a known length Read stops there: position 1000 of a 1100-frame span allows at most 100
    // frames, and a position past the end gives 0.
    if (span_.length) frames = static_cast<std::size_t>(std::min<std::uint64_t>(frames, *span_.length - std::min(position_, *span_.length)));
    if (frames == 0) return 0;
    decoded_.resize(frames * format_.channels);
    // The decoder takes and returns byte counts, converted back to whole frames here.
    const int got = decoder_.Read(decoded_.data(), static_cast<int>(frames * decodedFrameBytes_));
    const std::size_t read = got > 0 ? static_cast<std::size_t>(got) / decodedFrameBytes_ : 0;
    RoundToPcm16(decoded_.data(), read * format_.channels, out);
    position_ += read;
    return read;
  }
  bool SeekFrame(std::uint64_t frame) override {
    position_ = frame;
    // Seeks in decoded bytes, counting the lead: frame 0 with lead 1105 in stereo seeks to byte
    // 8840.
    return decoder_.Seek(static_cast<int64_t>((frame + span_.lead) * decodedFrameBytes_)) >= 0;
  }
  std::uint64_t TotalFrames() const override {
    if (span_.length) return *span_.length;
    // Without a tagged length the total is estimated from the decoder's block count and block
    // size, minus the lead.
    const auto decoded = static_cast<std::uint64_t>(decoder_.BlockCount()) * decoder_.BlockBytes() / decodedFrameBytes_;
    return decoded > span_.lead ? decoded - span_.lead : 0;
  }

 private:
  // Clipped and rounded to the nearest step, as libmpg123 writes 16-bit samples.
  static void RoundToPcm16(const float* in, std::size_t count, std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
      // Out-of-range floats clip to the int16 limits, lrint rounds in the current rounding mode
      // (nearest by default), and bytes are written little-endian.
      const auto sample = static_cast<int16_t>(std::lrint(std::clamp(in[i], -32768.0f, 32767.0f)));
      out[2 * i] = static_cast<std::uint8_t>(sample & 0xFF);
      out[2 * i + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
    }
  }
  bool SkipDecoded(std::uint64_t frames) {
    decoded_.resize(4096 * format_.channels);
    while (frames > 0) {
      const auto want = static_cast<int>(std::min<std::uint64_t>(frames, 4096) * decodedFrameBytes_);
      const int got = decoder_.Read(decoded_.data(), want);
      if (got <= 0) return true;  // shorter than its tag says: nothing to play
      frames -= static_cast<std::uint64_t>(got) / decodedFrameBytes_;
    }
    return true;
  }

  vplayer::CFileStream file_;
  vplayer::CMpegAudioDecoder decoder_;
  Mp3AudioSpan span_;
  std::uint64_t position_ = 0;
  std::size_t decodedFrameBytes_ = 0;
  std::vector<float> decoded_;
};

class WaveInput : public PcmInput {
 public:
  ~WaveInput() override {
    if (file_) std::fclose(file_);
  }
  bool Open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return false;
    const auto layout = mpge::ReadWaveLayout(file_);
    if (!layout) return false;
    layout_ = *layout;
    format_ = {static_cast<unsigned>(layout_.rate), static_cast<unsigned>(layout_.channels), 16, false};
    return SeekFrame(0);
  }
  std::size_t Read(std::uint8_t* out, std::size_t frames) override {
    // Read never passes TotalFrames, so a short tail returns fewer frames and the end returns 0.
    frames = std::min<std::uint64_t>(frames, TotalFrames() - position_);
    const std::size_t inBytes = frames * static_cast<std::size_t>(layout_.BlockAlign());
    if (layout_.bits == 16) {
      const std::size_t got = std::fread(out, 1, inBytes, file_) / static_cast<std::size_t>(layout_.BlockAlign());
      position_ += got;
      return got;
    }
    // 8-bit unsigned to 16-bit signed.
    raw_.resize(inBytes);
    const std::size_t got = std::fread(raw_.data(), 1, inBytes, file_);
    for (std::size_t i = 0; i < got; ++i) {
      // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512; got counts bytes, one per sample,
      // so the frame count divides by BlockAlign.
      const auto sample = static_cast<int16_t>((raw_[i] - 128) * 256);
      out[2 * i] = static_cast<std::uint8_t>(sample & 0xFF);
      out[2 * i + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
    }
    const std::size_t frameCount = got / static_cast<std::size_t>(layout_.BlockAlign());
    position_ += frameCount;
    return frameCount;
  }
  bool SeekFrame(std::uint64_t frame) override {
    // A frame past the end is clamped to the end before dataOffset plus frame times BlockAlign is
    // sought.
    position_ = std::min(frame, TotalFrames());
    return std::fseek(file_, static_cast<long>(layout_.dataOffset + position_ * layout_.BlockAlign()), SEEK_SET) == 0;
  }
  std::uint64_t TotalFrames() const override { return static_cast<std::uint64_t>(layout_.SampleFrames()); }

 private:
  std::FILE* file_ = nullptr;
  mpge::WaveLayout layout_;
  std::uint64_t position_ = 0;
  std::vector<std::uint8_t> raw_;
};

bool LooksLikeWave(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char head[12] = {};
  const bool riff = std::fread(head, 1, sizeof head, file) == sizeof head && std::string(head, 4) == "RIFF" &&
                    std::string(head + 8, 4) == "WAVE";
  std::fclose(file);
  return riff;
}
}  // namespace

// Without a tag frame, or with a negative delay or padding, the span stays empty. Example: 100
// frames of 1152 with delay 576 and padding 1000 give lead 1105 and length 113624.
Mp3AudioSpan AudioSpanOf(const vplayer::XingInfo& tag, int samplesPerFrame) {
  Mp3AudioSpan span;
  if (!tag.tagFrame || tag.encoderDelay < 0 || tag.encoderPadding < 0) return span;
  span.lead = static_cast<std::uint64_t>(tag.encoderDelay) + kDecoderDelay;
  const std::int64_t length = std::int64_t{tag.tagFrames} * samplesPerFrame - tag.encoderDelay - tag.encoderPadding;
  if (tag.tagFrames > 0 && length > 0) span.length = static_cast<std::uint64_t>(length);
  return span;
}

std::unique_ptr<PcmInput> OpenPcmInput(const std::string& path) {
  // Only a RIFF/WAVE header selects the wave reader; everything else is tried as MP3, and a failed
  // open returns null.
  if (LooksLikeWave(path)) {
    auto wave = std::make_unique<WaveInput>();
    return wave->Open(path) ? std::move(wave) : nullptr;
  }
  auto mp3 = std::make_unique<Mp3Input>();
  return mp3->Open(path) ? std::move(mp3) : nullptr;
}

}  // namespace varnripper
