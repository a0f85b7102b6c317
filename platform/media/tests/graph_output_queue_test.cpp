// The delivery queue on its own: work ahead in bursts, order of samples and markers, a
// downstream failure reaching the producer, and flush and stop releasing a waiting producer.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/base/base_filter.h"
#include "platform/media/base/output_queue.h"

namespace {

using namespace std::chrono_literals;

// A downstream pin that takes a sample only when the test lets it through (or refuses it).
class GatedPin final : public CBaseInputPin {
 public:
  using CBaseInputPin::CBaseInputPin;
  HRESULT CheckMediaType(const CMediaType&) override { return S_OK; }

  HRESULT Receive(IMediaSample* sample) override {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return passes_ > 0 || flushing_; });
    if (flushing_) return S_FALSE;
    --passes_;
    REFERENCE_TIME start = 0, stop = 0;
    sample->GetTime(&start, &stop);
    log_.push_back("sample " + std::to_string(start));
    cv_.notify_all();
    return answer_;
  }
  HRESULT EndOfStream() override { return Log("end"); }
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME, double) override {
    return Log("segment " + std::to_string(start));
  }
  HRESULT BeginFlush() override {
    std::lock_guard lock(mutex_);
    flushing_ = true;
    cv_.notify_all();
    return S_OK;
  }
  HRESULT EndFlush() override {
    std::lock_guard lock(mutex_);
    flushing_ = false;
    return S_OK;
  }

  void Pass(int samples, HRESULT answer = S_OK) {
    std::lock_guard lock(mutex_);
    passes_ += samples;
    answer_ = answer;
    cv_.notify_all();
  }
  // Waits until `count` entries were logged.
  std::vector<std::string> Log(std::size_t count) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, 2s, [&] { return log_.size() >= count; });
    return log_;
  }

 private:
  HRESULT Log(std::string entry) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(entry));
    cv_.notify_all();
    return S_OK;
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  int passes_ = 0;
  bool flushing_ = false;
  HRESULT answer_ = S_OK;
  std::vector<std::string> log_;
};

class Sink final : public CBaseFilter {
 public:
  Sink() : CBaseFilter("Sink", GUID{}), pin(this, "In") {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int index) override { return index == 0 ? &pin : nullptr; }
  GatedPin pin;
};

// Four ahead, resuming at one; an adaptive queue may grow to `Most`.
template <std::size_t Most>
struct QueueTest : ::testing::Test {
  ComPtr<Sink> sink{new Sink};
  ComPtr<CMemAllocator> allocator = CMemAllocator::Create();
  COutputQueue queue{&sink->pin, &sink->pin, 4, 1, Most};

  void SetUp() override {
    allocator->SetProperties(0, 16);
    allocator->Commit();
    queue.Activate();
  }

  ComPtr<IMediaSample> Sample(REFERENCE_TIME start, REFERENCE_TIME duration = 1) {
    ComPtr<IMediaSample> sample;
    allocator->GetBuffer(sample.Put());
    REFERENCE_TIME stop = start + duration;
    sample->SetTime(&start, &stop);
    return sample;
  }
  // Sample `first` is taken by the thread (held at the gate) and four more fill the queue.
  void FillBehindATakenSample(REFERENCE_TIME first = 0) {
    ASSERT_EQ(queue.Receive(Sample(first).Get()), S_OK);
    WaitUntilQueued(0);
    for (REFERENCE_TIME t = first + 1; t < first + 5; ++t) ASSERT_EQ(queue.Receive(Sample(t).Get()), S_OK);
  }
  // Queues a sample on another thread; the future is ready once Receive returned.
  std::future<HRESULT> ReceiveAsync(REFERENCE_TIME start, REFERENCE_TIME duration = 1) {
    return std::async(std::launch::async,
                      [this, sample = Sample(start, duration)] { return queue.Receive(sample.Get()); });
  }
  void WaitUntilQueued(std::size_t count) {
    for (int i = 0; i < 400 && queue.Queued() != count; ++i) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(queue.Queued(), count);
  }
};
using OutputQueue = QueueTest<0>;
using AdaptiveOutputQueue = QueueTest<16>;

}  // namespace

TEST_F(OutputQueue, ProducerRunsAheadThenWaitsUntilDrainedToLowWater) {
  FillBehindATakenSample();
  auto blocked = ReceiveAsync(5);
  EXPECT_EQ(blocked.wait_for(100ms), std::future_status::timeout) << "a full queue makes the producer wait";
  sink->pin.Pass(2);  // samples 0 and 1 delivered, 2 taken: two queued, above the low mark
  sink->pin.Log(2);
  EXPECT_EQ(blocked.wait_for(100ms), std::future_status::timeout) << "no wake-up for every sample";
  sink->pin.Pass(1);  // 2 delivered, 3 taken: the queue is down to the low mark
  ASSERT_EQ(blocked.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(blocked.get(), S_OK);
  sink->pin.Pass(100);
  EXPECT_EQ(sink->pin.Log(6).size(), 6u);
}

TEST_F(OutputQueue, MarkersKeepTheirPlaceBetweenSamples) {
  sink->pin.Pass(100);
  queue.NewSegment(7, 100, 1.0);
  queue.Receive(Sample(1).Get());
  queue.Receive(Sample(2).Get());
  queue.EndOfStream();
  EXPECT_EQ(sink->pin.Log(4), (std::vector<std::string>{"segment 7", "sample 1", "sample 2", "end"}));
}

TEST_F(OutputQueue, DownstreamFailureReachesTheProducerUntilTheNextFlush) {
  sink->pin.Pass(1, E_FAIL);
  ASSERT_EQ(queue.Receive(Sample(0).Get()), S_OK);
  sink->pin.Log(1);
  HRESULT hr = S_OK;
  for (int i = 0; i < 200 && hr == S_OK; ++i) {
    std::this_thread::sleep_for(5ms);
    hr = queue.Receive(Sample(1).Get());
  }
  EXPECT_EQ(hr, E_FAIL);
  queue.BeginFlush();
  queue.EndFlush();
  sink->pin.Pass(1);
  EXPECT_EQ(queue.Receive(Sample(2).Get()), S_OK);
}

TEST_F(OutputQueue, FlushAndStopReleaseAWaitingProducer) {
  FillBehindATakenSample();
  auto flushed = ReceiveAsync(5);
  ASSERT_EQ(flushed.wait_for(50ms), std::future_status::timeout);
  queue.BeginFlush();
  ASSERT_EQ(flushed.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(flushed.get(), S_FALSE);
  EXPECT_EQ(queue.Queued(), 0u) << "queued samples are dropped";
  EXPECT_EQ(queue.Receive(Sample(6).Get()), S_FALSE) << "refused while flushing";
  queue.EndFlush();

  FillBehindATakenSample(10);
  auto stopped = ReceiveAsync(15);
  ASSERT_EQ(stopped.wait_for(50ms), std::future_status::timeout);
  auto deactivated = std::async(std::launch::async, [this] { queue.Deactivate(); });
  ASSERT_EQ(stopped.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(stopped.get(), VFW_E_WRONG_STATE);
  // The stop returns only once the thread is out of the downstream pin, which the graph may
  // then take apart: here the pin still holds sample 10.
  EXPECT_EQ(deactivated.wait_for(100ms), std::future_status::timeout);
  sink->pin.BeginFlush();  // downstream stops: lets the thread out of the sample it holds
  ASSERT_EQ(deactivated.wait_for(2s), std::future_status::ready);
}

TEST_F(OutputQueue, RefusalOfASampleFromBeforeAStopDoesNotFailTheNextRun) {
  ASSERT_EQ(queue.Receive(Sample(0).Get()), S_OK);
  WaitUntilQueued(0);
  // Stopped while the thread holds sample 0 at the gate; the stopped pin refuses it.
  auto deactivated = std::async(std::launch::async, [this] { queue.Deactivate(); });
  EXPECT_EQ(deactivated.wait_for(50ms), std::future_status::timeout);
  sink->pin.Pass(1, VFW_E_WRONG_STATE);
  ASSERT_EQ(deactivated.wait_for(2s), std::future_status::ready);
  sink->pin.Log(1);
  queue.Activate();
  sink->pin.Pass(1);
  EXPECT_EQ(queue.Receive(Sample(1).Get()), S_OK) << "the new run starts clean";
}

TEST_F(AdaptiveOutputQueue, WorksFurtherAheadOnlyAfterDownstreamCaughtUpWithTheProducer) {
  FillBehindATakenSample();      // 0 held, 1..4 queued
  auto fifth = ReceiveAsync(5);
  ASSERT_EQ(fifth.wait_for(100ms), std::future_status::timeout) << "the queue is full";
  sink->pin.Pass(3);             // 0..2 delivered, 3 held
  sink->pin.Log(3);
  ASSERT_EQ(fifth.get(), S_OK);
  WaitUntilQueued(2);
  for (REFERENCE_TIME t = 6; t < 8; ++t) ASSERT_EQ(queue.Receive(Sample(t).Get()), S_OK);
  EXPECT_EQ(queue.HighWater(), 4u) << "the producer kept ahead: a few samples are enough";

  sink->pin.Pass(5);  // 3..7 delivered: downstream waits for a sample not yet made
  sink->pin.Log(8);
  std::this_thread::sleep_for(20ms);                 // ... and it comes late
  ASSERT_EQ(queue.Receive(Sample(8).Get()), S_OK);  // held
  WaitUntilQueued(0);
  EXPECT_EQ(queue.HighWater(), 8u);
  for (REFERENCE_TIME t = 9; t < 17; ++t) ASSERT_EQ(queue.Receive(Sample(t).Get()), S_OK);
  auto blocked = ReceiveAsync(17);
  EXPECT_EQ(blocked.wait_for(100ms), std::future_status::timeout) << "eight ahead now, not more";
  sink->pin.BeginFlush();  // lets the thread out of the sample it holds
  queue.BeginFlush();
  EXPECT_EQ(blocked.get(), S_FALSE);
}

// Downstream takes every sample at once and waits for the next, which comes 20 ms later.
// `started`: the producer first filled the queue once (samples of a second, so in time).
struct LateCase {
  bool started;
  REFERENCE_TIME duration;
  std::size_t highWater;
};

class AdaptiveQueueLateness : public AdaptiveOutputQueue, public ::testing::WithParamInterface<LateCase> {};

TEST_P(AdaptiveQueueLateness, OnlyASampleLaterThanItsTimeOnceStartedIsReasonToWorkFurtherAhead) {
  const LateCase c = GetParam();
  REFERENCE_TIME start = 0;
  constexpr REFERENCE_TIME kSecond = 10'000'000;
  if (c.started) {
    ASSERT_EQ(queue.Receive(Sample(start, kSecond).Get()), S_OK);  // taken, held at the gate
    WaitUntilQueued(0);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(queue.Receive(Sample(start += kSecond, kSecond).Get()), S_OK);
    auto sixth = ReceiveAsync(start += kSecond, kSecond);
    ASSERT_EQ(sixth.wait_for(100ms), std::future_status::timeout) << "the queue is full";
    sink->pin.Pass(100);
    ASSERT_EQ(sixth.get(), S_OK);
    sink->pin.Log(6);
    WaitUntilQueued(0);
    EXPECT_EQ(queue.HighWater(), 4u);
    start += kSecond;
  } else {
    sink->pin.Pass(100);
  }
  for (int i = 0; i < 3; ++i, start += c.duration) {
    ASSERT_EQ(queue.Receive(Sample(start, c.duration).Get()), S_OK);
    WaitUntilQueued(0);
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(queue.HighWater(), c.highWater);
}

// In time for samples of a second (a late start catching up); behind for samples of 1 ms
// (the second and third: each one late doubles the marks), but not while the producer is
// still starting.
INSTANTIATE_TEST_SUITE_P(Cases, AdaptiveQueueLateness,
                         ::testing::Values(LateCase{true, 10'000'000, 4}, LateCase{true, 10'000, 16},
                                           LateCase{false, 10'000, 4}),
                         [](const auto& info) {
                           return std::string(info.param.started ? "Started" : "Starting") +
                                  (info.param.duration >= 10'000'000 ? "InTime" : "Late");
                         });
