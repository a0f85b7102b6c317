// A stream that fails while playing: a downstream filter that fails a sample, bytes of the
// file that cannot be read; and damaged data, which is skipped rather than failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/media/base/async_reader.h"
#include "platform/media/base/base_renderer.h"
#include "platform/media/ffmpeg/decoder_filter.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "tests/support/wait.h"

extern "C" {
#include <libavutil/error.h>
}

namespace {

// Resolves a fixture path from the MORVANE_FIXTURES environment variable, or from the relative
// directory "fixtures" when it is unset; e.g. name "stereo16.wav" with no variable set gives
// "fixtures/media/stereo16.wav".
std::string FailureFixture(const char* name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::string(root ? root : "fixtures") + "/media/" + name;
}


// Takes PCM and fails the sample after `goodSamples` rendered ones, as a sink whose device
// broke would.
class FailingPcmRenderer final : public CBaseRenderer {
 public:
  // good_ is how many samples are accepted before every later one fails.
  explicit FailingPcmRenderer(int goodSamples) : CBaseRenderer("Failing Sink", GUID{}), good_(goodSamples) {}
  HRESULT CheckMediaType(const CMediaType& mt) override {
    // Only audio PCM types that carry a wave format are accepted, so when the graph is built the
    // sink only takes decoded PCM, and the decoder is joined to it.
    return mt.majortype == MEDIATYPE_Audio && mt.subtype == MEDIASUBTYPE_PCM && mt.Wave() ? S_OK
                                                                                             : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // The counter is raised before the comparison, so with good_ = 2 samples 1 and 2 return S_OK and
  // sample 3 and every later one return E_FAIL; rendered goes on counting the failed ones too.
  HRESULT DoRenderSample(IMediaSample*) override { return ++rendered > good_ ? E_FAIL : S_OK; }
  bool ScheduleOnClock() const override { return false; }
  // Counts end-of-stream calls; the tests require exactly one, even after a delivery failed.
  void OnEndOfStream() override { ++ends; }

  // Atomic because the streaming thread writes these counters while the test thread reads them in
  // WaitUntil.
  std::atomic<int> rendered{0};
  std::atomic<int> ends{0};

 private:
  int good_;
};

// The bytes of a file in memory; once armed, bytes from `failFrom` on cannot be read, as on a
// disc with a bad sector or a file that shrank.
class FailingStream final : public CAsyncStream {
 public:
  FailingStream(std::string bytes, LONGLONG failFrom) : bytes_(std::move(bytes)), failFrom_(failFrom) {}
  HRESULT SetPointer(LONGLONG position) override {
    // Accepts 0 through Size() inclusive, so the pointer may sit at the end of the data; a
    // position outside that range leaves pointer_ unchanged and returns S_FALSE.
    if (position < 0 || position > Size()) return S_FALSE;
    pointer_ = position;
    return S_OK;
  }
  HRESULT Read(BYTE* buffer, DWORD count, DWORD* read) override {
    LONGLONG end = std::min<LONGLONG>(pointer_ + count, Size());
    // Once armed, the end is capped at failFrom_ but never below pointer_, so a read that starts
    // past the cut yields 0 bytes rather than a negative count; e.g. pointer_ 49000, count 4096,
    // failFrom_ 50000 gives 1000 bytes, and pointer_ 50000 gives 0.
    if (armed) end = std::min(end, std::max(failFrom_, pointer_));
    *read = static_cast<DWORD>(end - pointer_);
    // Copies from wherever SetPointer last left pointer_; this method does not move the pointer. A
    // short or empty read still returns S_OK.
    std::memcpy(buffer, bytes_.data() + pointer_, *read);
    return S_OK;
  }
  LONGLONG Size() override { return static_cast<LONGLONG>(bytes_.size()); }
  void Lock() override ACQUIRE(lock_) { lock_.Lock(); }
  void Unlock() override RELEASE(lock_) { lock_.Unlock(); }
  // Set by the test only after Render, so building the graph can read the whole file and only
  // playback meets the cut.
  std::atomic<bool> armed{false};

 private:
  std::string bytes_;
  LONGLONG failFrom_;
  LONGLONG pointer_ = 0;
  CCritSec lock_;
};

// Reads the whole file as binary; a missing file gives an empty string, which the callers' size
// assertions reject.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Collects event codes in queue order and stops at the first GetEvent that does not return S_OK,
// i.e. once the queue has stayed empty for quietMs.
std::vector<LONG> DrainCodes(IMediaEventEx* events, int quietMs) {
  std::vector<LONG> codes;
  LONG code;
  LONG_PTR p1, p2;
  while (events->GetEvent(&code, &p1, &p2, quietMs) == S_OK) codes.push_back(code);
  return codes;
}

}  // namespace

TEST(StreamFailure, FailedDeliveryAbortsOnceAndEndsTheStream) {
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  // Two samples render, then the third delivery fails.
  ComPtr<FailingPcmRenderer> sink(new FailingPcmRenderer(2));
  // Already in the graph, so the decoder's output goes to it rather than to a registered renderer.
  ASSERT_EQ(graph->AddFilter(sink.Get(), "sink"), S_OK);
  ASSERT_EQ(graph->RenderFile(FailureFixture("stereo16.wav").c_str(), nullptr), S_OK);
  ASSERT_TRUE(sink->Input()->IsConnected());
  auto control = graph.As<IMediaControl>(IID_IMediaControl);
  auto events = graph.As<IMediaEventEx>(IID_IMediaEventEx);

  ASSERT_EQ(control->Run(), S_OK);
  LONG code = 0;
  // The 3 s limit bounds the wait, and the code it reports must be the abort, not a normal
  // completion.
  ASSERT_EQ(events->WaitForCompletion(3000, &code), S_OK) << "a failed stream must not leave the graph running for ever";
  EXPECT_EQ(code, EC_ERRORABORT);
  EXPECT_TRUE(test_support::WaitUntil([&] { return sink->ends == 1; }, std::chrono::milliseconds(2000))) << "the failed stream still ends downstream";
  // The abort is still in the queue after WaitForCompletion. The expected list is exactly the
  // abort, then the streams-ended notice, with no EC_COMPLETE.
  EXPECT_EQ(DrainCodes(events.Get(), 300), (std::vector<LONG>{EC_ERRORABORT, EC_ABORTED_STREAMS_ENDED}))
      << "told once, and no completion after, only that the streams played out";
  control->Stop();
}


TEST(StreamFailure, FailedDeliveryFromTheMidiSourceAbortsOnceAndEndsTheStream) {
  // Two seconds of one held note, so the synthesised stream spans many samples.
  const std::vector<unsigned char> track = {0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x64,  // program 0, note on
                                            0x87, 0x40, 0x80, 0x3C, 0x40,            // 960 ticks later: off
                                            0x00, 0xFF, 0x2F, 0x00};
  // The last byte of the track length is track.size(), so this holds only while the track stays
  // under 256 bytes.
  std::vector<unsigned char> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                    'M', 'T', 'r', 'k', 0, 0, 0, static_cast<unsigned char>(track.size())};
  smf.insert(smf.end(), track.begin(), track.end());
  const std::string path = ::testing::TempDir() + "failing-sink.mid";
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before RenderFile opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(smf.data()), static_cast<std::streamsize>(smf.size()));

  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  // Only the first synthesised sample is accepted; the second fails.
  ComPtr<FailingPcmRenderer> sink(new FailingPcmRenderer(1));
  ASSERT_EQ(graph->AddFilter(sink.Get(), "sink"), S_OK);
  ASSERT_EQ(graph->RenderFile(path.c_str(), nullptr), S_OK);
  ASSERT_TRUE(sink->Input()->IsConnected());
  auto control = graph.As<IMediaControl>(IID_IMediaControl);
  auto events = graph.As<IMediaEventEx>(IID_IMediaEventEx);
  ASSERT_EQ(control->Run(), S_OK);
  LONG code = 0;
  ASSERT_EQ(events->WaitForCompletion(3000, &code), S_OK) << "a failed stream must not leave the graph running for ever";
  EXPECT_EQ(code, EC_ERRORABORT);
  EXPECT_TRUE(test_support::WaitUntil([&] { return sink->ends == 1; }, std::chrono::milliseconds(2000))) << "the failed stream still ends downstream";
  EXPECT_EQ(DrainCodes(events.Get(), 300), (std::vector<LONG>{EC_ERRORABORT, EC_ABORTED_STREAMS_ENDED}))
      << "told once, and no completion after, only that the streams played out";
  control->Stop();
  // Not reached when an ASSERT above fails, because a failed ASSERT returns from the test.
  std::remove(path.c_str());
}

TEST(StreamFailure, DecoderAnswersThatFailTheStream) {
  struct Case {
    int avError;
    HRESULT expected;
  };
  // Success, EAGAIN, EOF, invalid data and patch-welcome all map to S_OK, so the stream goes on.
  // ENOMEM maps to E_OUTOFMEMORY. The bug and external codes map to E_FAIL.
  for (const Case& c : {Case{0, S_OK}, Case{AVERROR(EAGAIN), S_OK}, Case{AVERROR_EOF, S_OK},
                        Case{AVERROR_INVALIDDATA, S_OK}, Case{AVERROR_PATCHWELCOME, S_OK},
                        Case{AVERROR(ENOMEM), E_OUTOFMEMORY}, Case{AVERROR_BUG, E_FAIL}, Case{AVERROR_EXTERNAL, E_FAIL}})
    EXPECT_EQ(DecoderResult(c.avError), c.expected) << "libavcodec answer " << c.avError;
}

TEST(StreamFailure, DamagedDataInTheMiddleIsSkippedAndPlayingCompletes) {
  // Three seconds of MPEG-1 video and Layer II sound with 4 KiB overwritten at 40 %.
  std::string bytes = FileBytes(FailureFixture("program.mpg"));
  // Keeps the damage well inside the file: with 200000 bytes it starts at 80000 and covers 80000
  // to 84095.
  ASSERT_GT(bytes.size(), 100000u);
  // Overwrites 4096 bytes with the same count of a fill byte, so the file size and every later
  // offset are unchanged.
  bytes.replace(bytes.size() * 2 / 5, 4096, 4096, '\x5A');
  const std::string path = ::testing::TempDir() + "damaged-middle.mpg";
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  ASSERT_EQ(graph->RenderFile(path.c_str(), nullptr), S_OK);
  auto control = graph.As<IMediaControl>(IID_IMediaControl);
  auto events = graph.As<IMediaEventEx>(IID_IMediaEventEx);
  ASSERT_EQ(control->Run(), S_OK);
  LONG code = 0;
  ASSERT_EQ(events->WaitForCompletion(10000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  // Exactly one completion and no abort: the damaged span is skipped.
  EXPECT_EQ(DrainCodes(events.Get(), 300), std::vector<LONG>{EC_COMPLETE});
  control->Stop();
  std::remove(path.c_str());
}

TEST(StreamFailure, UnreadableBytesAbortWithTheReadFault) {
  const std::string bytes = FileBytes(FailureFixture("stereo16.wav"));
  ASSERT_GT(bytes.size(), 80000u);
  // The size assertion above leaves at least 30000 unreadable bytes past the 50000 cut.
  FailingStream stream(bytes, 50000);
  // The reader holds a pointer to the stack stream. Locals are destroyed in reverse order, so
  // graph and reader go before stream.
  ComPtr<CAsyncReader> reader(new CAsyncReader("Failing Reader", GUID{}, &stream));
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  ASSERT_EQ(graph->AddFilter(reader.Get(), "reader"), S_OK);
  // Renders from the reader's output pin, so the graph builds the rest of the chain itself.
  ASSERT_EQ(graph->Render(reader->GetPin(0)), S_OK);
  auto control = graph.As<IMediaControl>(IID_IMediaControl);
  auto events = graph.As<IMediaEventEx>(IID_IMediaEventEx);
  stream.armed = true;
  ASSERT_EQ(control->Run(), S_OK);
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  // The first event must be the abort. Its first parameter carries the HRESULT of the read fault
  // and is compared with a fixed code.
  ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 5000), S_OK);
  EXPECT_EQ(code, EC_ERRORABORT) << "not played to an end as if the missing bytes were silence";
  EXPECT_EQ(static_cast<HRESULT>(p1), static_cast<HRESULT>(0x8007001Eu));
  // A 5 s quiet period so that a late EC_COMPLETE would be caught.
  EXPECT_EQ(DrainCodes(events.Get(), 5000), std::vector<LONG>{EC_ABORTED_STREAMS_ENDED})
      << "no completion after the abort, only that what was read has played";
  control->Stop();
}
