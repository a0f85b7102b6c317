// libcdio's and libdvdread's messages reach the "disc" log, and nothing is written while it
// is off.
#include "platform/disc/disc_library_log.h"

#include <gtest/gtest.h>

#include <fstream>

#include "disc_test_env.h"
#include "platform/base/tests/log_capture.h"
#include "platform/disc/cd_access.h"

namespace {

std::filesystem::path BrokenCueSheet(const disc_test::ScopedDriveSettings& settings) {
  const auto cue = settings.folder() / "broken.cue";
  std::ofstream(cue) << "FILE \"missing.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  return cue;
}

TEST(DiscLibraryLog, LibcdioMessagesGoToTheDiscLog) {
  disc_test::ScopedDriveSettings settings;
  const auto cue = BrokenCueSheet(settings);
  {
    LogCapture quiet("");
    EXPECT_EQ(platform::disc::OpenCd(cue), nullptr);
    EXPECT_EQ(quiet.Text(), "");
  }
  LogCapture capture("disc");
  EXPECT_EQ(platform::disc::OpenCd(cue), nullptr);
  const std::string text = capture.Text();
  EXPECT_NE(text.find("morvane[disc] "), std::string::npos) << text;
  EXPECT_NE(text.find("libcdio: "), std::string::npos) << text;
}

TEST(DiscLibraryLog, LibdvdreadMessagesGoToTheDiscLog) {
  LogCapture capture("disc");
  dvd_reader_t* dvd = DVDOpen2(nullptr, platform::disc::DvdReadLogger(), "/nonexistent/morvane-dvd");
  EXPECT_EQ(dvd, nullptr);
  if (dvd) DVDClose(dvd);
  const std::string text = capture.Text();
  EXPECT_NE(text.find("morvane[disc] error: libdvdread: "), std::string::npos) << text;
  EXPECT_NE(text.find("/nonexistent/morvane-dvd"), std::string::npos) << text;
}

}  // namespace
