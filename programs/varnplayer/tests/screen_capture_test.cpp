/*
 * Drives CaptureFrame against a fake engine whose frames come from FakeVMFrame and write into one
 * shared log, so each test can count released frames, clipboard copies and forced save or
 * clipboard failures. Site stands in for the user: it records each error text and detail in
 * matching vectors and answers the save dialog with a preset path. The fixture installs the frame
 * factory under the engine's lock in SetUp, and TearDown clears the wallpaper setter before
 * releasing the engine. Capture passes initFolder_ by reference, so a capture can change the
 * folder that the next ask offers.
 */
#include "programs/varnplayer/core/screen_capture.h"

#include <gtest/gtest.h>

#include <memory>

#include "temp_folder.h"
#include "tests/support/fake_vm_frame.h"
#include "tests/support/fake_vm_player.h"

namespace {
using namespace varnplayer;
using varnplayer_test::TempFolder;

// Records what CaptureFrame reports and what it asks, so the tests need no real dialogs.
class Site : public ICaptureSite {
 public:
  void ShowCaptureError(const std::string& text, const std::string& detail) override {
    errors.push_back(text);
    details.push_back(detail);
  }
  std::optional<std::string> AskSavePath(const std::string& folder) override {
    askedIn = folder;
    return answer;
  }
  std::vector<std::string> errors, details;
  std::optional<std::string> answer;
  // The placeholder tells "never asked" apart from being asked with an empty folder.
  std::string askedIn = "<not asked>";
};

class ScreenCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = FakeVMPlayer::Create();
    auto lock = engine_->Lock();
    // Each grab makes a new fake frame that writes to log_, so log_->released counts one release
    // per frame grabbed.
    engine_->values().frames = [this](int) { return FakeVMFrame::Create(log_); };
  }
  void TearDown() override {
    // The setter is process-wide, so it is cleared here or a test's lambda, which refers to that
    // test's locals, would outlive it.
    platform::SetWallpaperSetter(nullptr);
    engine_->Release();
  }
  void SetState(int state) {
    auto lock = engine_->Lock();
    engine_->values().state = state;
  }
  std::optional<std::string> Capture(CaptureRequest request) { return CaptureFrame(*engine_, request, initFolder_, site_); }

  TempFolder folder_;
  std::shared_ptr<FakeVMFrame::Log> log_ = std::make_shared<FakeVMFrame::Log>();
  FakeVMPlayer* engine_ = nullptr;
  Site site_;
  std::string initFolder_;
};

TEST_F(ScreenCapture, NumberedFilesCreateTheFolderAndCountUp) {
  CaptureRequest request;
  request.mode = kCaptureNumbered;
  request.savePath = DefaultCapturePath((folder_ / "Pictures" / "new").string());
  EXPECT_EQ(Capture(request), (folder_ / "Pictures/new/VPV_000.bmp").string());
  EXPECT_EQ(Capture(request), (folder_ / "Pictures/new/VPV_001.bmp").string());
  // The fake frame saved as a bitmap is 54 + 16 * 48 = 822 bytes.
  EXPECT_EQ(std::filesystem::file_size(folder_ / "Pictures/new/VPV_001.bmp"), 54u + 16 * 48);
  EXPECT_EQ(log_->released, 2);
  EXPECT_TRUE(site_.errors.empty());

  // With saving forced to fail, no path comes back and the site gets exactly one error plus its
  // detail.
  log_->failSave = true;
  EXPECT_EQ(Capture(request), std::nullopt);
  EXPECT_EQ(site_.errors, std::vector<std::string>{kSaveFailed});
  EXPECT_EQ(site_.details.back(), kSaveFailedDetail);
}

TEST_F(ScreenCapture, NothingToGrabOrAnUnknownModeDoesNothing) {
  CaptureRequest request;
  // 7 matches no capture mode, yet the grabbed frame must still be released.
  request.mode = 7;
  EXPECT_EQ(Capture(request), std::nullopt);
  EXPECT_EQ(log_->released, 1);  // the grabbed frame is released
  {
    auto lock = engine_->Lock();
    // A null frame means there is nothing to grab: no copy and no error.
    engine_->values().frames = [](int) -> IVMFrame* { return nullptr; };
  }
  request.mode = kCaptureClipboard;
  EXPECT_EQ(Capture(request), std::nullopt);
  EXPECT_EQ(log_->clipboardCopies, 0);
  EXPECT_TRUE(site_.errors.empty());
}

TEST_F(ScreenCapture, ClipboardFailureIsReportedWithoutDetail) {
  // A default request copies to the clipboard, as the count of 1 shows.
  CaptureRequest request;
  Capture(request);
  EXPECT_EQ(log_->clipboardCopies, 1);
  log_->failClipboard = true;
  Capture(request);
  EXPECT_EQ(site_.errors, std::vector<std::string>{kClipboardFailed});
  // The clipboard error carries an empty detail, unlike the save and wallpaper errors.
  EXPECT_EQ(site_.details, std::vector<std::string>{""});
}

TEST_F(ScreenCapture, AskingPausesAPlayingPictureAndResumesItEitherWay) {
  CaptureRequest request;
  request.mode = kCaptureAsk;
  initFolder_ = folder_.path().string();
  // A playing picture is paused before the dialog and played again even when the dialog is
  // cancelled.
  SetState(kStatePlaying);
  site_.answer = std::nullopt;  // cancelled
  EXPECT_EQ(Capture(request), std::nullopt);
  EXPECT_EQ(site_.askedIn, folder_.path().string());
  EXPECT_EQ(engine_->CountOf("Pause"), 1);
  EXPECT_EQ(engine_->CountOf("Play"), 1);

  const std::string chosen = (folder_ / "shots" / "pic.bmp").string();
  std::filesystem::create_directories(folder_ / "shots");
  site_.answer = chosen;
  SetState(kStatePaused);
  EXPECT_EQ(Capture(request), chosen);
  EXPECT_EQ(engine_->CountOf("Pause"), 1);  // paused stays paused
  EXPECT_EQ(engine_->CountOf("Play"), 1);
  // A chosen file moves initFolder_ to that file's folder for the next ask.
  EXPECT_EQ(initFolder_, (folder_ / "shots").string());

  initFolder_ = (folder_ / "gone").string();
  Capture(request);
  EXPECT_EQ(site_.askedIn, "");  // a missing folder is not offered
}

TEST_F(ScreenCapture, WallpaperGoesThroughTheDesktopSetterWithTheStyle) {
  std::vector<std::pair<std::string, platform::WallpaperStyle>> calls;
  bool works = true;
  platform::SetWallpaperSetter([&](const std::filesystem::path& image, platform::WallpaperStyle style) {
    calls.emplace_back(image.string(), style);
    return works;
  });
  CaptureRequest request;
  request.mode = kCaptureWallpaper;
  request.wallpaperStyle = platform::WallpaperStyle::Tile;
  // The folders in this path do not exist yet; the capture has to create them before the file
  // exists.
  request.wallpaperFile = (folder_ / "data" / "morvanelumora" / "varnplay.bmp").string();
  EXPECT_EQ(Capture(request), request.wallpaperFile);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, request.wallpaperFile);
  EXPECT_EQ(calls[0].second, platform::WallpaperStyle::Tile);
  EXPECT_TRUE(std::filesystem::exists(request.wallpaperFile));

  works = false;
  EXPECT_EQ(Capture(request), std::nullopt);
  EXPECT_EQ(site_.errors, std::vector<std::string>{kWallpaperFailed});
  EXPECT_EQ(site_.details, std::vector<std::string>{kWallpaperFailedDetail});

  // A picture that cannot be written is reported, and the setter still runs.
  works = true;
  log_->failSave = true;
  Capture(request);
  // Three setter calls in all: the failed save is reported, yet the setter still runs.
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(site_.errors.size(), 2u);
}

TEST(ScreenCapturePaths, WallpaperLivesInTheUserDataFolder) {
  // ScopedEnv sets XDG_DATA_HOME only for this test, and WallpaperFilePath builds its path under
  // it.
  test_support::ScopedEnv data("XDG_DATA_HOME", "/tmp/xdg-data");
  EXPECT_EQ(WallpaperFilePath(), "/tmp/xdg-data/morvanelumora/varnplay.bmp");
  EXPECT_EQ(DefaultCapturePath("/home/ann/Pictures"), "/home/ann/Pictures/VPV_.bmp");
}

}  // namespace
