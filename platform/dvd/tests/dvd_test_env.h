// Test helpers: the generated DVD (tests/fixtures/gen-dvd.sh) and a reader that drives the
// navigator until something happens.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/dvd/dvd_navigator.h"

namespace dvd_test {

inline std::string DvdFixture(const std::string& name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return (std::filesystem::path(root ? root : "fixtures") / "dvd" / name).string();
}

// Reads until `done` holds for a result (true), or until the disc ends, fails or the block
// budget is spent (false). Endless stills count as an end of reading too.
inline bool ReadUntil(platform::dvd::DvdNavigator& nav,
                      const std::function<bool(const platform::dvd::DvdReadResult&)>& done, int budget = 20000) {
  using Kind = platform::dvd::DvdReadResult::Kind;
  std::uint8_t block[platform::dvd::kDvdBlockSize];
  for (int i = 0; i < budget; ++i) {
    const auto r = nav.Read(block);
    if (done(r)) return true;
    if (r.kind == Kind::End || r.kind == Kind::Error || (r.kind == Kind::Still && r.stillSeconds == 0xff)) return false;
  }
  return false;
}

inline bool ReadUntilKind(platform::dvd::DvdNavigator& nav, platform::dvd::DvdReadResult::Kind kind, int budget = 20000) {
  return ReadUntil(nav, [kind](const platform::dvd::DvdReadResult& r) { return r.kind == kind; }, budget);
}

// Runs `scenario` in a process of its own (the test program started again for this test) that
// ends right after it: a thread left inside a navigation library call that never comes back
// stays there with the library's memory, which the leak check at exit would report (the
// library keeps its pointers where the check cannot see them). The test passes when the
// scenario's checks did; their messages go to the output as usual.
inline void InOwnProcess(const std::function<void()>& scenario) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        scenario();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace dvd_test
