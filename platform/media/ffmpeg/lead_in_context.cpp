#include "platform/media/ffmpeg/lead_in_context.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/cpu.h>
}

#include <algorithm>
#include <cstring>

#include "platform/media/ffmpeg/codec_context.h"
#include "platform/media/ffmpeg/decoder_filter.h"
#include "platform/media/ffmpeg/picture_buffer_pool.h"

namespace {

using Parameters = std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)>;
using Frame = std::unique_ptr<AVFrame, void (*)(AVFrame*)>;

void FreeParameters(AVCodecParameters* p) { avcodec_parameters_free(&p); }
void FreeFrame(AVFrame* f) { av_frame_free(&f); }

// Codecs whose streams usually space key frames seconds apart, so that far seeks take the
// threaded lead-in. Others (MPEG-1/2, MPEG-4 Part 2: groups of 12-15 pictures) rarely do.
bool LongGroupsAreUsual(AVCodecID codec) { return codec == AV_CODEC_ID_H264 || codec == AV_CODEC_ID_HEVC; }

// Decodes `key` once on each of the context's threads (consecutive packets go to consecutive
// threads), then forgets all but the memory they made. Deblocking is skipped: it touches no
// memory of its own.
void Warm(AVCodecContext* context, AVPacket* key) {
  Frame frame(av_frame_alloc(), FreeFrame);
  if (!frame) return;
  context->skip_loop_filter = AVDISCARD_ALL;
  for (int i = 0; i < std::max(context->thread_count, 1); ++i) {
    key->pts = i;
    if (avcodec_send_packet(context, key) < 0) break;
    while (avcodec_receive_frame(context, frame.get()) == 0) av_frame_unref(frame.get());
  }
  avcodec_send_packet(context, nullptr);
  while (avcodec_receive_frame(context, frame.get()) == 0) av_frame_unref(frame.get());
  avcodec_flush_buffers(context);
  context->skip_loop_filter = AVDISCARD_DEFAULT;
}

}  // namespace

void LeadInContext::PacketFree::operator()(AVPacket* packet) const { av_packet_free(&packet); }

LeadInContext::~LeadInContext() { Reset(); }

// Two threads a core: a frame thread waits for its reference pictures' rows, and with one
// thread a core that core then idles. The cores are those this process may run on (its
// affinity mask), not the machine's: each thread holds its own copy of the decoder.
int LeadInContext::Threads() {
  const int cores = av_cpu_count();
  return cores < 2 ? 0 : std::min(2 * cores, 8);
}

void LeadInContext::StartOpening(const AVCodecParameters* parameters, PictureBufferPool* pictures,
                                 std::span<const std::uint8_t> keyFrame) {
  const int threads = Threads();
  platform::MutexLock lock(mutex_);
  if (threads == 0 || opening_.valid()) return;
  Parameters copy(avcodec_parameters_alloc(), FreeParameters);
  if (!copy || avcodec_parameters_copy(copy.get(), parameters) < 0) return;
  if (LongGroupsAreUsual(parameters->codec_id) && !keyFrame.empty()) {
    keyFrame_.reset(av_packet_alloc());
    if (keyFrame_ && av_new_packet(keyFrame_.get(), static_cast<int>(keyFrame.size())) == 0) {
      std::memcpy(keyFrame_->data, keyFrame.data(), keyFrame.size());
      keyFrame_->flags |= AV_PKT_FLAG_KEY;
    } else {
      keyFrame_.reset();
    }
  }
  pictures_ = pictures;
  threads_ = threads;
  opening_ = std::async(std::launch::async, [copy = std::move(copy), threads, pictures] {
    return CFFmpegDecoderFilter::OpenContext(copy.get(), threads, pictures);
  });
}

void LeadInContext::Want(bool wanted) {
  {
    platform::MutexLock lock(wantedMutex_);
    wanted_ = wanted;
  }
  wantedChanged_.notify_all();
}

bool LeadInContext::WantedWithin(std::chrono::milliseconds quiet) {
  platform::MutexLock lock(wantedMutex_);
  return lock.WaitFor(wantedChanged_, quiet, [this]() REQUIRES(wantedMutex_) { return wanted_; });
}

void LeadInContext::StartWarming(std::chrono::milliseconds quiet) {
  platform::MutexLock lock(mutex_);
  if (!opening_.valid() || !keyFrame_ || warmed_) return;
  warmed_ = true;
  // The pictures its threads hold, made ahead with their pages mapped in.
  if (pictures_) pictures_->MakeMore(threads_);
  // The object outlives the task: taking the context (which Reset does) waits for it.
  opening_ =
      std::async(std::launch::async, [this, quiet, opened = std::move(opening_), key = std::move(keyFrame_)]() mutable {
        AVCodecContext* context = opened.get();
        if (context && !WantedWithin(quiet)) Warm(context, key.get());
        return context;
      });
}

AVCodecContext* LeadInContext::Take(bool* picturesMade) {
  platform::MutexLock lock(mutex_);
  if (picturesMade) *picturesMade = warmed_;
  keyFrame_.reset();
  Want(true);
  AVCodecContext* context = opening_.valid() ? opening_.get() : nullptr;
  Want(false);
  return context;
}

void LeadInContext::Reset() {
  if (AVCodecContext* context = Take()) platform::media::FreeCodec(&context);
  platform::MutexLock lock(mutex_);
  warmed_ = false;
  pictures_ = nullptr;
  threads_ = 0;
}
