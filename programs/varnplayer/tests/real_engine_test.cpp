// The engine host and the video window over the real engine (null sound output).
#include <QImage>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "programs/varnplayer/ui/PlayerBaseDialog.h"
#include "programs/varnplayer/ui/Resources.h"
#include "temp_folder.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/ui/error_dialog.h"
#include "ui_test_support.h"

namespace {
using varnplayer_test::PumpUntil;

std::filesystem::path Fixture(const std::string& name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::filesystem::path(root ? root : "fixtures") / "varnplayer" / name;
}

std::filesystem::path ScreenshotFolder() {
  const char* programs = std::getenv("MORVANE_PROGRAM_DIR");
  std::filesystem::path folder = std::filesystem::path(programs ? programs : ".") / ".." / "screenshots" / "varnplayer";
  std::filesystem::create_directories(folder);
  return folder;
}

void SaveScreenshot(QWidget* widget, const std::string& name) {
  const QImage image = widget->grab().toImage();
  ASSERT_FALSE(image.isNull());
  ASSERT_TRUE(image.save(QString::fromStdString((ScreenshotFolder() / name).string())));
}

// Notes which item each new medium belongs to.
class RecordingPlayer : public CPlayerBaseDialog {
 public:
  using CPlayerBaseDialog::CPlayerBaseDialog;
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
  int State() const {
    int state = 0;
    dialog->Engine()->GetState(&state);
    return state;
  }
  std::string Resume(const char* key) const {
    return CIniFile((folder / "video.ini").string()).GetString("ASSISTANT_SETUP", key, "<missing>");
  }

  varnplayer_test::TempFolder folder;
  std::unique_ptr<RecordingPlayer> dialog;
};

TEST_F(RealEngine, ThreeClipsPlayInOrderInTheVideoWindow) {
  CVideoWindow& window = dialog->VideoWindow();
  PumpUntil([] { return false; }, 100);
  SaveScreenshot(window.Widget(), "video-window-default.png");

  varnplayer::CEngineHost& host = dialog->Host();
  for (const char* name : {"clip1.mpg", "clip2.mpg", "clip3.mpg"}) host.fileList.Add(Fixture(name).string());
  host.playMode = varnplayer::kPlayModeFileList;
  ASSERT_EQ(dialog->PlayCurrentItem(1, 0), 1);
  EXPECT_EQ(Resume("SourceFile"), Fixture("clip1.mpg").string());

  // The first clip shows in the window at its own size.
  PumpUntil([&] { return State() == kStatePlaying; }, 5000);
  int hasVideo = 0;
  ASSERT_EQ(dialog->Engine()->HasVideo(&hasVideo), 0);
  ASSERT_EQ(hasVideo, 1);
  window.ResizeToVideo(false);
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(window.PictureSize().cx, 352);
  EXPECT_EQ(window.PictureSize().cy, 288);
  SaveScreenshot(window.Widget(), "video-window-playing.png");
  CMenu::SetTrackHook([](QMenu& popup) -> UINT {
    popup.adjustSize();
    SaveScreenshot(&popup, "video-window-context-menu.png");
    return 0;
  });
  window.ShowContextMenu(POINT{0, 0});
  CMenu::SetTrackHook(nullptr);

  window.SetFullScreen(1);
  ASSERT_TRUE(window.IsFullScreen());
  window.ShowOsdText("播放文件列表中的媒体文件");
  PumpUntil([] { return false; }, 300);
  SaveScreenshot(window.Widget(), "video-window-full-screen-osd.png");
  window.LeaveFullScreen();

  PumpUntil([&] { return host.fileListIndex == 0 && State() == kStateNoMedia && dialog->opened.size() >= 3; }, 15000);
  EXPECT_EQ(dialog->opened, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(host.fileListIndex, 0);
  EXPECT_EQ(State(), kStateNoMedia);
  EXPECT_EQ(Resume("PlayMode"), "00000000");  // nothing to resume after the list ended
  EXPECT_EQ(Resume("SourceFile"), "<missing>");
  EXPECT_EQ(Resume("TraceToTxt"), "00000000");
}

TEST_F(RealEngine, ATextFileNamedMpgGivesTheErrorDialog) {
  std::vector<std::string> errors;
  toolkit::SetErrorDialogRunner([&](const toolkit::ErrorDialogRequest& request) {
    errors.push_back(request.message + " | " + request.detail.substr(0, 2));
    return IDOK;
  });
  dialog->OpenSource(Fixture("bad.mpg").string().c_str());
  EXPECT_EQ(errors, (std::vector<std::string>{"请选择要播放的媒体文件！ | 1)"}));
  EXPECT_EQ(dialog->Host().playMode, varnplayer::kPlayModeOpenedFiles);
}

}  // namespace
