#include "platform/media/ffmpeg/key_frame_search.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>

#include "platform/base/log.h"
#include "platform/media/ffmpeg/show_times.h"

namespace {
// Before any key frames were met, the scan starts this far before the time.
constexpr std::int64_t kFirstSpan = AV_TIME_BASE;
// Beyond the longest distance between key frames met: a key frame's decoding time lies up to
// the reordering depth before its picture's, and the container lands on decoding times.
constexpr std::int64_t kSpanMargin = AV_TIME_BASE / 4;
// A stretch from one key frame longer than this (a stream with few or no key frames) is not
// kept: reading starts again there.
constexpr std::size_t kMostKeptBytes = 32u << 20;

// The time the packet's picture is shown (its decoding time when it has no other), in the
// stream's time base.
std::int64_t ShownTime(const AVPacket* packet) { return packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts; }

bool IsAfter(std::int64_t t, AVRational tb, std::int64_t ts) {
  return t != AV_NOPTS_VALUE && av_compare_ts(t, tb, ts, AV_TIME_BASE_Q) > 0;
}
}  // namespace

void PacketDeleter::operator()(AVPacket* packet) const { av_packet_free(&packet); }

PacketPtr CopyPacket(const AVPacket* packet) {
  PacketPtr copy(av_packet_alloc());
  if (!copy || av_new_packet(copy.get(), packet->size) < 0 || av_packet_copy_props(copy.get(), packet) < 0) return nullptr;
  if (packet->size > 0) std::memcpy(copy->data, packet->data, static_cast<std::size_t>(packet->size));
  return copy;
}

KeyFrameSearch::KeyFrameSearch(AVFormatContext* format, ShowTimes* times)
    : format_(format), times_(times), span_(kFirstSpan) {}

// Sought with no stream named, a container with an index of its own (MP4, Matroska) moves every
// stream to the time of the sample found for its first (video) stream: a stream that starts
// earlier, sound before a picture that starts late, would lose its beginning. The start is
// sought through the stream that starts first. MPEG program and transport streams are sought by
// reading time stamps at byte positions: that search lands on the first packet whose stamp it
// takes for the start, past a key picture stored before it with no stamp of its own (as a
// recording's first picture may be), whose whole group of pictures was then lost. Their start is
// read from the first byte.
void KeyFrameSearch::Seek(std::int64_t ts) {
  const std::int64_t start = format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0;
  const int flags = format_->iformat->flags;
  if (ts <= start && (flags & AVFMT_TS_DISCONT) && !(flags & AVFMT_NO_BYTE_SEEK) &&
      avformat_seek_file(format_, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE) >= 0)
    return;
  int first = -1;
  if (ts <= start && !(flags & AVFMT_TS_DISCONT))
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      const AVStream* st = format_->streams[i];
      if (st->start_time == AV_NOPTS_VALUE) continue;
      if (first < 0 || av_compare_ts(st->start_time, st->time_base, format_->streams[first]->start_time,
                                     format_->streams[first]->time_base) < 0)
        first = static_cast<int>(i);
    }
  if (first >= 0) {
    const std::int64_t at = format_->streams[first]->start_time;
    if (avformat_seek_file(format_, first, INT64_MIN, at, at, 0) >= 0) return;
  }
  if (const int err = avformat_seek_file(format_, -1, INT64_MIN, ts, ts, 0); err < 0)
    MORVANE_LOG(media, Warning, "demultiplexer: cannot seek to %lld us (%d)", static_cast<long long>(ts), err);
}

void KeyFrameSearch::NoteKeyFrame(std::int64_t time) {
  if (lastKey_ && time > *lastKey_) span_ = std::max(span_, std::min(time - *lastKey_ + kSpanMargin, kLongestSpan));
  lastKey_ = time;
}

std::vector<PacketPtr> KeyFrameSearch::SeekTo(int lead, std::int64_t ts, const std::vector<bool>& wanted) {
  const std::int64_t start = format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0;
  if (lead < 0 || ts <= start) {
    // Reading from the start of the file keeps all of it.
    Seek(ts);
    return {};
  }
  if (landsOnKeyFrames_ != false) {
    Seek(ts);
    Scan scan = ReadTo(lead, ts, true, wanted);
    if (!scan.sawPicture) return std::move(scan.packets);  // the end of the file
    landsOnKeyFrames_ = scan.firstIsKey;
    if (scan.foundKey) return std::move(scan.packets);
    // A key frame decoded at or before the time but shown after it: the one before is needed.
  }
  for (std::int64_t span = span_;; span *= 2) {
    const std::int64_t from = std::max(start, ts - span);
    Seek(from);
    Scan scan = ReadTo(lead, ts, false, wanted);
    if (scan.foundKey) {
      // The distance from the key frame to the time is part of one group: the next search
      // starts at least that far back.
      span_ = std::max(span_, std::min(ts - *lastKey_ + kSpanMargin, kLongestSpan));
      return std::move(scan.packets);
    }
    if (from == start || span >= kLongestSpan) return std::move(scan.packets);
  }
}

KeyFrameSearch::Scan KeyFrameSearch::ReadTo(int lead, std::int64_t ts, bool firstPictureOnly,
                                            const std::vector<bool>& wanted) {
  Scan scan;
  const AVRational leadBase = format_->streams[lead]->time_base;
  std::size_t keptBytes = 0;
  // A stretch too long to keep began here (decoding time, AV_TIME_BASE units).
  std::int64_t overflowFrom = AV_NOPTS_VALUE;
  lastKey_.reset();
  PacketPtr packet(av_packet_alloc());
  if (!packet) return scan;
  while (av_read_frame(format_, packet.get()) >= 0) {
    times_->Complete(packet.get());
    const int index = packet->stream_index;
    bool last = false;
    if (index == lead) {
      // A later key frame is shown after every picture before it in decoding order: past the
      // first picture shown after the time, none can be at or before it.
      last = firstPictureOnly || IsAfter(packet->pts, leadBase, ts) || IsAfter(packet->dts, leadBase, ts);
      if (!scan.sawPicture) scan.firstIsKey = (packet->flags & AV_PKT_FLAG_KEY) != 0;
      scan.sawPicture = true;
      // A key frame whose showing time is not known cannot be judged.
      const std::int64_t shown = packet->pts;
      if ((packet->flags & AV_PKT_FLAG_KEY) && shown != AV_NOPTS_VALUE && !IsAfter(shown, leadBase, ts)) {
        // Decoding begins here: what came before it is not needed.
        std::erase_if(scan.packets, [&](const PacketPtr& p) {
          if (p->stream_index == lead) return true;
          // Sound that ends before the key frame's picture.
          const std::int64_t t = ShownTime(p.get());
          return t != AV_NOPTS_VALUE && p->duration > 0 &&
                 av_compare_ts(t + p->duration, format_->streams[p->stream_index]->time_base, shown, leadBase) <= 0;
        });
        keptBytes = 0;
        for (const PacketPtr& p : scan.packets) keptBytes += static_cast<std::size_t>(p->size);
        overflowFrom = AV_NOPTS_VALUE;
        scan.foundKey = true;
        NoteKeyFrame(av_rescale_q(shown, leadBase, AV_TIME_BASE_Q));
      }
    }
    if (index >= 0 && static_cast<std::size_t>(index) < wanted.size() && wanted[static_cast<std::size_t>(index)] &&
        overflowFrom == AV_NOPTS_VALUE) {
      if (PacketPtr copy = CopyPacket(packet.get())) {
        keptBytes += static_cast<std::size_t>(copy->size);
        scan.packets.push_back(std::move(copy));
      }
      if (keptBytes > kMostKeptBytes && !last) {
        // Too much to hold: reading starts again where the kept stretch began.
        const AVPacket* first = scan.packets.front().get();
        const std::int64_t decoded = first->dts != AV_NOPTS_VALUE ? first->dts : ShownTime(first);
        overflowFrom = decoded != AV_NOPTS_VALUE
                           ? av_rescale_q(decoded, format_->streams[first->stream_index]->time_base, AV_TIME_BASE_Q)
                           : ts;
        scan.packets.clear();
      }
    }
    av_packet_unref(packet.get());
    if (last) break;
  }
  if (overflowFrom != AV_NOPTS_VALUE) {
    Seek(overflowFrom);
    scan.packets.clear();
  }
  return scan;
}
