#include "platform/media/ffmpeg/lead_in_context.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/media/ffmpeg/decoder_filter.h"

namespace {

using Parameters = std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)>;
using Packet = std::unique_ptr<AVPacket, void (*)(AVPacket*)>;

void FreeParameters(AVCodecParameters* p) { avcodec_parameters_free(&p); }
void FreePacket(AVPacket* p) { av_packet_free(&p); }

// Decodes `key` once per thread (and once more, so that the last thread has begun before
// the end), then forgets everything but the buffers.
void Warm(AVCodecContext* context, AVPacket* key, int threads) {
  AVFrame* frame = av_frame_alloc();
  if (!frame) return;
  for (int i = 0; i <= threads; ++i) {
    key->pts = i;
    if (avcodec_send_packet(context, key) < 0) break;
    while (avcodec_receive_frame(context, frame) == 0) av_frame_unref(frame);
  }
  avcodec_send_packet(context, nullptr);
  while (avcodec_receive_frame(context, frame) == 0) av_frame_unref(frame);
  av_frame_free(&frame);
  avcodec_flush_buffers(context);
}

}  // namespace

LeadInContext::~LeadInContext() {
  if (AVCodecContext* context = Take()) avcodec_free_context(&context);
}

int LeadInContext::Threads() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return cores < 2 ? 0 : std::min(cores, 8);
}

void LeadInContext::StartOpening(const AVCodecParameters* parameters, std::span<const std::uint8_t> keyFrame) {
  const int threads = Threads();
  if (threads == 0 || opening_.valid()) return;
  Parameters copy(avcodec_parameters_alloc(), FreeParameters);
  if (!copy || avcodec_parameters_copy(copy.get(), parameters) < 0) return;
  Packet key(av_packet_alloc(), FreePacket);
  if (!key) return;
  if (!keyFrame.empty() && av_new_packet(key.get(), static_cast<int>(keyFrame.size())) == 0) {
    std::memcpy(key->data, keyFrame.data(), keyFrame.size());
    key->flags |= AV_PKT_FLAG_KEY;
  }
  opening_ = std::async(std::launch::async, [copy = std::move(copy), key = std::move(key), threads] {
    AVCodecContext* context = CFFmpegDecoderFilter::OpenContext(copy.get(), threads);
    if (context && key->size > 0) Warm(context, key.get(), threads);
    return context;
  });
}

AVCodecContext* LeadInContext::Take() { return opening_.valid() ? opening_.get() : nullptr; }
