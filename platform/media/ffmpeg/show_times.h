// Packets of pictures that are shown later than they are decoded (streams with B-frames) but
// carry only their decoding time: MPEG program streams stamp only the packets a picture starts
// in, and the container cannot tell when such a reference picture is shown. It is shown as
// long after it is decoded as the other reference pictures of its stream: the largest
// difference between the two times met so far on that stream (none for a stream that does not
// reorder).
#pragma once

#include <cstdint>
#include <vector>

struct AVPacket;
struct AVFormatContext;

class ShowTimes {
 public:
  explicit ShowTimes(const AVFormatContext* format);
  // Learns from a packet with both times; gives one with only a decoding time its showing
  // time when the stream's delay is known.
  void Complete(AVPacket* packet);

 private:
  const AVFormatContext* format_;
  std::vector<std::int64_t> delay_;  // per stream, in its time base; -1: not known yet
};
