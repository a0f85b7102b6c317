// What the FFmpeg decoders share: the codec context and the end-of-stream, flush and stop
// handling around it. A decoder gives its own DrainFrames (deliver what the codec still holds).
#pragma once

#include "platform/media/base/transform_filter.h"

struct AVCodecContext;

class CFFmpegDecoderFilter : public CTransformFilter {
 public:
  using CTransformFilter::CTransformFilter;

  // Drains the codec, then passes the end on.
  HRESULT EndOfStream() override;
  HRESULT EndFlush() override;
  void StopStreaming() override;

 protected:
  virtual HRESULT DrainFrames() = 0;

  AVCodecContext* codec_ = nullptr;
};
