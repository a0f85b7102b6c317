#include "platform/media/ffmpeg/decoder_filter.h"

extern "C" {
#include <libavcodec/avcodec.h>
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
