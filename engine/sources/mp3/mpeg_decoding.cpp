/*
 * Puts the engine's MPEG audio decoder behind the MP3 player's IMp3Decoding interface, with
 * MakeMpegDecoding as the only way to get one. Probe fills the stream facts from ProbeMpegAudio,
 * Open starts the decoder on the same byte stream, and Read, Seek and Close pass straight through.
 * Position, size, end of input, balance, mix and both equalizers all go through the decoder's
 * Control with a code and a pointer.
 */
#include "engine/sources/mp3/mpeg_decoding.h"

#include "engine/mpeg/mpeg_audio_decoder.h"

namespace vplayer {
namespace {

class MpegDecoding final : public IMp3Decoding {
 public:
  bool Probe(CByteStream& source, Mp3StreamFacts* facts) override {
    XingInfo xing;
    int stereo = 0;
    // A result of 1 counts as found; any other result refuses the stream and leaves the remaining
    // facts unset.
    if (ProbeMpegAudio(&source, &facts->layer, &facts->version, &facts->sampleRate, &stereo, &facts->bitRate,
                       &xing) != 1) {
      return false;
    }
    facts->stereo = stereo;
    // A Xing header counts only when seen with a non-zero frame count, though the count itself is
    // copied either way.
    facts->xingFound = xing.seen && xing.frames != 0;
    facts->xingFrames = xing.frames;
    return true;
  }
  bool Open(CByteStream& source, int* sampleRate, bool* stereo) override {
    int isStereo = 0;
    // The decoder signals success with 0; the stereo flag comes back as an int and is turned into
    // a bool.
    if (decoder_.Open(&source, sampleRate, &isStereo, 1, 0, 0) != 0) return false;
    *stereo = isStereo != 0;
    return true;
  }
  int Read(char* buffer, int count) override { return decoder_.Read(buffer, count); }
  int64_t Seek(int64_t pcmBytes) override { return decoder_.Seek(pcmBytes); }
  int64_t Position() override { return decoder_.Control(kCtlPosition); }
  int64_t Size() override { return decoder_.Control(kCtlSize); }
  bool AtEnd() override { return decoder_.Control(kCtlAtEndOfInput) != 0; }
  void SetBalance(float balance) override { decoder_.Control(kCtlDecoderBalance, &balance); }
  void SetNeutralMix() override {
    // A default-built mix record is what is passed as the neutral mix.
    DecoderMixRecord neutral;
    decoder_.Control(kCtlDecoderMix, &neutral);
  }
  void SetLineEqualizer(const std::array<float, 576>& gains) override {
    // Control is handed a pointer into a local copy, not into the caller's const array.
    std::array<float, 576> copy = gains;
    decoder_.Control(kCtlDecoderLineEq, copy.data());
  }
  void SetSubbandEqualizer(const std::array<float, 32>& gains) override {
    std::array<float, 32> copy = gains;
    decoder_.Control(kCtlDecoderSubbandEq, copy.data());
  }
  void Close() override { decoder_.Close(); }

 private:
  CMpegAudioDecoder decoder_;
};

}  // namespace

std::unique_ptr<IMp3Decoding> MakeMpegDecoding() { return std::make_unique<MpegDecoding>(); }

}  // namespace vplayer
