// Turns interleaved PCM into the packets of one wave format: libswresample to the encoder's
// sample layout, then libavcodec (or only the resampler when the target is PCM).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/wave_format.h"
#include "platform/media/ffmpeg/codec_block.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

class AudioEncoder {
 public:
  // Receives each packet with the index of its first sample in the output stream.
  using PacketSink = std::function<HRESULT(const BYTE* data, std::size_t size, int64_t firstSample, int64_t samples)>;

  AudioEncoder() = default;
  ~AudioEncoder();
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;

  // `input`: PCM (8/16/24/32-bit integer or 32-bit float); `target`: a whole wave format.
  HRESULT Open(const WAVEFORMATEX& input, const std::vector<BYTE>& target);
  void Close();
  bool IsOpen() const { return swr_ != nullptr; }
  HRESULT Feed(const BYTE* pcm, std::size_t bytes, const PacketSink& sink);
  // Pushes out what the resampler and the encoder still hold.
  HRESULT Drain(const PacketSink& sink);
  // The encoder's parameters (extradata included); null for PCM.
  std::shared_ptr<const CodecBlock> Parameters() const { return parameters_; }

 private:
  HRESULT Encode(AVFrame* frame, const PacketSink& sink);
  HRESULT Convert(const BYTE* pcm, int frames, const PacketSink& sink);
  HRESULT EmitPcm(const PacketSink& sink, bool all);

  WAVEFORMATEX input_{};
  WAVEFORMATEX target_{};
  bool pcmTarget_ = false;
  SwrContext* swr_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int frameSize_ = 0;      // samples per encoder frame
  int sampleBytes_ = 0;    // bytes of one sample of one channel in the encoder layout
  bool planar_ = false;
  std::vector<std::vector<BYTE>> pending_;  // converted samples not yet encoded, per plane
  int pendingFrames_ = 0;
  int64_t samplesOut_ = 0;
  std::shared_ptr<const CodecBlock> parameters_;
};
