/*
 * Holds the codec handling the FFmpeg decoders share. It opens a context, maps libavcodec errors
 * to results, and drains or flushes the codec at end of stream, flush and stop. The subclass's
 * DrainFrames does the delivering.
 */
#include "platform/media/ffmpeg/decoder_filter.h"

#include "platform/base/log.h"
#include "platform/media/ffmpeg/codec_context.h"
#include "platform/media/ffmpeg/ffmpeg_log.h"
#include "platform/media/ffmpeg/picture_buffer_pool.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

// Example: AVERROR(EAGAIN), AVERROR_EOF and AVERROR_INVALIDDATA all give S_OK; only the four codes
// listed stop the stream.
HRESULT DecoderResult(int avError) {
  switch (avError) {
    case AVERROR(ENOMEM): return E_OUTOFMEMORY;
    case AVERROR_BUG:
    case AVERROR_BUG2:
    case AVERROR_EXTERNAL: return E_FAIL;
    default: return S_OK;
  }
}

bool CFFmpegDecoderFilter::HasDecoder(const AVCodecParameters* parameters) {
  if (avcodec_find_decoder(parameters->codec_id)) return true;
  MORVANE_LOG(media, Info, "FFmpeg has no decoder for %s", avcodec_get_name(parameters->codec_id));
  return false;
}

AVCodecContext* CFFmpegDecoderFilter::OpenContext(const AVCodecParameters* parameters, int threadCount,
                                                  PictureBufferPool* pictures) {
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  AVCodecContext* context = avcodec_alloc_context3(decoder);
  if (!context) return nullptr;
  int error = avcodec_parameters_to_context(context, parameters);
  if (error >= 0) {
    // Packet times are in 100 ns units, the time base that samples carry.
    context->pkt_timebase = AVRational{1, 10'000'000};
    context->thread_count = threadCount;
    if (pictures) pictures->Serve(context);
    error = avcodec_open2(context, decoder, nullptr);
  }
  if (error < 0) {
    MORVANE_LOG(media, Error, "decoder %s: cannot open: %s", avcodec_get_name(parameters->codec_id),
                platform::media::FfmpegErrorText(error).c_str());
    // FreeCodec sets context to null, so a failed open returns null.
    platform::media::FreeCodec(&context);
  }
  return context;
}

bool CFFmpegDecoderFilter::OpenDecoder(const AVCodecParameters* parameters, int threadCount, PictureBufferPool* pictures) {
  codec_ = OpenContext(parameters, threadCount, pictures);
  if (!codec_) return false;
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  // If the frame or packet cannot be allocated, codec_ stays open; CloseDecoder frees all three.
  return frame_ && packet_;
}

void CFFmpegDecoderFilter::CloseDecoder() {
  platform::media::FreeCodec(&codec_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
}

HRESULT CFFmpegDecoderFilter::EndOfStream() {
  {
    CAutoLock lock(&receiveLock_);
    if (codec_) {
      // A null packet puts the codec into draining, and DrainFrames delivers what it still held.
      // The flush then makes it take packets again, since a drained codec refuses new ones until
      // it is flushed.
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

void CFFmpegDecoderFilter::FlushDecoder() { platform::media::FlushCodec(codec_); }
