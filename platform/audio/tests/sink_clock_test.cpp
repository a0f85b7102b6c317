// The device-less sinks on a virtual clock: playback positions follow the test's time, and
// a free-running clock plays seconds of sound in moments.
#include "platform/audio/sink_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/audio/clocked_sink.h"
#include "platform/audio/wave_out.h"

namespace {
using namespace std::chrono_literals;
using platform::audio::ClockedSink;
using platform::audio::VirtualSinkClock;

// The table is checked against a manual clock: played frames follow the clock only while unheard
// frames are queued and the sink is not paused. At 8 frames per ms, 50 ms gives 400 frames, and
// 200 ms plays all 800. The next 100 ms add nothing. The 400 frames written then only start
// counting from there, so 25 ms more gives 1000. Paused time adds nothing, and 25 ms after
// resuming gives 1200.
TEST(VirtualSinkClock, PlayedFramesFollowTheTestsTimeThroughUnderrunAndPause) {
  auto clock = std::make_shared<VirtualSinkClock>(VirtualSinkClock::Mode::Manual);
  // 8000 Hz mono 16-bit: two bytes per frame, 8 frames per millisecond.
  const platform::audio::PcmFormat format{8000, 1, 16, false};
  ClockedSink sink(format, nullptr, clock);
  const std::vector<std::uint8_t> pcm(2 * 800);
  ASSERT_EQ(sink.Write(pcm.data(), 800), 800u);  // 100 ms
  // Nothing has been heard at time zero, so the room left is the queue's kQueueMs of frames (8 per
  // ms) minus the 800 just written.
  EXPECT_EQ(sink.WritableFrames(), 8u * ClockedSink::kQueueMs - 800u);

  struct Step {
    std::uint64_t advanceMs;
    std::size_t write;  // frames written after the advance
    bool pause;
    std::uint64_t played;
  };
  const Step steps[] = {
      {0, 0, false, 0},
      {50, 0, false, 400},
      {100, 0, false, 800},   // everything heard: the clock stops (underrun)
      {100, 400, false, 800}, // time without data does not count
      {25, 0, false, 1000},
      {0, 0, true, 1000},
      {1000, 0, true, 1000},  // paused
      {0, 0, false, 1000},
      {25, 0, false, 1200},
  };
  for (const Step& step : steps) {
    clock->Advance(step.advanceMs);
    if (step.write) {
      ASSERT_EQ(sink.Write(pcm.data(), step.write), step.write);
    }
    // SetPaused runs at every step, so a row with pause false also resumes a sink paused by an
    // earlier row.
    sink.SetPaused(step.pause);
    // The message carries the clock's time so a failing row can be told apart.
    EXPECT_EQ(sink.PlayedFrames(), step.played) << "after " << clock->NowMs() << " ms";
  }
}

TEST(VirtualSinkClock, ManualSleepWakesWhenTheTestAdvances) {
  VirtualSinkClock clock(VirtualSinkClock::Mode::Manual);
  std::thread advancer([&] {
    std::this_thread::sleep_for(10ms);
    clock.Advance(5);
  });
  const auto start = std::chrono::steady_clock::now();
  // Asks for 20000 ms of clock time. The other thread advances the clock by 5 ms after about 10 ms
  // of real time. The test expects the sleep to return then, with the clock at 5 ms, well within
  // 10 s of real time.
  clock.Sleep(20'000, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_EQ(clock.NowMs(), 5u);
  advancer.join();
}

TEST(VirtualSinkClock, WaveOutPlaysTenSecondsOnAFreeRunningClockInMoments) {
  // Selects the null back end through the environment, so no sound device is needed.
  setenv("MORVANE_AUDIO", "null", 1);
  // Installs a free-running clock for every sink of the process, so 10 s of audio (80000 frames at
  // 8000 Hz) must finish within the 8 s real-time bound below.
  platform::audio::SetSinkClock(std::make_shared<VirtualSinkClock>(VirtualSinkClock::Mode::FreeRunning));
  WAVEFORMATEX f{};
  f.nChannels = 1;
  f.nSamplesPerSec = 8000;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 2;
  f.nAvgBytesPerSec = 16000;
  HWAVEOUT h = nullptr;
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  std::vector<std::int16_t> samples(80'000);  // 10 s
  WAVEHDR header{};
  header.lpData = reinterpret_cast<char*>(samples.data());
  header.dwBufferLength = static_cast<DWORD>(samples.size() * 2);
  ASSERT_EQ(waveOutPrepareHeader(h, &header, sizeof header), MMSYSERR_NOERROR);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(waveOutWrite(h, &header, sizeof header), MMSYSERR_NOERROR);
  // Polls the done flag each millisecond; the 8 s bound makes a stuck output fail instead of
  // hanging.
  while (!(WaveHeaderFlags(&header) & WHDR_DONE) && std::chrono::steady_clock::now() - start < 8s)
    std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(WaveHeaderFlags(&header) & WHDR_DONE);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
  std::uint64_t frames = 0;
  waveOutGetPositionFrames(h, &frames);
  // All 80000 frames count as played once the header is done.
  EXPECT_EQ(frames, 80'000u);
  waveOutUnprepareHeader(h, &header, sizeof header);
  waveOutClose(h);
  // Removes the installed clock again so it does not reach later tests.
  platform::audio::SetSinkClock(nullptr);
}

}  // namespace
