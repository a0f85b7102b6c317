// MPEG audio decoder (Layers I, II, III of MPEG-1, MPEG-2 and MPEG 2.5) as a byte stream whose
// bytes are interleaved PCM. Each player owns its own decoder; only constant tables are shared.
#pragma once

#include <cstdint>

#include "engine/mpeg/bit_reader.h"
#include "engine/mpeg/encoder_tag.h"
#include "engine/mpeg/layer3.h"
#include "engine/mpeg/mpeg_header.h"
#include "engine/mpeg/synthesis.h"
#include "engine/stream/byte_stream.h"

namespace vplayer {

enum DecoderControl : int {
  kCtlDecoderBalance = 4096,
  kCtlDecoderMix = 4097,
  kCtlDecoderSubbandEq = 4098,
  kCtlDecoderLineEq = 4099,
  kCtlDecoderSetQuickSeek = 4100,
  kCtlDecoderGetQuickSeek = 4101,
};

struct DecoderMixRecord {
  float LeftFromLeft = 1, LeftFromRight = 0, MonoToLeft = 1;
  float RightFromLeft = 0, RightFromRight = 1, MonoToRight = 1;
  float MixFromLeft = 0.5f, MixFromRight = 0.5f, MonoGain = 1;
};

// Looks at the first frames of source: 1 found (fields written), 0 not an MPEG audio stream.
int ProbeMpegAudio(CByteStream* source, int* layer, int* version, int* sampleRate, int* stereo, int* bitRate,
                   XingInfo* xing = nullptr);

class CMpegAudioDecoder : public CByteStream {
 public:
  CMpegAudioDecoder();
  ~CMpegAudioDecoder() override;

  // sixteenBit: 16-bit integers, else 32-bit floats; rateShift 0..2; channels 0, 1, 2 or -2.
  int Open(CByteStream* source, int* sampleRate, int* stereo, int sixteenBit, int rateShift, int channels);
  int64_t Control(int code, void* ptr = nullptr, int64_t arg = 0) override;

  int64_t BlockCount() const { return blockCount_; }
  int BlockBytes() const { return blockSize_; }
  const XingInfo& xing() const { return xing_; }

  // The instruction set of the numeric kernels: the fastest the processor has unless a test
  // or benchmark asks for another (a level the processor lacks gives the scalar code).
  void SetSimdLevel(mpeg::SimdLevel level);
  mpeg::SimdLevel simdLevel() const { return kernels_->level; }

 protected:
  int CloseStream() override;
  int ReadRaw(char* buf, int count) override;
  int PeekRaw(char* buf, int count) override;
  int WriteRaw(const char*, int) override { return 0; }
  int64_t SeekRaw(int64_t position) override;

 private:
  static constexpr int kBitBufferSize = 16384;
  static constexpr int kMaxBlockBytes = 1152 * 2 * 4;

  void ResetBitBuffer();
  void RefillBitBuffer();
  bool SyncToFrame();
  uint32_t GetBits(int n);
  bool ReadFrameHeader(bool opening);
  // Decodes the next block into out (null: synthesis only); the PCM bytes of the frames it
  // held, 0 at the end of the stream.
  int DecodeBlock(bool opening, char* out);
  // The frames decoded into the block (the last block of a stream may be short of some).
  int DecodeLayer();
  int DecodeLayer3Frames(bool haveFrame);
  // Steps over the current frame when it is an encoder's tag frame.
  bool SkipTagFrame();
  void PrerollLayer3(int64_t first);
  void ConfigureOutput();
  void Synthesize(char* out);
  // One slot's subbands after the channel mix, balance and subband equaliser.
  void MixSlot(int slot, float* left, float* right) const;
  // The first block is decoded at open, before the caller could set up the output stage;
  // when a setting changes before anything was read, it is decoded again on the first read.
  void FirstBlockOutdated();
  void DecodeFirstBlockAgain();
  void SetSubbandEq(const float* gains);
  void SetLineEq(const float* gains);
  // Bytes of the current frame after its header and CRC, and how many of them are buffered.
  const uint8_t* FrameBody(int* available) const;
  void SkipToFrameEnd();

  CByteStream* source_ = nullptr;

  uint8_t bitBuffer_[kBitBufferSize + mpeg::kBitReaderPadding] = {};
  int fill_ = 0;
  int64_t bitPos_ = 0;
  int threshold_ = 2048;
  int64_t frameStart_ = 0;  // byte index of the current header's first byte in the bit buffer

  mpeg::FrameHeader ref_;
  int refClass_ = 0;
  mpeg::FrameHeader cur_;

  mpeg::Layer3Decoder layer3_;
  alignas(32) mpeg::SubbandBlock subbands_ = {};
  mpeg::PolyphaseSynthesis synthesis_[2];
  const mpeg::DspKernels* kernels_ = &mpeg::BestKernels();

  // output
  int requestedChannels_ = 0;
  int rateShift_ = 0;
  int sampleSize_ = 2;
  int sourceChannels_ = 2;
  int outputChannels_ = 2;
  int synthChannels_ = 2;
  bool downmix_ = false;
  bool upmix_ = false;
  bool mixOn_ = false;
  DecoderMixRecord mix_;
  float balance_ = 0;
  bool subbandEqOn_ = false;
  float subbandGains_[32] = {};
  bool lineEqOn_ = false;
  float lineGains_[576] = {};
  float tripleMeans_[192] = {};

  alignas(16) char block_[kMaxBlockBytes] = {};
  int blockSize_ = 0;
  int blockFill_ = 0;  // PCM bytes of the block in block_
  int readOffset_ = 0;
  int64_t blockNumber_ = 0;
  int64_t bufferedBlock_ = -1;  // the block whose PCM is in block_ (-1: none)
  int64_t blockCount_ = 0;
  int64_t knownFrames_ = 0;  // audio frames of the stream when a tag gives them, else 0
  bool end_ = false;
  bool sequential_ = false;
  bool quickSeek_ = false;
  bool firstBlockOutdated_ = false;

  int slotSize_ = 1;
  int framesPerBlock_ = 1;
  int64_t audioStart_ = 0;  // source offset of the first audio frame (after a tag frame)
  int64_t bytesPerBlock_ = 0;  // integer part
  int64_t bytesRemainder_ = 0; // over the sample rate
  int preRoll_ = 0;
  int sampleRate_ = 0;
  int probeBitRate_ = 0;
  XingInfo xing_;
};

}  // namespace vplayer
