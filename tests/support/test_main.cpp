// Test entry point: sets the build's test environment (unless the caller already did), then
// runs the tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
const char* const kEnvironment[] = {MORVANE_TEST_ENVIRONMENT};
}  // namespace

int main(int argc, char** argv) {
  for (const char* entry : kEnvironment) {
    const std::string text(entry);
    const std::size_t eq = text.find('=');
    if (eq != std::string::npos) setenv(text.substr(0, eq).c_str(), text.c_str() + eq + 1, 0);
  }
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
