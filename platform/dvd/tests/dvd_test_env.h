// Test helpers: the generated DVD (tests/fixtures/gen-dvd.sh) and a reader that drives the
// navigator until something happens.
#pragma once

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

}  // namespace dvd_test
