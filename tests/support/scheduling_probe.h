// How long a thread of the test process waited for the processor: a thread that sleeps 10 ms at
// a time records its worst oversleep. A test of timing adds it to its bound, so a busy machine
// does not fail it while an idle one keeps the bound tight.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace test_support {
class SchedulingProbe {
 public:
  SchedulingProbe()
      : thread_([this](std::stop_token stop) {
          constexpr auto kNap = std::chrono::milliseconds(10);
          while (!stop.stop_requested()) {
            const auto before = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(kNap);
            const auto over = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - before - kNap)
                                  .count();
            std::int64_t seen = worstMs_.load();
            while (over > seen && !worstMs_.compare_exchange_weak(seen, over)) {
            }
          }
        }) {}

  // The worst wait seen so far, in milliseconds.
  std::int64_t WorstLatenessMs() const { return worstMs_.load(); }

 private:
  std::atomic<std::int64_t> worstMs_{0};
  std::jthread thread_;
};
}  // namespace test_support
