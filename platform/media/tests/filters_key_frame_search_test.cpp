// The search for the key frame before a seek's target: it lands on the last key frame shown at
// or before the target, in containers with and without an index, and what it reads follows the
// length of a group of pictures, not the target's place in the file.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/ffmpeg/key_frame_search.h"
#include "platform/media/ffmpeg/show_times.h"

namespace {

std::string KeyFrameFixture(const std::string& name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::string(root ? root : "fixtures") + "/seek/" + name;
}

// A container opened on a file through callbacks that count the bytes read.
class CountingFile {
 public:
  explicit CountingFile(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
    if (!file_) return;
    std::fseek(file_, 0, SEEK_END);
    size_ = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
    constexpr int kBuffer = 4096;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    io_ = avio_alloc_context(buffer, kBuffer, 0, this, &CountingFile::Read, nullptr, &CountingFile::Seek);
    format_ = avformat_alloc_context();
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0 || avformat_find_stream_info(format_, nullptr) < 0)
      avformat_close_input(&format_);
  }
  ~CountingFile() {
    avformat_close_input(&format_);
    if (io_) av_freep(&io_->buffer);
    avio_context_free(&io_);
    if (file_) std::fclose(file_);
  }
  CountingFile(const CountingFile&) = delete;
  CountingFile& operator=(const CountingFile&) = delete;

  AVFormatContext* Format() const { return format_; }
  long Size() const { return size_; }
  long BytesRead() const { return read_; }
  void ResetCount() { read_ = 0; }
  int VideoStream() const { return av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0); }

 private:
  static int Read(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<CountingFile*>(opaque);
    const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(size), self->file_);
    self->read_ += static_cast<long>(n);
    return n > 0 ? static_cast<int>(n) : AVERROR_EOF;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<CountingFile*>(opaque);
    if (whence == AVSEEK_SIZE) return self->size_;
    return std::fseek(self->file_, static_cast<long>(offset), whence & ~AVSEEK_FORCE) == 0 ? std::ftell(self->file_) : -1;
  }

  std::FILE* file_;
  long size_ = 0;
  long read_ = 0;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
};

// Shown times (seconds) of the key frames of the video stream, read from the start (a key frame
// stamped with its decoding time only is shown as long after it as the other pictures that
// are shown later than decoded).
std::vector<double> KeyFrameTimes(const std::string& path) {
  CountingFile file(path);
  std::vector<double> keys;
  if (!file.Format()) return keys;
  const int video = file.VideoStream();
  const AVRational tb = file.Format()->streams[video]->time_base;
  ShowTimes times(file.Format());
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(file.Format(), packet) >= 0) {
    times.Complete(packet);
    const int64_t shown = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (packet->stream_index == video && (packet->flags & AV_PKT_FLAG_KEY) && shown != AV_NOPTS_VALUE)
      keys.push_back(static_cast<double>(shown) * av_q2d(tb) - static_cast<double>(file.Format()->start_time) / AV_TIME_BASE);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return keys;
}

struct SearchCase {
  const char* file;
  double duration;         // seconds
  double groupSeconds;     // the longest distance between key frames
  std::vector<double> targets;  // seconds from the start, in the order sought
};

std::ostream& operator<<(std::ostream& os, const SearchCase& c) { return os << c.file; }

class KeyFrameSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(KeyFrameSearchTest, LandsOnTheLastKeyFrameBeforeTheTargetReadingAboutAGroup) {
  const SearchCase c = GetParam();
  const std::vector<double> keys = KeyFrameTimes(KeyFrameFixture(c.file));
  ASSERT_GT(keys.size(), 1u);
  CountingFile file(KeyFrameFixture(c.file));
  ASSERT_NE(file.Format(), nullptr);
  const int video = file.VideoStream();
  const AVRational tb = file.Format()->streams[video]->time_base;
  std::vector<bool> wanted(file.Format()->nb_streams, true);
  ShowTimes times(file.Format());
  KeyFrameSearch search(file.Format(), &times);
  // A few groups' worth of the file, and what bisecting its time stamps reads.
  const long mostBytes = static_cast<long>(file.Size() * 4 * c.groupSeconds / c.duration) + (160 << 10);
  for (double target : c.targets) {
    std::optional<double> expected;
    for (double key : keys)
      if (key <= target + 1e-6) expected = key;
    ASSERT_TRUE(expected);
    file.ResetCount();
    const int64_t ts = static_cast<int64_t>(target * AV_TIME_BASE) + file.Format()->start_time;
    const std::vector<PacketPtr> packets = search.SeekTo(video, ts, wanted);
    // The first picture delivered: among the packets read, else the next one read.
    PacketPtr first;
    for (const PacketPtr& p : packets)
      if (p->stream_index == video && !first) first = CopyPacket(p.get());
    for (PacketPtr next(av_packet_alloc()); !first && av_read_frame(file.Format(), next.get()) >= 0;)
      if (next->stream_index == video) {
        times.Complete(next.get());
        first = std::move(next);
      }
      else av_packet_unref(next.get());
    ASSERT_NE(first, nullptr) << "target " << target;
    EXPECT_TRUE(first->flags & AV_PKT_FLAG_KEY) << "target " << target;
    const double shown = static_cast<double>(first->pts != AV_NOPTS_VALUE ? first->pts : first->dts) * av_q2d(tb) -
                         static_cast<double>(file.Format()->start_time) / AV_TIME_BASE;
    EXPECT_NEAR(shown, *expected, 0.001) << "target " << target;
    EXPECT_LE(file.BytesRead(), mostBytes) << "target " << target << " of a file of " << file.Size() << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Containers, KeyFrameSearchTest,
    ::testing::Values(
        // Late targets first: the first search knows nothing of the file yet.
        SearchCase{"gop12.mpg", 20, 0.48, {18.5, 2.3, 9.97, 19.1, 0.2}},
        SearchCase{"gop50.ts", 40, 2, {37.3, 5.1, 21.99, 38.0}},
        // The index's key frame for 1.5 s is the one at 1.52 s: the one before is needed.
        SearchCase{"flash.avi", 4, 0.52, {1.5, 2.51, 0.3}},
        SearchCase{"two-groups.mp4", 4, 2, {3.5, 1.52}}),
    [](const auto& info) {
      std::string name = info.param.file;
      for (char& ch : name)
        if (ch == '.' || ch == '-') ch = '_';
      return name;
    });

}  // namespace
