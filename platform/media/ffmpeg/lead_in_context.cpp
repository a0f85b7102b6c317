#include "platform/media/ffmpeg/lead_in_context.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <memory>
#include <thread>

#include "platform/media/ffmpeg/codec_context.h"
#include "platform/media/ffmpeg/decoder_filter.h"

namespace {

using Parameters = std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)>;

void FreeParameters(AVCodecParameters* p) { avcodec_parameters_free(&p); }

}  // namespace

LeadInContext::~LeadInContext() {
  if (AVCodecContext* context = Take()) platform::media::FreeCodec(&context);
}

int LeadInContext::Threads() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return cores < 2 ? 0 : std::min(cores, 8);
}

void LeadInContext::StartOpening(const AVCodecParameters* parameters, PictureBufferPool* pictures) {
  const int threads = Threads();
  if (threads == 0 || opening_.valid()) return;
  Parameters copy(avcodec_parameters_alloc(), FreeParameters);
  if (!copy || avcodec_parameters_copy(copy.get(), parameters) < 0) return;
  opening_ = std::async(std::launch::async, [copy = std::move(copy), threads, pictures] {
    return CFFmpegDecoderFilter::OpenContext(copy.get(), threads, pictures);
  });
}

AVCodecContext* LeadInContext::Take() { return opening_.valid() ? opening_.get() : nullptr; }
