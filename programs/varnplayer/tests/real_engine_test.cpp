// The engine host and the video window over the real engine (null sound output).
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "programs/varnplayer/core/screen_capture.h"
#include "programs/varnplayer/ui/player_base_dialog.h"
#include "temp_folder.h"
#include "tests/support/local_http_server.h"
#include "toolkit/core/ini_file.h"
#include "toolkit/ui/error_dialog.h"
#include "ui_test_support.h"

namespace {
using varnplayer_test::PumpUntil;

// Fixture clips live in the varnplayer subfolder of MORVANE_FIXTURES, or of a relative fixtures
// folder when that variable is unset.
std::filesystem::path Fixture(const std::string& name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::filesystem::path(root ? root : "fixtures") / "varnplayer" / name;
}

// Screenshots go to screenshots/varnplayer under the parent of the program folder and are created
// on demand; without MORVANE_PROGRAM_DIR the current folder is used.
std::filesystem::path ScreenshotFolder() {
  const char* programs = std::getenv("MORVANE_PROGRAM_DIR");
  std::filesystem::path folder = std::filesystem::path(programs ? programs : ".") / ".." / "screenshots" / "varnplayer";
  std::filesystem::create_directories(folder);
  return folder;
}

// A failed ASSERT ends only this helper; the calling test goes on but is marked failed.
void SaveScreenshot(QWidget* widget, const std::string& name) {
  const QImage image = widget->grab().toImage();
  ASSERT_FALSE(image.isNull());
  ASSERT_TRUE(image.save(QString::fromStdString((ScreenshotFolder() / name).string())));
}

// Notes which item each new medium belongs to.
class RecordingPlayer : public CPlayerBaseDialog {
 public:
  using CPlayerBaseDialog::CPlayerBaseDialog;
  // Records Host().fileListIndex when a medium is loaded and skips a repeat of the last recorded
  // index, so the same item played twice in a row would be noted once.
  void OnMediaChanged() override {
    int state = 0;
    Engine()->GetState(&state);
    // A medium may report more than one change (streams found, then the picture's size).
    if (state != kStateNoMedia && (opened.empty() || opened.back() != Host().fileListIndex))
      opened.push_back(Host().fileListIndex);
  }
  std::vector<int> opened;
};

DialogTemplate MainTemplate() { return DialogTemplate{102, "MorvaneLumora III", 200, 120, {}, DS_NOCAPTION}; }

class RealEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    dialog = std::make_unique<RecordingPlayer>(MainTemplate(), nullptr,
                                               varnplayer::CVideoSettings(folder / "video.ini", folder.path()));
    ASSERT_TRUE(dialog->Create(nullptr));
    dialog->ShowWindow(SW_SHOWNORMAL);
  }
  void TearDown() override {
    dialog->DestroyWindow();
    toolkit::SetErrorDialogRunner(nullptr);
  }
  // The engine state as GetState reports it, or 0 if the call leaves it unset.
  int State() const {
    int state = 0;
    dialog->Engine()->GetState(&state);
    return state;
  }
  // Reads a key from the ASSISTANT_SETUP section of video.ini afresh on each call, giving
  // <missing> when the key is absent.
  std::string Resume(const char* key) const {
    return CIniFile((folder / "video.ini").string()).GetString("ASSISTANT_SETUP", key, "<missing>");
  }

  varnplayer_test::TempFolder folder;
  std::unique_ptr<RecordingPlayer> dialog;
};

TEST_F(RealEngine, ThreeClipsPlayInOrderInTheVideoWindow) {
  CVideoWindow& window = dialog->VideoWindow();
  // A condition that is never true just pumps for the full 100 ms so the window can paint before
  // the screenshot.
  PumpUntil([] { return false; }, 100);
  SaveScreenshot(window.Widget(), "video-window-default.png");

  varnplayer::CEngineHost& host = dialog->Host();
  for (const char* name : {"clip1.mpg", "clip2.mpg", "clip3.mpg"}) host.fileList.Add(Fixture(name).string());
  host.playMode = varnplayer::kPlayModeFileList;
  // PlayCurrentItem returns 1 once the first item has opened, and by then the source file is
  // already saved for resuming.
  ASSERT_EQ(dialog->PlayCurrentItem(1, 0), 1);
  EXPECT_EQ(Resume("SourceFile"), Fixture("clip1.mpg").string());

  // The first clip shows in the window at its own size.
  PumpUntil([&] { return State() == kStatePlaying; }, 5000);
  int hasVideo = 0;
  // HasVideo returns 0 on success and sets hasVideo to 1 for a clip with a picture.
  ASSERT_EQ(dialog->Engine()->HasVideo(&hasVideo), 0);
  ASSERT_EQ(hasVideo, 1);
  // After ResizeToVideo the picture takes the clip's own 352×288 size.
  window.ResizeToVideo(false);
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(window.PictureSize().cx, 352);
  EXPECT_EQ(window.PictureSize().cy, 288);
  SaveScreenshot(window.Widget(), "video-window-playing.png");
  // The hook captures the context menu as it pops up and returns 0, so no command runs.
  CMenu::SetTrackHook([](QMenu& popup) -> UINT {
    popup.adjustSize();
    SaveScreenshot(&popup, "video-window-context-menu.png");
    return 0;
  });
  window.ShowContextMenu(POINT{0, 0});
  CMenu::SetTrackHook(nullptr);

  // Full screen with an OSD text is captured for a screenshot, then left again before the list
  // plays on.
  window.SetFullScreen(1);
  ASSERT_TRUE(window.IsFullScreen());
  window.ShowOsdText("播放文件列表中的媒体文件");
  PumpUntil([] { return false; }, 300);
  SaveScreenshot(window.Widget(), "video-window-full-screen-osd.png");
  window.LeaveFullScreen();

  // The wait ends when the index is back at 0 with no medium loaded and three items noted, or
  // after 15 s.
  PumpUntil([&] { return host.fileListIndex == 0 && State() == kStateNoMedia && dialog->opened.size() >= 3; }, 15000);
  // Each item is noted once, in list order.
  EXPECT_EQ(dialog->opened, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(host.fileListIndex, 0);
  EXPECT_EQ(State(), kStateNoMedia);
  EXPECT_EQ(Resume("PlayMode"), "00000000");  // nothing to resume after the list ended
  // The source file key is removed, not left empty.
  EXPECT_EQ(Resume("SourceFile"), "<missing>");
  EXPECT_EQ(Resume("TraceToTxt"), "00000000");
}

TEST_F(RealEngine, ATextFileNamedMpgGivesTheErrorDialog) {
  std::vector<std::string> errors;
  toolkit::SetErrorDialogRunner([&](const toolkit::ErrorDialogRequest& request) {
    // Only the first two characters of the detail are kept, enough to check how the detail begins.
    errors.push_back(request.message + " | " + request.detail.substr(0, 2));
    return IDOK;
  });
  dialog->OpenSource(Fixture("bad.mpg").string().c_str());
  EXPECT_EQ(errors, (std::vector<std::string>{"请选择要播放的媒体文件！ | 1)"}));
  // Opening a single file switches the play mode to opened files even though the open failed.
  EXPECT_EQ(dialog->Host().playMode, varnplayer::kPlayModeOpenedFiles);
}

// A list item at an address that never answers: the window goes on answering while it opens
// (a timer runs all along), then the open error comes as for any file that does not open.
TEST_F(RealEngine, AnAddressThatNeverAnswersKeepsTheWindowAnswering) {
  // The silent port never answers, so the open can only end in an error.
  test_support::LocalHttpServer server(folder.path());
  ASSERT_TRUE(server.Ready());
  std::vector<std::string> errors;
  toolkit::SetErrorDialogRunner([&](const toolkit::ErrorDialogRequest& request) {
    errors.push_back(request.message);
    return IDOK;
  });
  int ticks = 0;
  QTimer timer;
  // The timer counts 100 ms ticks while PlayCurrentItem blocks, and ticks advance only if events
  // are still handled during the open.
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(100);
  varnplayer::CEngineHost& host = dialog->Host();
  host.fileList.Add(test_support::LocalHttpServer::Url("http", server.SilentPort(), "/a.mpg"));
  host.playMode = varnplayer::kPlayModeFileList;
  const auto start = std::chrono::steady_clock::now();
  // PlayCurrentItem returns 0 when the item fails to open.
  EXPECT_EQ(dialog->PlayCurrentItem(1, 0), 0);
  const auto took = std::chrono::steady_clock::now() - start;
  // More than 10 ticks means the open took over a second with the event loop still turning.
  EXPECT_GT(ticks, 10);
  // The tick count must reach half of what the elapsed time allows: an open of 4 s spans 40
  // intervals of 100 ms and needs at least 20 ticks.
  EXPECT_GE(ticks, took / std::chrono::milliseconds(100) / 2) << "the timer stood still during the open";
  EXPECT_EQ(errors, (std::vector<std::string>{"请选择要播放的媒体文件！"}));
  EXPECT_NE(State(), kStatePlaying);
}

// A clip from a local HTTP server plays from the list.
TEST_F(RealEngine, AClipAtAnAddressPlays) {
  // This server serves the fixture folder itself, so /clip1.mpg is the local fixture clip.
  test_support::LocalHttpServer server(Fixture(""));
  ASSERT_TRUE(server.Ready());
  varnplayer::CEngineHost& host = dialog->Host();
  host.fileList.Add(test_support::LocalHttpServer::Url("http", server.HttpPort(), "/clip1.mpg"));
  host.playMode = varnplayer::kPlayModeFileList;
  ASSERT_EQ(dialog->PlayCurrentItem(1, 0), 1);
  PumpUntil([&] { return State() == kStatePlaying; }, 5000);
  EXPECT_EQ(State(), kStatePlaying);
  // The request log shows the clip was fetched over HTTP.
  EXPECT_NE(server.RequestLog().find("/clip1.mpg"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(RealEngine, PreviewOfAnEightSecondClipShowsFourDifferentPictures) {
  CVideoWindow& window = dialog->VideoWindow();
  // Open and Play go straight to the engine, bypassing the list; Open returns 0 on success.
  ASSERT_EQ(dialog->Engine()->Open(("file:" + Fixture("preview.mpg").string()).c_str()), 0);
  dialog->Engine()->Play(0);
  PumpUntil([&] { return State() == kStatePlaying; }, 5000);
  window.ResizeToVideo(false);
  // Four preview pictures are asked for before command 3076 opens the preview.
  window.SetPreviewPictureCount(4);
  window.SendMessage(WM_COMMAND, 3076, 0);
  CMultiPictureDialog* preview = window.MultiPicture();
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(window.IsMultiPictureVisible());
  // Grabbing the pictures can take long, so the test waits up to 30 s for it to finish.
  PumpUntil([&] { return !preview->IsGrabbing(); }, 30000);
  ASSERT_FALSE(preview->IsGrabbing());
  PumpUntil([] { return false; }, 200);
  SaveScreenshot(window.Widget(), "multi-picture-preview.png");
  // The cells are the list's icons; every two differ.
  std::vector<QImage> cells;
  for (int i = 0; i < 4; ++i) {
    RECT cell{};
    ASSERT_TRUE(preview->List().GetItemRect(i, &cell));
    cells.push_back(preview->List().Widget()->grab(platform::ui::ToQRect(cell)).toImage());
  }
  // Four cells give six pairs, and each pair is compared as whole QImages.
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(cells[a], cells[b]) << a << " and " << b;
  // Command 1554 closes the preview.
  window.SendMessage(WM_COMMAND, 1554, 0);
  EXPECT_FALSE(window.IsMultiPictureVisible());
}

// Failures of a capture: none expected.
class SilentCaptureSite : public varnplayer::ICaptureSite {
 public:
  // Collects capture errors so the test can expect none, and AskSavePath answers with no path.
  void ShowCaptureError(const std::string& text, const std::string&) override { errors.push_back(text); }
  std::optional<std::string> AskSavePath(const std::string&) override { return std::nullopt; }
  std::vector<std::string> errors;
};

TEST_F(RealEngine, ClipboardCaptureHoldsThePlayingPicture) {
  ASSERT_EQ(dialog->Engine()->Open(("file:" + Fixture("preview.mpg").string()).c_str()), 0);
  dialog->Engine()->Play(0);
  PumpUntil([&] { return State() == kStatePlaying; }, 5000);
  ASSERT_EQ(State(), kStatePlaying);
  PumpUntil([] { return false; }, 300);  // pictures are being shown
  // Clearing first keeps an image already on the clipboard from counting as the capture.
  QGuiApplication::clipboard()->clear();
  SilentCaptureSite site;
  std::string initFolder;
  varnplayer::CaptureRequest request;
  request.mode = varnplayer::kCaptureClipboard;
  // The capture goes through the dialog's engine directly, with any error sent to the silent site.
  varnplayer::CaptureFrame(*dialog->Engine(), request, initFolder, site);
  EXPECT_TRUE(site.errors.empty());
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull()) << "nothing on the clipboard";
  EXPECT_EQ(copied.size(), QSize(352, 288));
  // The test picture's colour bars, not a blank or black frame.
  std::set<QRgb> colours;
  // Sampling every 8th pixel in each direction gives 44 × 36 = 1584 samples of the 352×288
  // picture, and at least 8 of them must differ in colour.
  for (int y = 0; y < copied.height(); y += 8)
    for (int x = 0; x < copied.width(); x += 8) colours.insert(copied.pixel(x, y));
  EXPECT_GE(colours.size(), 8u);
  // The capture is kept as a screenshot too; whether the save works is not checked.
  copied.save(QString::fromStdString((ScreenshotFolder() / "clipboard-capture.png").string()));
}

}  // namespace
