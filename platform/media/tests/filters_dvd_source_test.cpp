// The DVD navigator source's video stream on the generated discs (no decoder: the elementary
// stream as delivered), and the stream parser it cuts that stream with.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "platform/dvd/tests/dvd_test_env.h"
#include "platform/media/base/base_renderer.h"
#include "platform/media/dvd/dvd_source.h"
#include "platform/media/dvd/pack_splitter.h"
#include "platform/media/dvd/stream_parser.h"
#include "platform/media/ffmpeg/standard_filters.h"

namespace {
using platform::media::dvd::SplitPack;
using platform::media::dvd::StreamParser;

constexpr REFERENCE_TIME kFrame = 400'000;  // 25 pictures a second

bool IsSequenceEnd(const std::vector<std::uint8_t>& b) { return b == std::vector<std::uint8_t>{0, 0, 1, 0xb7}; }

// Keeps every sample it is given, at once (no clock), and hears the end of the stream.
class RecordingRenderer final : public CBaseRenderer {
 public:
  struct Sample {
    std::vector<std::uint8_t> bytes;
    REFERENCE_TIME start = -1;  // -1: no time
  };
  RecordingRenderer() : CBaseRenderer("Recorder", GUID{}) {}
  HRESULT CheckMediaType(const CMediaType& mt) override {
    return mt.majortype == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  bool ScheduleOnClock() const override { return false; }
  HRESULT DoRenderSample(IMediaSample* sample) override {
    BYTE* p = nullptr;
    sample->GetPointer(&p);
    Sample s;
    s.bytes.assign(p, p + sample->GetActualDataLength());
    REFERENCE_TIME start = 0, stop = 0;
    if (SUCCEEDED(sample->GetTime(&start, &stop))) s.start = start;
    std::lock_guard lock(mutex_);
    samples_.push_back(std::move(s));
    return S_OK;
  }
  void OnEndOfStream() override {
    std::lock_guard lock(mutex_);
    ended_ = true;
    cv_.notify_all();
  }
  bool WaitForEnd(std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return ended_; });
  }
  std::vector<Sample> Samples() {
    std::lock_guard lock(mutex_);
    return samples_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Sample> samples_;
  bool ended_ = false;
};

// The disc without menus plays title 1 (4 s), then title 2 (2 s), whose end ends the program.
// Title 2's time stamps start afresh: the run of pictures breaks between the titles.
TEST(DvdNavigatorSource, PicturesKeepTheirTimesAcrossABreakAndTheLastIsDelivered) {
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  ComPtr<CDvdNavigatorSource> source(new CDvdNavigatorSource());
  ComPtr<RecordingRenderer> recorder(new RecordingRenderer());
  ASSERT_EQ(source->Load(dvd_test::DvdFixture("dvd-nomenu").c_str(), nullptr), S_OK);
  ASSERT_EQ(graph->AddFilter(source.Get(), "source"), S_OK);
  ASSERT_EQ(graph->AddFilter(recorder.Get(), "recorder"), S_OK);
  ASSERT_EQ(graph->ConnectDirect(source->GetPin(0), recorder->Input(), nullptr), S_OK);
  auto control = graph.As<IMediaControl>(IID_IMediaControl);
  ASSERT_EQ(control->Run(), S_OK);
  ASSERT_TRUE(recorder->WaitForEnd(std::chrono::seconds(30)));
  control->Stop();

  const auto samples = recorder->Samples();
  std::vector<RecordingRenderer::Sample> pictures;
  std::vector<std::size_t> endsAfter;  // pictures delivered before each sequence end
  for (const auto& s : samples) {
    if (IsSequenceEnd(s.bytes)) {
      endsAfter.push_back(pictures.size());
    } else {
      pictures.push_back(s);
    }
  }
  ASSERT_EQ(pictures.size(), 150u) << "100 pictures of title 1, 50 of title 2";
  // The decoder is told where the run broke and where the program ended.
  EXPECT_EQ(endsAfter, (std::vector<std::size_t>{100, 150}));
  // One continuous time: every stamped picture where its place in the program puts it (the
  // titles join within half a picture).
  ASSERT_GE(pictures.front().start, 0);
  const REFERENCE_TIME first = pictures.front().start;
  int stamped = 0;
  for (std::size_t n = 0; n < pictures.size(); ++n) {
    if (pictures[n].start < 0) continue;
    ++stamped;
    EXPECT_NEAR(pictures[n].start - first, static_cast<REFERENCE_TIME>(n) * kFrame, kFrame / 2) << "picture " << n;
  }
  EXPECT_GT(stamped, 10);
  EXPECT_GE(pictures[99].start, 0) << "title 1's last picture carries its time";
}

// The packets of one stream of a title's object file, in order.
std::vector<std::vector<std::uint8_t>> Payloads(const std::string& vob, int streamId) {
  std::ifstream in(vob, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::vector<std::uint8_t>> out;
  for (std::size_t at = 0; at + platform::dvd::kDvdBlockSize <= bytes.size(); at += platform::dvd::kDvdBlockSize) {
    const auto split = SplitPack({bytes.data() + at, static_cast<std::size_t>(platform::dvd::kDvdBlockSize)});
    for (const auto& payload : split.payloads)
      if (payload.streamId == streamId) out.emplace_back(payload.data.begin(), payload.data.end());
  }
  return out;
}

std::vector<std::vector<std::uint8_t>> VideoPayloads(const std::string& vob) { return Payloads(vob, 0xe0); }

// Memory whose next page cannot be read: data placed at its end is read past only at the
// price of a crash.
class GuardedPage {
 public:
  GuardedPage() : size_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
    void* area = ::mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return;
    area_ = static_cast<std::uint8_t*>(area);
    if (::mprotect(area_ + size_, size_, PROT_NONE) != 0) area_ = nullptr;
  }
  ~GuardedPage() {
    if (area_) ::munmap(area_, 2 * size_);
  }
  bool Ready() const { return area_ != nullptr; }
  // A copy of `bytes` ending where the readable memory ends.
  std::span<const std::uint8_t> AtTheEnd(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t* at = area_ + size_ - bytes.size();
    std::copy(bytes.begin(), bytes.end(), at);
    return {at, bytes.size()};
  }

 private:
  std::size_t size_;
  std::uint8_t* area_ = nullptr;
};

// The parsers read a little past the end of what they are given (the copy of a frame that
// ends near it): a packet that ends the block it was read into, with nothing readable after
// it, is parsed without reading beyond it.
TEST(DvdStreamParser, ReadsNothingPastAPacket) {
  const std::string vob = dvd_test::DvdFixture("dvd-mp2") + "/VIDEO_TS/VTS_01_1.VOB";
  GuardedPage page;
  ASSERT_TRUE(page.Ready());
  for (const auto& [codec, stream] : {std::pair{AV_CODEC_ID_MPEG2VIDEO, 0xe0}, std::pair{AV_CODEC_ID_MP2, 0xc0}}) {
    const auto payloads = Payloads(vob, stream);
    ASSERT_FALSE(payloads.empty()) << "stream " << stream;
    StreamParser parser(codec);
    int frames = 0;
    for (const auto& p : payloads)
      parser.Push(page.AtTheEnd(p), -1, [&](const std::uint8_t*, int, std::int64_t, bool) { ++frames; });
    EXPECT_GT(frames, 10) << "stream " << stream;
  }
}

// Draining hands over the picture being gathered; the parser then goes on with the next
// data as if it had just begun, losing nothing.
TEST(DvdStreamParser, DrainingBetweenGroupsLosesNoPicture) {
  const auto payloads = VideoPayloads(dvd_test::DvdFixture("dvd-nomenu") + "/VIDEO_TS/VTS_01_1.VOB");
  ASSERT_FALSE(payloads.empty());
  const auto cut = [&](bool drainAtGroups) {
    StreamParser parser(AV_CODEC_ID_MPEG2VIDEO);
    std::vector<int> sizes;
    const auto sink = [&](const std::uint8_t*, int n, std::int64_t, bool) { sizes.push_back(n); };
    for (const auto& p : payloads) {
      const bool groupStart = p.size() >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xb3;
      if (drainAtGroups && groupStart) parser.Drain(sink);
      parser.Push(p, -1, sink);
    }
    parser.Drain(sink);
    return sizes;
  };
  const std::vector<int> whole = cut(false);
  EXPECT_EQ(whole.size(), 150u);
  EXPECT_EQ(cut(true), whole);
}

}  // namespace
