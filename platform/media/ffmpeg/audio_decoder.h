// Audio decoder on libavcodec. Offers the stream's native PCM: 8-bit unsigned, 16-bit or
// 24-bit signed as the file holds them (other codecs: 16-bit), one or two channels (more are
// mixed down to two). Sound before the segment start is cut off; sound that ends well before it
// (an accurate seek's lead-in) is not decoded.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/media/ffmpeg/decoder_filter.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

struct AVFrame;
struct AVPacket;
struct SwrContext;

inline constexpr CLSID CLSID_FFmpegAudioDecoder = MakeGuid("{5A0D8E63-2C71-4B94-8F1E-D36A7C05B928}");

class CFFmpegAudioDecoder final : public CFFmpegDecoderFilter {
 public:
  CFFmpegAudioDecoder();
  // A restricted variant: takes only the given codecs (AVCodecID values).
  CFFmpegAudioDecoder(const char* name, const CLSID& clsid, std::vector<int> onlyCodecs);
  ~CFFmpegAudioDecoder() override;

  HRESULT CheckInputType(const CMediaType& in) override;
  HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(LONG* count, LONG* size) override;
  HRESULT BreakConnect(PIN_DIRECTION dir) override;

  HRESULT Receive(IMediaSample* sample) override;

  // The PCM layout the decoder gives for a compressed type.
  static CMediaType NativePcmType(const CMediaType& in);
  // Packets handed to the codec so far.
  std::uint64_t DecodedPackets() const { return decodedPackets_; }

 private:
  std::vector<int> onlyCodecs_;  // empty: any codec FFmpeg decodes
  bool OpenCodec();
  void CloseCodec();
  HRESULT DrainFrames() override;
  HRESULT DeliverFrame(AVFrame* frame);

  SwrContext* swr_ = nullptr;
  // What swr_ was made for: a stream may change its channels, format or rate on the way.
  AVChannelLayout swrInLayout_{};
  int swrInFormat_ = -1;
  int swrInRate_ = 0;
  std::vector<BYTE> converted_;
  std::atomic<std::uint64_t> decodedPackets_{0};
};
