/*
 * Exercises CPcmTap from outside. The tests cover window and step sizing, row counts and contents,
 * delivery timing, Reset, a null callback, a blocking callback, and client pacing through Pace and
 * TakeDue. Rows go to a Collector, which stamps each one with timeGetTime on arrival and copies
 * its barCount*kind bytes under a mutex; tests poll it with WaitFor. Every tap is declared after
 * the objects its callbacks use, so it is destroyed first. Play times lie in the past to get rows
 * at once, or in the future to keep them pending.
 */
#include "engine/audio/pcm_tap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/base/clock.h"

namespace {

using namespace std::chrono_literals;

struct Row {
  DWORD arrivedAt;
  std::vector<std::uint8_t> bars;
};

struct Collector {
  std::mutex m;
  std::vector<Row> rows;
  // Runs on the tap's thread or on a thread calling TakeDue, while the test thread reads the rows,
  // hence the lock.
  static void Callback(std::uint8_t kind, std::uint8_t barCount, std::uint8_t, const std::uint8_t* bars, void* user) {
    auto* self = static_cast<Collector*>(user);
    std::lock_guard lock(self->m);
    self->rows.push_back({timeGetTime(), std::vector<std::uint8_t>(bars, bars + barCount * kind)});
  }
  std::size_t Count() {
    std::lock_guard lock(m);
    return rows.size();
  }
  // Polls every millisecond and returns false once `limit` passes with fewer than n rows.
  bool WaitFor(std::size_t n, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (Count() < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
};

// 16-bit stereo at 44.1 kHz: a tone whose pitch changes every 50 ms, so each row differs.
std::vector<std::uint8_t> Music(double seconds) {
  const std::size_t frames = static_cast<std::size_t>(44100 * seconds);
  std::vector<std::uint8_t> pcm(frames * 4);
  for (std::size_t i = 0; i < frames; ++i) {
    // i / 2205 counts 50 ms intervals at 44.1 kHz, so the pitch steps by 150 Hz from 200 to 1100
    // Hz and repeats every seven intervals.
    const double f = 200.0 + 150.0 * static_cast<double>(i / 2205 % 7);
    const auto s = static_cast<std::int16_t>(9000 * std::sin(2 * std::numbers::pi * f * i / 44100));
    for (int c = 0; c < 2; ++c) {
      // Both channels carry the same sample, low byte first.
      pcm[i * 4 + c * 2] = static_cast<std::uint8_t>(s & 0xFF);
      pcm[i * 4 + c * 2 + 1] = static_cast<std::uint8_t>((s >> 8) & 0xFF);
    }
  }
  return pcm;
}

TEST(CPcmTap, ConfigureSizesWindowAndStep) {
  CPcmTap tap;
  // Expected window: rate*windowMs/1000 samples, cut to a power of two, times bytes and channels,
  // e.g. 882 gives 512*4 = 2048. Expected step: rate*intervalMs/1000 frames times the frame size,
  // e.g. 2205*4 = 8820, or 8 bytes raised to the 128-byte window.
  struct Case {
    int rate, bytes, channels, windowMs, intervalMs;
    std::uint32_t windowBytes, stepBytes;
  } cases[] = {
      {44100, 2, 2, 20, 50, 2048, 8820},          // 882 samples -> 512
      {8000, 2, 1, 1, 50, 256, 800},              // 8 samples -> at least 128
      {8000, 1, 1, 20, 0, 128, 128},              // interval 0 counts as 1; the step never undercuts the window
      {48000, 2, 2, 2000, 3000, 262144, 576000},  // 65536-sample window: wider than 16 bits
  };
  for (const Case& c : cases) {
    ASSERT_EQ(tap.Configure(c.rate, c.bytes, c.channels, c.windowMs, c.intervalMs, 1, 19, 18, &Collector::Callback,
                            nullptr),
              1);
    EXPECT_EQ(tap.WindowBytes(), c.windowBytes) << c.rate << "/" << c.windowMs;
    EXPECT_EQ(tap.StepBytes(), c.stepBytes) << c.rate << "/" << c.intervalMs;
  }
  EXPECT_EQ(tap.Configure(0, 2, 2, 20, 50, 1, 19, 18, &Collector::Callback, nullptr), 0);
  EXPECT_EQ(tap.Configure(44100, 3, 2, 20, 50, 1, 19, 18, &Collector::Callback, nullptr), 0);
}

TEST(CPcmTap, OneRowPerIntervalWhateverTheBufferSizes) {
  const auto pcm = Music(1.0);
  std::vector<std::vector<Row>> results;
  // Chunks as small as 7 bytes split frames across Feed calls, which must not change where windows
  // start or what they hold.
  for (std::size_t chunk : {pcm.size(), std::size_t{18432}, std::size_t{4608}, std::size_t{1000}, std::size_t{7}}) {
    Collector collector;
    {
      CPcmTap tap;
      tap.Configure(44100, 2, 2, 20, 50, 1, 19, 18, &Collector::Callback, &collector);
      // 100 s in the past, so each row is due as soon as it is made.
      const DWORD past = timeGetTime() - 100000;  // due at once
      for (std::size_t o = 0; o < pcm.size(); o += chunk) {
        const std::size_t n = std::min(chunk, pcm.size() - o);
        // Each chunk's play time follows from its frame offset: o/4 frames at 44100 per second, in
        // whole milliseconds.
        tap.Feed(past + static_cast<DWORD>(o / 4 * 1000 / 44100), pcm.data() + o, n);
      }
      // One second gives 20 rows: windows start every 2205 frames, and the 20th, at frame 41895,
      // ends at 42407, within 44100.
      ASSERT_TRUE(collector.WaitFor(20, 2000ms)) << chunk << ": " << collector.Count();
      // The pause lets any extra row arrive before the tap is destroyed, so the exact count below
      // would catch it.
      std::this_thread::sleep_for(20ms);
    }
    // The tap is gone, so no callback runs any more and the rows can be read without the lock.
    EXPECT_EQ(collector.rows.size(), 20u) << "chunk " << chunk;
    results.push_back(collector.rows);
  }
  for (std::size_t r = 1; r < results.size(); ++r) {
    ASSERT_EQ(results[r].size(), results[0].size());
    for (std::size_t i = 0; i < results[0].size(); ++i) EXPECT_EQ(results[r][i].bars, results[0][i].bars) << r << "/" << i;
  }
  // The pitch changes with every interval, so neighbouring rows differ.
  EXPECT_NE(results[0][0].bars, results[0][1].bars);
}

TEST(CPcmTap, RowsArriveWhenTheirSamplesAreHeard) {
  Collector collector;
  CPcmTap tap;
  tap.Configure(44100, 2, 2, 20, 50, 1, 19, 18, &Collector::Callback, &collector);
  const auto pcm = Music(1.0);  // rows at +0, +50, ... +950 ms
  // Play starts 300 ms ahead, so row i is due at start + 50*i.
  const DWORD start = timeGetTime() + 300;
  tap.Feed(start, pcm.data(), pcm.size());
  ASSERT_TRUE(collector.WaitFor(20, 3000ms));
  std::lock_guard lock(collector.m);
  int onTime = 0;
  for (int i = 0; i < 20; ++i) {
    // The unsigned difference is cast to signed, so an early row shows as negative.
    const auto late = static_cast<std::int32_t>(collector.rows[i].arrivedAt - (start + 50 * i));
    EXPECT_GE(late, 0) << "row " << i << " came early";
    EXPECT_LT(late, 100) << "row " << i;
    onTime += late < 20;
  }
  // A loaded machine may delay a wake-up now and then; the rule is within 20 ms.
  EXPECT_GE(onTime, 18);
}

TEST(CPcmTap, ResetDropsRowsNotYetDue) {
  Collector collector;
  CPcmTap tap;
  tap.Configure(44100, 2, 2, 20, 50, 1, 19, 18, &Collector::Callback, &collector);
  const auto pcm = Music(0.5);
  tap.Feed(timeGetTime() + 200, pcm.data(), pcm.size());
  // Half a second gives 10 rows, all due at least 200 ms from now.
  EXPECT_EQ(tap.PendingRows(), 10u);
  tap.Reset();
  EXPECT_EQ(tap.PendingRows(), 0u);
  // The last row was due 650 ms after feeding, so 800 ms is long enough for any row that survived
  // Reset to arrive.
  std::this_thread::sleep_for(800ms);
  EXPECT_EQ(collector.Count(), 0u);
}

TEST(CPcmTap, LongWindowsAreAnalysedAndDelivered) {
  Collector collector;
  CPcmTap tap;
  // 2000 ms at 44100 Hz is 88200 samples, cut to 65536 frames of 4 bytes; 1.6 s holds 70560
  // frames, room for exactly one window.
  tap.Configure(44100, 2, 2, 2000, 2000, 1, 19, 18, &Collector::Callback, &collector);
  EXPECT_EQ(tap.WindowBytes(), 65536u * 4);
  const auto pcm = Music(1.6);
  tap.Feed(timeGetTime() - 10000, pcm.data(), pcm.size());
  ASSERT_TRUE(collector.WaitFor(1, 2000ms));
  std::lock_guard lock(collector.m);
  int total = 0;
  for (std::uint8_t b : collector.rows[0].bars) total += b;
  // A lit bar shows the long window was analysed, not just delivered.
  EXPECT_GT(total, 0);
}

TEST(CPcmTap, NothingHappensWithoutACallback) {
  CPcmTap tap;
  tap.Configure(44100, 2, 2, 20, 50, 1, 19, 18, nullptr, nullptr);
  const auto pcm = Music(0.5);
  tap.Feed(timeGetTime(), pcm.data(), pcm.size());
  // No callback means no rows are queued, though the same feed would otherwise make ten.
  EXPECT_EQ(tap.PendingRows(), 0u);
}

// A callback that waits for another thread which is reconfiguring the tap (a window that
// is told on the GUI thread while that thread changes the request) must not deadlock, and a
// slow callback must not hold up the sound feeding the tap.
TEST(CPcmTap, TheCallbackRunsWithoutTheTapsLock) {
  struct Blocking {
    std::promise<void> entered;
    std::promise<void> release;
    std::promise<void> done;
    std::shared_future<void> released{release.get_future().share()};
    std::atomic<bool> first{true};
    std::atomic<bool> releasedInTime{false};
    // Only the first call blocks: it signals entry, waits up to 2 s for release, and records
    // whether release came in time; later calls return at once.
    static void Callback(std::uint8_t, std::uint8_t, std::uint8_t, const std::uint8_t*, void* user) {
      auto* self = static_cast<Blocking*>(user);
      if (!self->first.exchange(false)) return;
      self->entered.set_value();
      self->releasedInTime = self->released.wait_for(2s) == std::future_status::ready;
      self->done.set_value();
    }
  } blocking;
  std::future<void> entered = blocking.entered.get_future();
  std::future<void> done = blocking.done.get_future();
  CPcmTap tap;
  tap.Configure(44100, 2, 2, 20, 50, 1, 19, 18, &Blocking::Callback, &blocking);
  const auto pcm = Music(0.5);
  tap.Feed(timeGetTime() - 10000, pcm.data(), pcm.size());
  // From here on, the tap's thread is inside the callback.
  ASSERT_EQ(entered.wait_for(2s), std::future_status::ready);

  const auto start = std::chrono::steady_clock::now();
  // Feeding and reconfiguring happen while the callback is still blocked.
  tap.Feed(timeGetTime(), pcm.data(), pcm.size());
  // The call already under way keeps using `blocking`, which is declared before the tap and so
  // outlives it.
  EXPECT_EQ(tap.Configure(44100, 2, 2, 20, 50, 1, 19, 18, nullptr, nullptr), 1);
  const auto blockedFor = std::chrono::steady_clock::now() - start;
  blocking.release.set_value();

  EXPECT_LT(blockedFor, 1s) << "feeding and configuring waited for the callback";
  // The callback's wait can only end in time when Configure did not wait for it.
  ASSERT_EQ(done.wait_for(3s), std::future_status::ready);
  EXPECT_TRUE(blocking.releasedInTime);
}

}  // namespace

namespace {

struct WaitingCounter {
  std::atomic<int> calls{0};
  // Called on the tap's thread each time rows start waiting.
  static void Waiting(void* user) { static_cast<WaitingCounter*>(user)->calls++; }
  bool WaitFor(int n, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (calls.load() < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
};

// A tap of the player's request, paced by a client that counts the notices.
class CPcmTapPaced : public ::testing::Test {
 protected:
  CPcmTapPaced() {
    tap.Configure(44100, 2, 2, 20, 50, 1, 19, 18, &Collector::Callback, &collector);
    tap.Pace(&WaitingCounter::Waiting, &waiting);
  }
  Collector collector;
  WaitingCounter waiting;
  CPcmTap tap;
};

TEST_F(CPcmTapPaced, RowsWaitForTheClientWhoTakesThemAtTheirMomentsOnItsOwnThread) {
  const auto pcm = Music(0.5);  // rows at +0, +50, ... +450 ms
  const DWORD start = timeGetTime() - 10000;  // all heard already: the tap's own thread would deliver at once
  tap.Feed(start, pcm.data(), pcm.size());
  ASSERT_TRUE(waiting.WaitFor(1, 2000ms));
  // This pause gives the tap's thread time to deliver, so a zero count shows it did not.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(collector.Count(), 0u) << "the tap's thread delivered paced rows";
  EXPECT_EQ(waiting.calls.load(), 1);

  // TakeDue compares against the `now` it is given, so these moments count from start even though
  // start is long past.
  EXPECT_EQ(tap.TakeDue(start - 1), 1) << "nothing heard yet: the first row is 1 ms away";
  EXPECT_EQ(collector.Count(), 0u);
  // Rows 0-2 fall due at start, +50 and +100; row 3, at +150, is 30 ms away.
  EXPECT_EQ(tap.TakeDue(start + 120), 30) << "rows 0-2 heard, row 3 in 30 ms";
  ASSERT_EQ(collector.Count(), 3u);
  // By +450 the remaining seven rows are due, so all 10 have arrived and nothing waits.
  EXPECT_EQ(tap.TakeDue(start + 450), -1) << "all heard, none waits";
  EXPECT_EQ(collector.Count(), 10u);

  // Rows that start waiting again (after the client took them all, or after a reset) are told.
  tap.Feed(start + 500, pcm.data(), pcm.size());
  // TakeDue emptied the queue, so the new rows bring a second notice.
  ASSERT_TRUE(waiting.WaitFor(2, 2000ms));
  // Reset empties the queue, so rows fed after it are noticed again.
  tap.Reset();
  tap.Feed(start + 1000, pcm.data(), pcm.size());
  ASSERT_TRUE(waiting.WaitFor(3, 2000ms));
  // The pause would reveal a further notice while those rows keep waiting.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(waiting.calls.load(), 3) << "told once while rows kept waiting";
}

TEST_F(CPcmTapPaced, AClientThatStopsTakingHoldsOnlyTheNewestRows) {
  // 5 s gives 100 rows: the window at frame 99*2205 = 218295 ends at 218807, within 220500.
  const auto pcm = Music(5.0);  // 100 rows
  // A minute ahead, so nothing is due and every row waits.
  const DWORD start = timeGetTime() + 60000;
  tap.Feed(start, pcm.data(), pcm.size());
  EXPECT_EQ(tap.PendingRows(), CPcmTap::kMaxPacedRows);
  // Rows 0-35 were dropped, so the oldest left is row 36, due 36*50 = 1800 ms after start.
  EXPECT_EQ(tap.TakeDue(start), static_cast<std::int32_t>(50 * (100 - CPcmTap::kMaxPacedRows))) << "the oldest went";
}

TEST_F(CPcmTapPaced, UnpacedTheTapsThreadDeliversAgain) {
  const auto pcm = Music(0.5);
  tap.Feed(timeGetTime() - 10000, pcm.data(), pcm.size());
  ASSERT_TRUE(waiting.WaitFor(1, 2000ms));
  // The rows already waiting are then delivered by the tap's own thread.
  tap.Pace(nullptr, nullptr);
  EXPECT_TRUE(collector.WaitFor(10, 3000ms));
}

}  // namespace
