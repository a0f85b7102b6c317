// The video compressor filter of one FourCC: decoded pictures in (by reference, I420 or RGB),
// the compressed stream out, with the FourCC as codec tag. Offers IAMVideoCompression on its
// output pin and the driver interface (info, state, configure) on the filter; not registered
// for automatic connection.
#pragma once

#include <memory>
#include <vector>

#include "platform/media/base/transform_filter.h"
#include "platform/media/codecs/video_codecs.h"
#include "platform/media/ffmpeg/codec_block.h"

inline constexpr CLSID CLSID_VideoCompressor = MakeGuid("{0E5B7A34-91C2-4F6D-8A3E-5D2B6C7F1A90}");

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
class CVideoCompressor;

class CVideoCompressorInputPin final : public CTransformInputPin {
 public:
  explicit CVideoCompressorInputPin(CVideoCompressor* filter);
  HRESULT GetMediaType(int position, CMediaType* mt) override;
};

class CVideoCompressorOutputPin final : public CTransformOutputPin, public IAMVideoCompression {
 public:
  explicit CVideoCompressorOutputPin(CVideoCompressor* filter);
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return CBasePin::AddRef(); }
  ULONG Release() override { return CBasePin::Release(); }

  HRESULT put_KeyFrameRate(LONG rate) override;
  HRESULT get_KeyFrameRate(LONG* rate) override;
  HRESULT put_Quality(double quality) override;
  HRESULT get_Quality(double* quality) override;

 private:
  CVideoCompressor* compressor_;
};

class CVideoCompressor final : public CTransformFilter, public IAMVfwCompressDialogs {
 public:
  static ComPtr<IBaseFilter> Create(const VideoCompressorSpec& spec);
  explicit CVideoCompressor(const VideoCompressorSpec& spec);
  ~CVideoCompressor() override;
  HRESULT QueryInterface(REFIID iid, void** out) override { return CTransformFilter::QueryInterface(iid, out); }
  ULONG AddRef() override { return CTransformFilter::AddRef(); }
  ULONG Release() override { return CTransformFilter::Release(); }

  HRESULT CheckInputType(const CMediaType& in) override;
  HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(LONG* count, LONG* size) override;
  HRESULT SetMediaType(PIN_DIRECTION dir, const CMediaType& mt) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT EndFlush() override;
  void StopStreaming() override;

  HRESULT ShowDialog(bool query, HWND parent) override;
  using CTransformFilter::GetState;  // the filter's run state, beside the codec's settings
  HRESULT GetState(void* state, int* size) override;
  HRESULT SetState(const void* state, int size) override;
  LONG SendDriverMessage(int message, std::intptr_t param1, std::intptr_t param2) override;

  // Settings (while stopped; they take effect at the next streaming start).
  HRESULT SetQuality(double quality);
  double Quality() const { return quality_; }
  HRESULT SetKeyFrameRate(LONG rate);
  LONG KeyFrameRate() const;
  const VideoCompressorSpec& Spec() const { return spec_; }
  const CodecOptionValues& Options() const { return options_; }

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  AVCodecContext* OpenEncoder() const;
  AVCodecContext* OpenEncoderAt(const AVCodec* encoder, int width, int height, REFERENCE_TIME frameTime) const;
  CMediaType MakeOutputType() const;
  HRESULT Encode(AVFrame* frame);
  HRESULT DeliverPackets();
  AVFrame* PictureOf(IMediaSample* sample);

  const VideoCompressorSpec& spec_;
  CodecOptionValues options_;
  double quality_ = -1;  // -1: the codec's default
  REFERENCE_TIME frameTime_ = 400000;
  AVCodecContext* codec_ = nullptr;
  AVFrame* source_ = nullptr;   // the picture received (wrapped)
  AVFrame* scaled_ = nullptr;   // in the encoder's pixel format
  AVPacket* packet_ = nullptr;
  SwsContext* sws_ = nullptr;
  int64_t lastPts_ = INT64_MIN;
};
