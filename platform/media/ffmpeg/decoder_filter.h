// What the FFmpeg decoders share: the codec context and the end-of-stream, flush and stop
// handling around it. A decoder gives its own DrainFrames (deliver what the codec still holds).
#pragma once

#include "platform/media/base/transform_filter.h"

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
class PictureBufferPool;

// What a libavcodec answer means for the stream: S_OK to go on (a result, more input wanted,
// the end, or damaged or unsupported data that is skipped), else the failure to report (out of
// memory, a fault of the library or of a library it uses).
HRESULT DecoderResult(int avError);

class CFFmpegDecoderFilter : public CTransformFilter {
 public:
  using CTransformFilter::CTransformFilter;

  // Drains the codec, then passes the end on.
  HRESULT EndOfStream() override;
  HRESULT EndFlush() override;
  void StopStreaming() override;

  // An opened codec context for the stream; null on failure.
  static AVCodecContext* OpenContext(const AVCodecParameters* parameters, int threadCount,
                                     PictureBufferPool* pictures = nullptr);

 protected:
  virtual HRESULT DrainFrames() = 0;
  // The context packets go to now (a decoder may keep more than one), and forgetting what
  // every context holds.
  virtual AVCodecContext* DecodingContext() { return codec_; }
  virtual void FlushDecoder();

  // Opens a decoder for the stream (packet times in 100 ns units) with its frame and packet.
  bool OpenDecoder(const AVCodecParameters* parameters, int threadCount, PictureBufferPool* pictures = nullptr);
  void CloseDecoder();
  // Whether FFmpeg can decode the stream; a missing decoder is logged.
  static bool HasDecoder(const AVCodecParameters* parameters);

  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
};
