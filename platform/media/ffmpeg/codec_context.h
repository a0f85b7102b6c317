// Flushing and closing a decoder context whose frame or slice threads FFmpeg runs: both wait
// for those threads, then drop what they made.
#pragma once

struct AVCodecContext;

namespace platform::media {

// avcodec_flush_buffers: its threads' pictures go, the context stays open.
void FlushCodec(AVCodecContext* context);
// avcodec_free_context: the threads end and the context is freed; *context becomes null.
void FreeCodec(AVCodecContext** context);

}  // namespace platform::media
