// libcdio's and libdvdread's messages reach the "disc" log, and nothing is written while it
// is off.
#include "platform/disc/disc_library_log.h"

#include <gtest/gtest.h>

#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "disc_test_env.h"
#include "platform/base/tests/log_capture.h"
#include "platform/disc/cd_reader.h"

namespace {

// Allocations made while it lives are not reported as leaks (ASan builds only).
struct LeakCheckOff {
#if defined(__SANITIZE_ADDRESS__)
  LeakCheckOff() { __lsan_disable(); }
  ~LeakCheckOff() { __lsan_enable(); }
#endif
};

// A table of contents naming a file that is not there: libcdio opens it and complains.
std::filesystem::path BrokenTocFile(const disc_test::ScopedDriveSettings& settings) {
  const auto toc = settings.folder() / "broken.toc";
  std::ofstream(toc) << "CD_DA\n\nTRACK AUDIO\nFILE \"missing.bin\" 0\n";
  return toc;
}

TEST(DiscLibraryLog, LibcdioMessagesGoToTheDiscLog) {
  disc_test::ScopedDriveSettings settings;
  const auto toc = BrokenTocFile(settings);
  {
    LogCapture quiet("");
    EXPECT_EQ(platform::disc::OpenCdReader(toc, platform::disc::AudioReadCare::Exact), nullptr);
    EXPECT_EQ(quiet.Text(), "");
  }
  LogCapture capture("disc");
  EXPECT_EQ(platform::disc::OpenCdReader(toc, platform::disc::AudioReadCare::Exact), nullptr);
  const std::string text = capture.Text();
  EXPECT_NE(text.find("morvane[disc] "), std::string::npos) << text;
  EXPECT_NE(text.find("libcdio: "), std::string::npos) << text;
}

TEST(DiscLibraryLog, LibdvdreadMessagesGoToTheDiscLog) {
  LogCapture capture("disc");
  dvd_reader_t* dvd = nullptr;
  {
    // libdvdread keeps its reader when the path is missing; our code never opens one that is.
    [[maybe_unused]] LeakCheckOff libraryKeepsItsReader;
    dvd = DVDOpen2(nullptr, platform::disc::DvdReadLogger(), "/nonexistent/morvane-dvd");
  }
  EXPECT_EQ(dvd, nullptr);
  if (dvd) DVDClose(dvd);
  const std::string text = capture.Text();
  EXPECT_NE(text.find("morvane[disc] error: libdvdread: "), std::string::npos) << text;
  EXPECT_NE(text.find("/nonexistent/morvane-dvd"), std::string::npos) << text;
}

}  // namespace
