#include "platform/media/ffmpeg/codec_context.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/base/happens_before.h"

namespace platform::media {

// FFmpeg's threads hand their pictures and tables back through atomics of their own, so TSan
// would see the frees here race with the threads' earlier writes.
void FlushCodec(AVCodecContext* context) {
  const platform::LibraryOwnWork ffmpegOwn;
  avcodec_flush_buffers(context);
}

void FreeCodec(AVCodecContext** context) {
  const platform::LibraryOwnWork ffmpegOwn;
  avcodec_free_context(context);
}

}  // namespace platform::media
