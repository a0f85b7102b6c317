#include "platform/media/ffmpeg/decoder_filter.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

HRESULT DecoderResult(int avError) {
  switch (avError) {
    case AVERROR(ENOMEM): return E_OUTOFMEMORY;
    case AVERROR_BUG:
    case AVERROR_BUG2:
    case AVERROR_EXTERNAL: return E_FAIL;
    default: return S_OK;
  }
}

AVCodecContext* CFFmpegDecoderFilter::OpenContext(const AVCodecParameters* parameters, int threadCount) {
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  AVCodecContext* context = avcodec_alloc_context3(decoder);
  if (!context) return nullptr;
  if (avcodec_parameters_to_context(context, parameters) < 0) {
    avcodec_free_context(&context);
    return nullptr;
  }
  context->pkt_timebase = AVRational{1, 10'000'000};
  context->thread_count = threadCount;
  if (avcodec_open2(context, decoder, nullptr) < 0) avcodec_free_context(&context);
  return context;
}

bool CFFmpegDecoderFilter::OpenDecoder(const AVCodecParameters* parameters, int threadCount) {
  codec_ = OpenContext(parameters, threadCount);
  if (!codec_) return false;
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  return frame_ && packet_;
}

void CFFmpegDecoderFilter::CloseDecoder() {
  avcodec_free_context(&codec_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
}

HRESULT CFFmpegDecoderFilter::EndOfStream() {
  {
    CAutoLock lock(&receiveLock_);
    if (codec_) {
      avcodec_send_packet(DecodingContext(), nullptr);
      DrainFrames();
      FlushDecoder();
    }
  }
  return CTransformFilter::EndOfStream();
}

HRESULT CFFmpegDecoderFilter::EndFlush() {
  {
    CAutoLock lock(&receiveLock_);
    if (codec_) FlushDecoder();
  }
  return CTransformFilter::EndFlush();
}

void CFFmpegDecoderFilter::StopStreaming() {
  if (codec_) FlushDecoder();
}

void CFFmpegDecoderFilter::FlushDecoder() { avcodec_flush_buffers(codec_); }
