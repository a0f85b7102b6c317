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

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/ffmpeg/decoder_filter.h"
#include "platform/media/ffmpeg/lead_in_context.h"
#include "platform/media/ffmpeg/picture_buffer_pool.h"

namespace {

std::string PoolFixture(const std::string& name) {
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
    const Decoded reference = DecodeAll(PoolFixture(file), 1, nullptr);
    ASSERT_GT(reference.pictures.size(), 10u);
    PictureBufferPool pool;
    const Decoded single = DecodeAll(PoolFixture(file), 1, &pool);
    EXPECT_EQ(single.pictures, reference.pictures);
    const Decoded threaded = DecodeAll(PoolFixture(file), 4, &pool);
    EXPECT_EQ(threaded.pictures, reference.pictures);
    std::vector<const std::uint8_t*> reused;
    for (const std::uint8_t* buffer : threaded.buffers)
      if (single.buffers.count(buffer)) reused.push_back(buffer);
    EXPECT_FALSE(reused.empty()) << "the threaded context made all its pictures afresh";
  }
}

}  // namespace

namespace {

// Opened in the background, and warmed too (each thread decoded the key frame once, the
// pictures its threads hold made ahead), the context decodes as a fresh one.
TEST(LeadInContext, AContextOpenedOrWarmedInTheBackgroundDecodesAsAFreshOne) {
  if (LeadInContext::Threads() == 0) GTEST_SKIP() << "one core: no threaded context";
  const std::string file = PoolFixture("seek/long-gop.mp4");
  const Decoded reference = DecodeAll(file, 1, nullptr);
  ASSERT_GT(reference.pictures.size(), 10u);
  for (const bool warm : {false, true}) {
    SCOPED_TRACE(warm ? "warmed" : "opened");
    PictureBufferPool pool(2);
    LeadInContext opening;
    bool warmed = !warm;
    const Decoded threaded = DecodeAll(file, [&](const AVCodecParameters* parameters, const AVPacket* first) {
      opening.StartOpening(parameters, &pool, std::span<const std::uint8_t>(first->data, first->size));
      if (warm) opening.StartWarming(std::chrono::milliseconds(0));
      return opening.Take(&warmed);
    });
    EXPECT_EQ(warmed, warm);
    EXPECT_EQ(threaded.pictures, reference.pictures);
  }
}

}  // namespace

namespace {

using FramePtr = std::unique_ptr<AVFrame, void (*)(AVFrame*)>;
void FreeFrame(AVFrame* f) { av_frame_free(&f); }

// A picture of the context's stream taken through its buffer callback, as a decoder takes one.
FramePtr TakePicture(AVCodecContext* context, int width, int height) {
  FramePtr frame(av_frame_alloc(), FreeFrame);
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  if (context->get_buffer2(context, frame.get(), 0) < 0) return FramePtr(nullptr, FreeFrame);
  return frame;
}

bool Fits(const AVFrame* frame) {
  for (int plane = 0; plane < 3; ++plane) {
    const int rows = plane == 0 ? frame->height : (frame->height + 1) / 2;
    if (!frame->buf[plane] || frame->buf[plane]->size < static_cast<std::size_t>(frame->linesize[plane]) * rows)
      return false;
  }
  return true;
}

TEST(PictureBufferPool, PicturesMadeAheadServeTheDecoderUntilThePictureShapeChanges) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO);  // tells no references: two
  ASSERT_NE(codec, nullptr);
  PictureBufferPool pool(3);
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> context(avcodec_alloc_context3(codec), [](AVCodecContext* c) {
    avcodec_free_context(&c);
  });
  pool.Serve(context.get());
  ASSERT_EQ(avcodec_open2(context.get(), codec, nullptr), 0);
  pool.MakeMore(3);
  pool.WaitForAhead();
  EXPECT_EQ(pool.ReadyPictures(), 0) << "nothing is made before the pictures' shape is known";

  // The first picture starts the making: five in all (three and the two references).
  std::vector<FramePtr> held;
  held.push_back(TakePicture(context.get(), 352, 288));
  ASSERT_TRUE(held.back());
  pool.WaitForAhead();
  EXPECT_EQ(pool.ReadyPictures(), 4);
  for (int i = 0; i < 5; ++i) {
    held.push_back(TakePicture(context.get(), 352, 288));
    ASSERT_TRUE(held.back() && Fits(held.back().get()));
  }
  EXPECT_EQ(pool.ReadyPictures(), 0);
  std::set<const std::uint8_t*> distinct;
  for (const FramePtr& f : held)
    for (int plane = 0; plane < 3; ++plane) distinct.insert(f->data[plane]);
  EXPECT_EQ(distinct.size(), held.size() * 3) << "a picture made ahead was handed out twice";

  // Given back and taken again: from the pool, ready or not.
  held.clear();
  held.push_back(TakePicture(context.get(), 352, 288));
  ASSERT_TRUE(held.back() && Fits(held.back().get()));

  // More on request (a threaded context's first lead-in), beyond the six made.
  pool.MakeMore(3);
  pool.WaitForAhead();
  EXPECT_EQ(pool.ReadyPictures(), 3);

  // A new shape: nothing of the old one is handed out, and nothing more is made ahead.
  held.clear();
  FramePtr larger = TakePicture(context.get(), 720, 576);
  ASSERT_TRUE(larger && Fits(larger.get()));
  pool.WaitForAhead();
  EXPECT_EQ(pool.ReadyPictures(), 0);
}

// Whether every page of the picture's planes is mapped in.
bool PlanesPresent(const AVFrame* frame) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  for (int plane = 0; plane < 3; ++plane) {
    const auto begin = reinterpret_cast<std::uintptr_t>(frame->buf[plane]->data) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(frame->buf[plane]->data) + frame->buf[plane]->size;
    std::vector<unsigned char> flags((end - begin + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, flags.data()) != 0) return false;
    for (unsigned char flag : flags)
      if (!(flag & 1)) return false;
  }
  return true;
}

// The decoder writes a picture whole: its planes are mapped in at once, not faulted in page
// by page as it writes, whether made on demand or ahead.
TEST(PictureBufferPool, PicturesComeMappedIn) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO);
  ASSERT_NE(codec, nullptr);
  for (const int ahead : {0, 2}) {
    PictureBufferPool pool(ahead);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> context(
        avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
    pool.Serve(context.get());
    ASSERT_EQ(avcodec_open2(context.get(), codec, nullptr), 0);
    std::vector<FramePtr> held;
    for (int i = 0; i < 4; ++i) {
      if (i == 1) pool.WaitForAhead();
      held.push_back(TakePicture(context.get(), 1280, 720));
      ASSERT_TRUE(held.back() && Fits(held.back().get()));
      EXPECT_TRUE(PlanesPresent(held.back().get())) << "picture " << i << ", " << ahead << " made ahead";
    }
  }
}

TEST(PictureBufferPool, ADecoderTakingPicturesMadeAheadDecodesAsWithout) {
  for (const char* file : {"media/program.mpg", "seek/long-gop.mp4"}) {
    SCOPED_TRACE(file);
    const Decoded reference = DecodeAll(PoolFixture(file), 1, nullptr);
    ASSERT_GT(reference.pictures.size(), 10u);
    PictureBufferPool pool(4);
    EXPECT_EQ(DecodeAll(PoolFixture(file), 1, &pool).pictures, reference.pictures);
  }
}

}  // namespace

namespace {

// The context's threads follow the cores the process may run on (as `taskset` or a cgroup
// leaves them), not the machine's count: two a core up to eight, and none on one core.
TEST(LeadInContext, TakesAsManyThreadsAsTheCoresItMayRunOn) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> cores;
  for (int cpu = 0; cpu < CPU_SETSIZE && cores.size() < 5; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) cores.push_back(cpu);
  const struct {
    std::size_t cores;
    int threads;
  } cases[] = {{1, 0}, {2, 4}, {3, 6}, {4, 8}, {5, 8}};
  for (const auto& c : cases) {
    if (cores.size() < c.cores) continue;
    SCOPED_TRACE(c.cores);
    int threads = -1;
    std::thread kept([&] {
      cpu_set_t mask;
      CPU_ZERO(&mask);
      for (std::size_t i = 0; i < c.cores; ++i) CPU_SET(cores[i], &mask);
      if (sched_setaffinity(0, sizeof mask, &mask) == 0) threads = LeadInContext::Threads();
    });
    kept.join();
    EXPECT_EQ(threads, c.threads);
  }
}

}  // namespace
