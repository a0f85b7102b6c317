#include "platform/media/ffmpeg/show_times.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace {
// A larger difference is a damaged time stamp, not a delay.
constexpr std::int64_t kLongestDelayUs = 1'000'000;
}  // namespace

ShowTimes::ShowTimes(const AVFormatContext* format) : format_(format), delay_(format->nb_streams, -1) {
  // A stream that does not reorder shows each picture when it is decoded.
  for (unsigned i = 0; i < format->nb_streams; ++i)
    if (format->streams[i]->codecpar->video_delay == 0) delay_[i] = 0;
}

void ShowTimes::Complete(AVPacket* packet) {
  const auto index = static_cast<std::size_t>(packet->stream_index);
  if (packet->stream_index < 0 || index >= delay_.size() || packet->dts == AV_NOPTS_VALUE) return;
  const AVStream* stream = format_->streams[index];
  if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return;
  if (packet->pts != AV_NOPTS_VALUE) {
    const std::int64_t delay = packet->pts - packet->dts;
    if (delay >= 0 && av_rescale_q(delay, stream->time_base, AV_TIME_BASE_Q) <= kLongestDelayUs)
      delay_[index] = std::max(delay_[index], delay);
  } else if (delay_[index] >= 0) {
    packet->pts = packet->dts + delay_[index];
  }
}
