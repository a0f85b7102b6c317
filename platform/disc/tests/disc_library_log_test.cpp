// libcdio's and libdvdread's messages reach the "disc" log, and nothing is written while it
// is off.
#include "platform/disc/disc_library_log.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/sanitizer_build.h"
#if defined(MORVANE_ASAN_BUILD)
#include <sanitizer/lsan_interface.h>
#endif

#include "disc_test_env.h"
#include "platform/base/tests/log_capture.h"
#include "platform/disc/cd_reader.h"
#include "platform/disc/disc_medium.h"

namespace {

// Allocations made while it lives are not reported as leaks (ASan builds only).
struct LeakCheckOff {
#if defined(MORVANE_ASAN_BUILD)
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

// Damaged images in a drive (an .iso, a cue sheet's data track): libiso9660's complaints go
// to the log, not to standard error of a program that was asked for no messages. One test
// each: the first opener of a disc in a process installs the log's handler for all.
std::string LogOfADamagedImage(const std::string& kind) {
  disc_test::ScopedDriveSettings settings;
  const auto garbage = settings.folder() / "damaged.bin";
  std::ofstream(garbage, std::ios::binary) << std::string(40000, 'x');
  const auto iso = settings.folder() / "damaged.iso";
  std::filesystem::copy_file(garbage, iso);
  const auto cue = settings.folder() / "damaged.cue";
  std::ofstream(cue) << "FILE \"damaged.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n";
  LogCapture capture("disc");
  auto medium = kind == "iso" ? platform::disc::OpenIsoImageMedium(iso) : platform::disc::OpenCdMedium(cue);
  if (medium) medium->List({});
  return capture.Text();
}

TEST(DiscLibraryLog, IsoImageMessagesGoToTheDiscLog) {
  const std::string text = LogOfADamagedImage("iso");
  EXPECT_NE(text.find(": libcdio: "), std::string::npos) << text;
}

TEST(DiscLibraryLog, CueImageFileSystemMessagesGoToTheDiscLog) {
  const std::string text = LogOfADamagedImage("cue");
  EXPECT_NE(text.find(": libcdio: "), std::string::npos) << text;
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
