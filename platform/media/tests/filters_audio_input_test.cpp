// The audio renderer's input: frames are taken from inside each sample only; blocks that
// follow on are paced by the output, a block after a gap waits for its time, and a pause in
// the middle of a write loses nothing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/pcm_capture.h"
#include "platform/base/clock.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "platform/media/render/audio_renderer.h"
#include "tests/support/wait.h"

namespace {

// A source with one PCM output that delivers given bytes as untimed samples.
class PcmSource final : public CBaseFilter {
 public:
  explicit PcmSource(CMediaType type) : CBaseFilter("PCM Source", GUID{}), pin_(std::make_unique<Pin>(this, std::move(type))) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int index) override { return index == 0 ? pin_.get() : nullptr; }
  HRESULT Send(const std::vector<BYTE>& bytes) {
    return pin_->DeliverBytes(bytes.data(), static_cast<LONG>(bytes.size()), nullptr, nullptr, true);
  }
  HRESULT Send(const std::vector<BYTE>& bytes, REFERENCE_TIME start, REFERENCE_TIME stop) {
    return pin_->DeliverBytes(bytes.data(), static_cast<LONG>(bytes.size()), &start, &stop, true);
  }
  IPin* Output() { return pin_.get(); }

 private:
  class Pin final : public CBaseOutputPin {
   public:
    Pin(CBaseFilter* f, CMediaType type) : CBaseOutputPin(f, "Out"), type_(std::move(type)) {}
    HRESULT CheckMediaType(const CMediaType& mt) override { return mt == type_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }
    HRESULT GetMediaType(int position, CMediaType* mt) override {
      if (position != 0) return S_FALSE;
      *mt = type_;
      return S_OK;
    }
    // Buffers far larger than any sample, so bytes past a sample's end are readable garbage.
    HRESULT DecideBufferSize(LONG* count, LONG* size) override {
      *count = 0;
      *size = 64 * 1024;
      return S_OK;
    }

   private:
    CMediaType type_;
  };
  std::unique_ptr<Pin> pin_;
};

}  // namespace

TEST(AudioRendererInput, FramesComeFromTheSampleOnlyWhateverTheBlockAlignSays) {
  // 16-bit mono whose frames are padded to 4 bytes: each frame's sample is its first 2 bytes.
  CMediaType type = MakePcmType(1, 8000, 16);
  WAVEFORMATEX wf = *type.Wave();
  wf.nBlockAlign = 4;
  wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
  type.SetFormat(FORMAT_WaveFormatEx, wf);

  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  ComPtr<PcmSource> source(new PcmSource(type));
  ComPtr<CAudioRenderer> renderer(new CAudioRenderer());
  ASSERT_EQ(graph->AddFilter(source.Get(), "source"), S_OK);
  ASSERT_EQ(graph->AddFilter(renderer.Get(), "renderer"), S_OK);
  ASSERT_EQ(graph->ConnectDirect(source->Output(), renderer->Input(), &type), S_OK);
  auto control = graph.As<IMediaControl>(IID_IMediaControl);

  std::vector<BYTE> bytes;
  for (int frame = 0; frame < 25; ++frame) {
    const BYTE f = static_cast<BYTE>(frame + 1);
    bytes.insert(bytes.end(), {f, static_cast<BYTE>(0x40 | f), 0xEE, 0xEE});  // sample, then padding
  }
  platform::audio::StartPcmCapture();
  ASSERT_EQ(control->Run(), S_OK);
  ASSERT_EQ(source->Send(bytes), S_OK);
  ASSERT_EQ(source->Send(bytes), S_OK);
  std::vector<std::uint8_t> expected;
  for (int round = 0; round < 2; ++round)
    for (int frame = 0; frame < 25; ++frame) {
      const BYTE f = static_cast<BYTE>(frame + 1);
      expected.insert(expected.end(), {f, static_cast<BYTE>(0x40 | f)});
    }
  // The output plays in real time: wait until what was sent has been heard, and a little more.
  test_support::WaitUntil([&] {
    const auto now = platform::audio::SnapshotPcmCapture();
    return !now.empty() && now.back().pcm.size() >= expected.size();
  }, std::chrono::milliseconds(2000));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  control->Stop();
  const auto streams = platform::audio::StopPcmCapture();
  ASSERT_FALSE(streams.empty());
  EXPECT_EQ(streams.back().pcm, expected) << "25 frames per sample, padding dropped, nothing read past the sample";
}

namespace {

constexpr int kRate = 8000;
constexpr int kBlockFrames = kRate / 50;            // 20 ms of 16-bit mono
constexpr REFERENCE_TIME kBlockTime = 200'000;

// Block `n` of a test tone: every frame tells its block and place.
std::vector<BYTE> Block(int n) {
  std::vector<BYTE> bytes;
  for (int f = 0; f < kBlockFrames; ++f) {
    bytes.push_back(static_cast<BYTE>(f));
    bytes.push_back(static_cast<BYTE>(n));
  }
  return bytes;
}

// A source connected straight to an audio renderer in a graph of their own.
struct PacedGraph {
  PacedGraph() {
    CMediaType type = MakePcmType(1, kRate, 16);
    graph = platform::media::CreateFilterGraph();
    source = ComPtr<PcmSource>(new PcmSource(type));
    renderer = ComPtr<CAudioRenderer>(new CAudioRenderer());
    graph->AddFilter(source.Get(), "source");
    graph->AddFilter(renderer.Get(), "renderer");
    connected = graph->ConnectDirect(source->Output(), renderer->Input(), &type) == S_OK;
    control = graph.As<IMediaControl>(IID_IMediaControl);
  }
  // Waits until `bytes` have been queued to the output and played, then stops.
  platform::audio::CapturedStream Finish(std::size_t bytes) {
    const std::uint64_t lastFrame = bytes / 2 - 1;
    test_support::WaitUntil([&] {
      const auto now = platform::audio::SnapshotPcmCapture();
      return !now.empty() && now.back().pcm.size() >= bytes &&
             now.back().HeardAtMs(lastFrame) + 10 <= platform::MonotonicMilliseconds();
    }, std::chrono::milliseconds(5000));
    control->Stop();
    auto streams = platform::audio::StopPcmCapture();
    return streams.empty() ? platform::audio::CapturedStream{} : streams.back();
  }

  ComPtr<IGraphBuilder> graph;
  ComPtr<PcmSource> source;
  ComPtr<CAudioRenderer> renderer;
  ComPtr<IMediaControl> control;
  bool connected = false;
};

long VoluntarySwitchesOfThisThread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

}  // namespace

TEST(AudioRendererPacing, BlockAfterAGapIsHeardAtItsTime) {
  PacedGraph g;
  ASSERT_TRUE(g.connected);
  platform::audio::StartPcmCapture();
  ASSERT_EQ(g.control->Run(), S_OK);
  std::vector<std::uint8_t> sent;
  for (int n = 0; n < 10; ++n) {  // 0 to 200 ms, one block after the other
    const auto block = Block(n);
    ASSERT_EQ(g.source->Send(block, n * kBlockTime, (n + 1) * kBlockTime), S_OK);
    sent.insert(sent.end(), block.begin(), block.end());
  }
  const auto late = Block(30);  // 600 ms: 400 ms of silence before it
  ASSERT_EQ(g.source->Send(late, 30 * kBlockTime, 31 * kBlockTime), S_OK);
  sent.insert(sent.end(), late.begin(), late.end());
  const auto stream = g.Finish(sent.size());
  ASSERT_EQ(stream.pcm, sent);
  const auto first = static_cast<std::int64_t>(stream.HeardAtMs(0));
  const auto afterGap = static_cast<std::int64_t>(stream.HeardAtMs(10 * kBlockFrames));
  // Written a little ahead of its time (50 ms), never as soon as the output had room.
  EXPECT_GE(afterGap - first, 520);
  EXPECT_LE(afterGap - first, 660);
}

TEST(AudioRendererPacing, PauseInTheMiddleLosesAndRepeatsNothing) {
  PacedGraph g;
  ASSERT_TRUE(g.connected);
  platform::audio::StartPcmCapture();
  ASSERT_EQ(g.control->Run(), S_OK);
  std::vector<std::uint8_t> sent;
  for (int n = 0; n < 40; ++n) {
    const auto block = Block(n);
    sent.insert(sent.end(), block.begin(), block.end());
  }
  std::thread sender([&] {
    for (int n = 0; n < 40; ++n) g.source->Send(Block(n), n * kBlockTime, (n + 1) * kBlockTime);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(g.control->Pause(), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(g.control->Run(), S_OK);
  sender.join();
  const auto stream = g.Finish(sent.size());
  EXPECT_EQ(stream.pcm, sent);
}

TEST(AudioRendererPacing, BlocksThatFollowOnAreWrittenTwoToAWakeUp) {
  // A wake-up of a sleeping thread costs far more than copying a block: the writer sleeps
  // until the output has room for two, and never waits on the clock as well.
  PacedGraph g;
  ASSERT_TRUE(g.connected);
  platform::audio::StartPcmCapture();
  ASSERT_EQ(g.control->Run(), S_OK);
  constexpr int kBlocks = 60;  // 1.2 s
  std::vector<std::uint8_t> sent;
  const long before = VoluntarySwitchesOfThisThread();
  for (int n = 0; n < kBlocks; ++n) {
    const auto block = Block(n);
    ASSERT_EQ(g.source->Send(block, n * kBlockTime, (n + 1) * kBlockTime), S_OK);
    sent.insert(sent.end(), block.begin(), block.end());
  }
  const long sleeps = VoluntarySwitchesOfThisThread() - before;
  const auto stream = g.Finish(sent.size());
  EXPECT_EQ(stream.pcm, sent);
  EXPECT_LE(sleeps, kBlocks * 2 / 3) << "the writer slept " << sleeps << " times for " << kBlocks << " blocks";
}

TEST(AudioRendererPacing, WithoutAnOutputBlocksStillKeepToTheClock) {
  // No output opens for an unknown back end: nothing takes the place of its pace but the
  // clock, or the stream would be swallowed at once (and the reader would read the whole
  // file into the other streams' queues).
  const std::string was = std::getenv("MORVANE_AUDIO") ? std::getenv("MORVANE_AUDIO") : "";
  setenv("MORVANE_AUDIO", "no-such-output", 1);
  PacedGraph g;
  ASSERT_TRUE(g.connected);
  ASSERT_EQ(g.control->Run(), S_OK);
  const auto t0 = std::chrono::steady_clock::now();
  for (int n = 0; n < 10; ++n) ASSERT_EQ(g.source->Send(Block(n), n * kBlockTime, (n + 1) * kBlockTime), S_OK);
  const auto took = std::chrono::steady_clock::now() - t0;
  g.control->Stop();
  setenv("MORVANE_AUDIO", was.c_str(), 1);
  EXPECT_GE(took, std::chrono::milliseconds(120)) << "the last block starts at 180 ms";
}
