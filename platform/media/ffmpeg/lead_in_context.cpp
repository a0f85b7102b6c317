#include "platform/media/ffmpeg/lead_in_context.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/media/ffmpeg/codec_context.h"
#include "platform/media/ffmpeg/decoder_filter.h"

namespace {

using Parameters = std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)>;
using Packet = std::unique_ptr<AVPacket, void (*)(AVPacket*)>;
using Frame = std::unique_ptr<AVFrame, void (*)(AVFrame*)>;

void FreeParameters(AVCodecParameters* p) { avcodec_parameters_free(&p); }
void FreePacket(AVPacket* p) { av_packet_free(&p); }
void FreeFrame(AVFrame* f) { av_frame_free(&f); }

// Threads warmed ahead. A seek's first pictures go to the first threads after a flush;
// three bring the first far seek to the speed of the later ones for about 10 MiB at 720p
// (the memory each thread makes and keeps reusing), where all eight cost 19 MiB.
constexpr int kWarmedThreads = 3;

// Codecs whose streams usually space key frames seconds apart, so that far seeks take the
// threaded lead-in. Others (MPEG-1/2, MPEG-4 Part 2: groups of 12-15 pictures) rarely do.
bool LongGroupsAreUsual(AVCodecID codec) { return codec == AV_CODEC_ID_H264 || codec == AV_CODEC_ID_HEVC; }

// Decodes `key` once on each of the first `threads` threads, then forgets all but the memory
// they made, which is kept (handed back, the seek would make it again). Deblocking is
// skipped: it touches no memory of its own.
void Warm(AVCodecContext* context, AVPacket* key, int threads) {
  Frame frame(av_frame_alloc(), FreeFrame);
  if (!frame) return;
  context->skip_loop_filter = AVDISCARD_ALL;
  for (int i = 0; i < threads; ++i) {
    key->pts = i;
    if (avcodec_send_packet(context, key) < 0) break;
    while (avcodec_receive_frame(context, frame.get()) == 0) av_frame_unref(frame.get());
  }
  avcodec_send_packet(context, nullptr);
  while (avcodec_receive_frame(context, frame.get()) == 0) av_frame_unref(frame.get());
  platform::media::FlushCodec(context);
  context->skip_loop_filter = AVDISCARD_DEFAULT;
}

}  // namespace

LeadInContext::~LeadInContext() {
  if (AVCodecContext* context = Take()) platform::media::FreeCodec(&context);
}

int LeadInContext::Threads() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return cores < 2 ? 0 : std::min(cores, 8);
}

void LeadInContext::StartOpening(const AVCodecParameters* parameters, PictureBufferPool* pictures,
                                 std::span<const std::uint8_t> keyFrame) {
  const int threads = Threads();
  if (threads == 0 || opening_.valid()) return;
  Parameters copy(avcodec_parameters_alloc(), FreeParameters);
  Packet key(av_packet_alloc(), FreePacket);
  if (!copy || !key || avcodec_parameters_copy(copy.get(), parameters) < 0) return;
  if (LongGroupsAreUsual(parameters->codec_id) && !keyFrame.empty() &&
      av_new_packet(key.get(), static_cast<int>(keyFrame.size())) == 0) {
    std::memcpy(key->data, keyFrame.data(), keyFrame.size());
    key->flags |= AV_PKT_FLAG_KEY;
  }
  opening_ = std::async(std::launch::async, [copy = std::move(copy), key = std::move(key), threads, pictures] {
    AVCodecContext* context = CFFmpegDecoderFilter::OpenContext(copy.get(), threads, pictures);
    if (context && key->size > 0) Warm(context, key.get(), std::min(threads, kWarmedThreads));
    return context;
  });
}

AVCodecContext* LeadInContext::Take() { return opening_.valid() ? opening_.get() : nullptr; }
