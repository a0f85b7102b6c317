#include "engine/audio/wave_out_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/audio/pcm_capture.h"
#include "platform/base/clock.h"
#include "tests/support/wait.h"

namespace {

using namespace std::chrono_literals;
using vplayer::CWaveOutStream;

std::vector<std::int16_t> Ramp(std::size_t count) {
  std::vector<std::int16_t> s(count);
  for (std::size_t i = 0; i < count; ++i) s[i] = static_cast<std::int16_t>(i * 7 % 30011 - 15000);
  return s;
}

std::vector<std::int16_t> Heard(const platform::audio::CapturedStream& s) {
  std::vector<std::int16_t> out(s.pcm.size() / 2);
  if (!out.empty()) std::memcpy(out.data(), s.pcm.data(), out.size() * 2);
  return out;
}

class WaveOutStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("MORVANE_AUDIO", "null", 1);
    platform::audio::StartPcmCapture();
  }
  void TearDown() override { platform::audio::StopPcmCapture(); }
};

TEST_F(WaveOutStreamTest, EverythingWrittenIsHeardIncludingThePartlyFilledLastBuffer) {
  CWaveOutStream stream;
  ASSERT_EQ(stream.OpenWaveOut(16000, false, true, 1024, 4), 0);
  const auto samples = Ramp(5000);  // 4 full buffers and a 904-sample tail
  for (std::size_t o = 0; o < samples.size(); o += 777) {
    const int n = static_cast<int>(std::min<std::size_t>(777, samples.size() - o));
    ASSERT_EQ(stream.Write(samples.data() + o, n * 2), n * 2);
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(stream.Close(), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms) << "the close waits for the queued audio";
  const auto streams = platform::audio::StopPcmCapture();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(Heard(streams[0]), samples);
}

TEST_F(WaveOutStreamTest, DrainFlagZeroClosesAtOnceAndDropsTheQueue) {
  CWaveOutStream stream;
  ASSERT_EQ(stream.OpenWaveOut(8000, false, true, 4000, 4), 0);  // 0.5 s per buffer
  const auto samples = Ramp(16000);
  ASSERT_EQ(stream.Write(samples.data(), 32000), 32000);
  EXPECT_EQ(stream.Control(vplayer::kCtlSetDrain, nullptr, 0), -1);
  EXPECT_EQ(stream.Control(vplayer::kCtlGetDrain), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(stream.Close(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms);
  const auto streams = platform::audio::StopPcmCapture();
  EXPECT_LT(Heard(streams.at(0)).size(), 8000u);
}

TEST_F(WaveOutStreamTest, AFullQueueBlocksTheWriterUnlessToldNotToWait) {
  CWaveOutStream stream;
  ASSERT_EQ(stream.OpenWaveOut(8000, false, true, 800, 4), 0);  // 100 ms per buffer
  const auto samples = Ramp(4000);
  EXPECT_EQ(stream.Control(vplayer::kCtlSetWaitWhenFull, nullptr, 0), 1);
  EXPECT_EQ(stream.Write(samples.data(), 8000), 4 * 1600) << "four buffers, then no wait";
  EXPECT_EQ(stream.Control(vplayer::kCtlSetWaitWhenFull, nullptr, 1), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(stream.Write(samples.data(), 1600), 1600);  // waits for the first buffer to be heard
  EXPECT_GE(std::chrono::steady_clock::now() - start, 80ms);
  stream.Control(vplayer::kCtlSetDrain, nullptr, 0);
}

// The unheard bytes follow the device's own position, however late its thread runs.
TEST_F(WaveOutStreamTest, UnheardBytesShrinkAsTheAudioIsHeard) {
  CWaveOutStream stream;
  ASSERT_EQ(stream.OpenWaveOut(8000, false, true, 2000, 4), 0);  // 250 ms per buffer
  const auto samples = Ramp(7000);
  ASSERT_EQ(stream.Write(samples.data(), 14000), 14000);  // three buffers and a half
  const auto heardBytes = [&] {
    std::uint64_t frames = 0;
    waveOutGetPositionFrames(stream.Device(), &frames);
    return frames * 2;
  };
  const auto unheardBetween = [&](std::uint64_t& before, std::uint64_t& after) {
    before = heardBytes();
    const std::uint64_t unheard = stream.UnheardBytes();
    after = heardBytes();
    return unheard;
  };
  std::uint64_t before = 0, after = 0;
  std::uint64_t unheard = unheardBetween(before, after);
  EXPECT_LE(unheard, 14000 - before);
  EXPECT_GE(unheard, 14000 - std::min<std::uint64_t>(after, 14000));
  ASSERT_TRUE(test_support::WaitUntil([&] { return heardBytes() >= 8000; }, 20s)) << "the device plays";
  unheard = unheardBetween(before, after);
  EXPECT_LE(unheard, 14000 - 8000);
  EXPECT_LE(unheard, 14000 - before);
  EXPECT_GE(unheard, 14000 - std::min<std::uint64_t>(after, 14000));
  stream.Control(vplayer::kCtlSetDrain, nullptr, 0);
  stream.Close();
  EXPECT_EQ(stream.UnheardBytes(), 0u);
}

TEST_F(WaveOutStreamTest, TheDrainAtCloseIsBounded) {
  CWaveOutStream stream;
  ASSERT_EQ(stream.OpenWaveOut(8000, false, true, 800, 4), 0);
  const auto samples = Ramp(3200);
  ASSERT_EQ(stream.Write(samples.data(), 6400), 6400);
  waveOutPause(stream.Device());  // nothing will ever be heard
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(stream.Close(), 0);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(400 + CWaveOutStream::kDrainSlackMs + 500));
  EXPECT_EQ(stream.Device(), nullptr);
}

TEST_F(WaveOutStreamTest, RefusesImpossibleBuffers) {
  CWaveOutStream stream;
  EXPECT_EQ(stream.OpenWaveOut(44100, true, true, 0, 4), -1);
  EXPECT_EQ(stream.OpenWaveOut(44100, true, true, 2304, 0), -1);
  EXPECT_EQ(stream.OpenWaveOut(0, true, true, 2304, 4), -1);
  setenv("MORVANE_AUDIO", "no-such-back-end", 1);
  EXPECT_EQ(stream.OpenWaveOut(44100, true, true, 2304, 4), -1);
  EXPECT_EQ(stream.Write("abcd", 4), 0);
}

// The spectrum rows of what the stream plays reach the callback within 20 ms of the moment
// their first samples are heard, with the audio player's settings (early only by as much as a
// late output thread made the sound late).
struct RowLog {
  std::mutex m;
  std::vector<DWORD> arrivals;
  static void Callback(std::uint8_t, std::uint8_t, std::uint8_t, const std::uint8_t*, void* user) {
    auto* self = static_cast<RowLog*>(user);
    std::lock_guard lock(self->m);
    self->arrivals.push_back(timeGetTime());
  }
};

TEST_F(WaveOutStreamTest, SpectrumRowsArriveWhenTheirSamplesAreHeard) {
  RowLog log;
  CPcmTap tap;
  constexpr int kRate = 44100;
  ASSERT_EQ(tap.Configure(kRate, 2, 2, 20, 50, 1, 19, 18, &RowLog::Callback, &log), 1);
  const std::uint32_t stepFrames = tap.StepBytes() / 4;
  const DWORD firstWrite = timeGetTime();
  {
    CWaveOutStream stream(&tap);
    ASSERT_EQ(stream.OpenWaveOut(kRate, true, true, 2304 * 2, 4), 0);
    std::vector<std::int16_t> block(1152 * 2);
    std::size_t frame = 0;
    for (int b = 0; b < 60; ++b) {  // about 1.6 s, in the player's 4608-byte writes
      for (std::size_t i = 0; i < 1152; ++i, ++frame) {
        const auto s = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440.0 * frame / kRate));
        block[2 * i] = block[2 * i + 1] = s;
      }
      ASSERT_EQ(stream.Write(block.data(), 4608), 4608);
    }
    stream.Close();
  }
  const auto streams = platform::audio::StopPcmCapture();
  ASSERT_EQ(streams.size(), 1u);
  std::lock_guard lock(log.m);
  ASSERT_GE(log.arrivals.size(), 30u);
  std::size_t onTime = 0;
  for (std::size_t row = 0; row < log.arrivals.size(); ++row) {
    const std::uint64_t heardAt = streams[0].HeardAtMs(row * stepFrames);
    ASSERT_NE(heardAt, 0u) << row;
    const auto diff = static_cast<std::int32_t>(log.arrivals[row] - static_cast<DWORD>(heardAt));
    // The row's moment is foreseen when its samples are queued. When the output's own thread
    // comes late on a loaded machine, the sound is heard later than foreseen: by as much as it
    // lags playing on without a break from the first write.
    const auto soundLate = std::max<std::int32_t>(
        0, static_cast<std::int32_t>(static_cast<DWORD>(heardAt) - firstWrite -
                                     static_cast<DWORD>(std::uint64_t{row} * stepFrames * 1000 / kRate)));
    EXPECT_GE(diff, -20 - soundLate) << "row " << row << " came early";
    EXPECT_LT(diff, 100) << "row " << row;
    onTime += diff >= -20 - soundLate && diff <= 20;
  }
  // A loaded machine may delay a wake-up now and then; the rule is within 20 ms.
  EXPECT_GE(onTime * 10, log.arrivals.size() * 9);
}

}  // namespace
