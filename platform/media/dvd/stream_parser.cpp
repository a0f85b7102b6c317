#include "platform/media/dvd/stream_parser.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>

namespace platform::media::dvd {

StreamParser::StreamParser(int codecId) : codecId_(codecId) { Open(); }

StreamParser::~StreamParser() { Close(); }

void StreamParser::Open() {
  parser_ = av_parser_init(codecId_);
  if (parser_) context_ = avcodec_alloc_context3(nullptr);
}

void StreamParser::Close() {
  if (parser_) av_parser_close(parser_);
  parser_ = nullptr;
  avcodec_free_context(&context_);
}

void StreamParser::Reset() {
  Close();
  Open();
}

void StreamParser::Push(std::span<const std::uint8_t> data, std::int64_t pts, const FrameSink& sink) {
  if (!parser_ || !context_) {  // a stream without a parser (LPCM): each payload is a frame
    if (!data.empty()) sink(data.data(), static_cast<int>(data.size()), pts, true);
    return;
  }
  // The parsers read past the end of their input (a frame's start code search, the copy of a
  // partial frame): they get a copy followed by zeroed padding.
  padded_.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE);
  std::memcpy(padded_.data(), data.data(), data.size());
  std::memset(padded_.data() + data.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
  const std::uint8_t* p = padded_.data();
  int left = static_cast<int>(data.size());
  std::int64_t stamp = pts >= 0 ? pts : AV_NOPTS_VALUE;
  while (left > 0) {
    std::uint8_t* frame = nullptr;
    int frameSize = 0;
    const int used = av_parser_parse2(parser_, context_, &frame, &frameSize, p, left, stamp, AV_NOPTS_VALUE, 0);
    if (used < 0) return;
    p += used;
    left -= used;
    stamp = AV_NOPTS_VALUE;
    if (frameSize > 0)
      sink(frame, frameSize, parser_->pts == AV_NOPTS_VALUE ? -1 : parser_->pts,
           parser_->key_frame == 1 || parser_->pict_type == AV_PICTURE_TYPE_I);
    if (used == 0 && frameSize == 0) break;
  }
}

void StreamParser::Drain(const FrameSink& sink) {
  if (!parser_ || !context_) return;
  std::uint8_t* frame = nullptr;
  int frameSize = 0;
  av_parser_parse2(parser_, context_, &frame, &frameSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
  if (frameSize > 0)
    sink(frame, frameSize, parser_->pts == AV_NOPTS_VALUE ? -1 : parser_->pts,
         parser_->key_frame == 1 || parser_->pict_type == AV_PICTURE_TYPE_I);
  // A drained parser still believes it is inside a frame: it would take the next data's first
  // start code for that frame's end and drop what comes before it.
  Reset();
}

}  // namespace platform::media::dvd
