// Cuts an elementary stream into whole frames with libavcodec's parser, keeping the time
// stamp of the packet each frame begins in.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

struct AVCodecContext;
struct AVCodecParserContext;

namespace platform::media::dvd {

class StreamParser {
 public:
  // frame bytes, 90 kHz time stamp (-1: none), key frame
  using FrameSink = std::function<void(const std::uint8_t*, int, std::int64_t, bool)>;

  explicit StreamParser(int codecId);
  ~StreamParser();
  StreamParser(const StreamParser&) = delete;
  StreamParser& operator=(const StreamParser&) = delete;

  void Push(std::span<const std::uint8_t> data, std::int64_t pts, const FrameSink& sink);
  // Hands over the frame still being gathered; the next data is parsed as from the start.
  void Drain(const FrameSink& sink);
  // Forgets everything gathered (after a jump).
  void Reset();

 private:
  void Open();
  void Close();

  int codecId_;
  AVCodecContext* context_ = nullptr;
  AVCodecParserContext* parser_ = nullptr;
  std::vector<std::uint8_t> padded_;  // the input being parsed, with the parsers' padding
};

}  // namespace platform::media::dvd
