// Decoder contexts that share a picture pool: their pictures are the decoder's own, with one
// thread or several, and a context opened later takes the buffers an earlier one gave back.
// A lead-in context opened in the background decodes as one opened at once does.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/media/ffmpeg/decoder_filter.h"
#include "platform/media/ffmpeg/lead_in_context.h"
#include "platform/media/ffmpeg/picture_buffer_pool.h"

namespace {

std::string Fixture(const std::string& name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::string(root ? root : "fixtures") + "/" + name;
}

// FNV-1a over the visible bytes of every plane.
std::uint64_t PictureHash(const AVFrame* frame) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
  std::uint64_t hash = 1469598103934665603ull;
  for (int plane = 0; plane < 4 && frame->data[plane]; ++plane) {
    const bool chroma = plane == 1 || plane == 2;
    const int rows = chroma ? AV_CEIL_RSHIFT(frame->height, d->log2_chroma_h) : frame->height;
    const int bytes = av_image_get_linesize(static_cast<AVPixelFormat>(frame->format), frame->width, plane);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < bytes; ++x) hash = (hash ^ frame->data[plane][y * frame->linesize[plane] + x]) * 1099511628211ull;
  }
  return hash;
}

struct Decoded {
  std::vector<std::uint64_t> pictures;
  std::set<const std::uint8_t*> buffers;
};

// Opens the context for a stream, given the stream's first packet.
using ContextOpener = std::function<AVCodecContext*(const AVCodecParameters*, const AVPacket*)>;

Decoded DecodeAll(const std::string& file, const ContextOpener& open) {
  Decoded out;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return out;
  std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closeFormat(&format, avformat_close_input);
  if (avformat_find_stream_info(format, nullptr) < 0) return out;
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) return out;
  AVPacket* packet = av_packet_alloc();
  AVCodecContext* codec = nullptr;
  AVFrame* frame = av_frame_alloc();
  const auto drain = [&] {
    while (avcodec_receive_frame(codec, frame) >= 0) {
      out.pictures.push_back(PictureHash(frame));
      out.buffers.insert(frame->buf[0]->data);
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream) {
      if (!codec) codec = open(format->streams[stream]->codecpar, packet);
      if (!codec) break;
      avcodec_send_packet(codec, packet);
      drain();
    }
    av_packet_unref(packet);
  }
  if (codec) {
    avcodec_send_packet(codec, nullptr);
    drain();
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  return out;
}

Decoded DecodeAll(const std::string& file, int threads, PictureBufferPool* pool) {
  return DecodeAll(file, [&](const AVCodecParameters* parameters, const AVPacket*) {
    return CFFmpegDecoderFilter::OpenContext(parameters, threads, pool);
  });
}

TEST(PictureBufferPool, PicturesAreTheDecodersOwnAndBuffersPassBetweenContexts) {
  for (const char* file : {"media/clip.mp4", "media/program.mpg", "media/clip.wmv", "seek/long-gop.mp4"}) {
    SCOPED_TRACE(file);
    const Decoded reference = DecodeAll(Fixture(file), 1, nullptr);
    ASSERT_GT(reference.pictures.size(), 10u);
    PictureBufferPool pool;
    const Decoded single = DecodeAll(Fixture(file), 1, &pool);
    EXPECT_EQ(single.pictures, reference.pictures);
    const Decoded threaded = DecodeAll(Fixture(file), 4, &pool);
    EXPECT_EQ(threaded.pictures, reference.pictures);
    std::vector<const std::uint8_t*> reused;
    for (const std::uint8_t* buffer : threaded.buffers)
      if (single.buffers.count(buffer)) reused.push_back(buffer);
    EXPECT_FALSE(reused.empty()) << "the threaded context made all its pictures afresh";
  }
}

}  // namespace

namespace {

TEST(LeadInContext, AContextOpenedInTheBackgroundDecodesAsAFreshOne) {
  if (LeadInContext::Threads() == 0) GTEST_SKIP() << "one core: no threaded context";
  const std::string file = Fixture("seek/long-gop.mp4");
  const Decoded reference = DecodeAll(file, 1, nullptr);
  ASSERT_GT(reference.pictures.size(), 10u);
  PictureBufferPool pool;
  LeadInContext opening;
  const Decoded threaded = DecodeAll(file, [&](const AVCodecParameters* parameters, const AVPacket*) {
    opening.StartOpening(parameters, &pool);
    return opening.Take();
  });
  EXPECT_EQ(threaded.pictures, reference.pictures);
}

}  // namespace
