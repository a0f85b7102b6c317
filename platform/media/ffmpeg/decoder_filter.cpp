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

bool CFFmpegDecoderFilter::OpenDecoder(const AVCodecParameters* parameters, int threadCount) {
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  codec_ = avcodec_alloc_context3(decoder);
  if (!codec_) return false;
  avcodec_parameters_to_context(codec_, parameters);
  codec_->pkt_timebase = AVRational{1, 10'000'000};
  codec_->thread_count = threadCount;
  if (avcodec_open2(codec_, decoder, nullptr) < 0) {
    avcodec_free_context(&codec_);
    return false;
  }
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
      avcodec_send_packet(codec_, nullptr);
      DrainFrames();
      avcodec_flush_buffers(codec_);
    }
  }
  return CTransformFilter::EndOfStream();
}

HRESULT CFFmpegDecoderFilter::EndFlush() {
  {
    CAutoLock lock(&receiveLock_);
    if (codec_) avcodec_flush_buffers(codec_);
  }
  return CTransformFilter::EndFlush();
}

void CFFmpegDecoderFilter::StopStreaming() {
  if (codec_) avcodec_flush_buffers(codec_);
}
