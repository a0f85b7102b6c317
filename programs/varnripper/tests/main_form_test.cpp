// The main form offscreen on virtual drives with generated images.
#include <fstream>

#include <QTest>

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/program_resources.h"
#include "platform/ui/resources.h"
#include "programs/varnripper/app/resource_ids.h"
#include "programs/varnripper/app/resources.h"
#include "programs/varnripper/ui/MainForm.h"
#include "tests/support/event_pump.h"
#include "tests/support/message_box_answers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_paths.h"

namespace varnripper {
namespace {
namespace fs = std::filesystem;

class MainForm : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    platform::ui::RegisterProgramResources(Resources());
    drives_ = sandbox_.Root() / "drives.ini";
    // D: is empty, F: holds a disc whose third track is data, then a gap in the letters.
    std::ofstream(drives_) << "[Drives]\nE=" << test_support::FixturePath("ripper/extra.cue").string()
                           << "\nH=" << test_support::FixturePath("ripper/high.cue").string() << "\n";
    env_ = std::make_unique<test_support::ScopedEnv>("MORVANE_DRIVES", drives_.string());
  }

  // Runs the form modally; `check` sees it once it runs, then it is cancelled.
  void Run(TfrmMain& form, const std::function<void(TfrmMain&)>& check) {
    CDialog::SetModalHook([&](CDialog& dialog) {
      if (&dialog != &form) return;
      check(form);
      form.EndDialog(IDCANCEL);
    });
    form.DoModal();
    CDialog::SetModalHook(nullptr);
  }

  MainFormPaths Paths() const { return {sandbox_.SettingsFolder() / "VarnRipper.ini", sandbox_.SettingsFolder() / "Preset.ini", {}}; }

  test_support::XdgSandbox sandbox_;
  fs::path drives_;
  std::unique_ptr<test_support::ScopedEnv> env_;
};

TEST_F(MainForm, ListsTheFirstDriveWithItsDataTrackAndTheSecondByItsOwnLetter) {
  TfrmMain form(Paths());
  Run(form, [](TfrmMain& f) {
    const TrackListing& listing = f.Listing();
    ASSERT_EQ(listing.items.size(), 3u);
    EXPECT_EQ(f.Tracks().GetItemText(0, 0), "曲目 1");
    EXPECT_EQ(f.Tracks().GetItemText(2, 0), "非CD音频数据");
    EXPECT_EQ(listing.items[1].info.EndSector, 290);
    EXPECT_EQ(listing.items[0].info.CdaFileName, "E:\\Track01.cda");
    EXPECT_FALSE(f.Tracks().Widget()->isEnabled());
  });
}

TEST_F(MainForm, TheSecondDriveTakesItsLetterFromItsEntry) {
  TfrmMain form(Paths());
  CMenu::SetTrackHook([](QMenu&) -> UINT { return ID_DRIVE_FIRST + 1; });
  Run(form, [](TfrmMain& f) {
    for (int round = 0; round < 2; ++round) {
      f.SendMessage(WM_COMMAND, MAKELONG(IDC_CDROM_UNITS, BN_CLICKED), 0);
      ASSERT_EQ(f.Listing().items.size(), 2u);
      EXPECT_EQ(f.Listing().items[0].info.CdaFileName, "H:\\Track05.cda");  // not E: + 1
      EXPECT_EQ(f.Tracks().GetItemText(0, 0), "曲目 5");
    }
  });
  CMenu::SetTrackHook(nullptr);
}

TEST_F(MainForm, WithoutASettingsFileNothingIsWritten) {
  TfrmMain form(Paths());
  Run(form, [](TfrmMain& f) {
    f.ShowPage(2);
    f.SendMessage(WM_COMMAND, MAKELONG(IDC_CHANNEL_DUAL + 3, BN_CLICKED), 0);
    EXPECT_EQ(f.Settings().Channel, 3);
    EXPECT_FALSE(f.Settings().OutputDir.empty());  // the music folder, not nothing
    f.OnCancel();
  });
  EXPECT_FALSE(fs::exists(Paths().settingsFile));
}

TEST_F(MainForm, SettingsAreSavedIntoAnExistingFile) {
  fs::create_directories(sandbox_.SettingsFolder());
  std::ofstream(Paths().settingsFile) << "[MP3]\nBitrateIndex=11\n";
  TfrmMain form(Paths());
  Run(form, [](TfrmMain& f) {
    EXPECT_EQ(f.Settings().BitRate(), 16);
    f.SendMessage(WM_COMMAND, MAKELONG(IDC_CHANNEL_DUAL + 2, BN_CLICKED), 0);
    f.OnCancel();  // closing saves
  });
  std::ifstream in(Paths().settingsFile);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(text.find("Channel=2"), std::string::npos);
  EXPECT_NE(text.find("BitrateIndex=11"), std::string::npos);
}

TEST_F(MainForm, PagesShowTheirOwnControls) {
  TfrmMain form(Paths());
  Run(form, [](TfrmMain& f) {
    for (int page = 0; page < 3; ++page) {
      f.ShowPage(page);
      EXPECT_EQ(f.GetDlgItem(IDC_TRACKS)->IsWindowVisible(), page == 0);
      EXPECT_EQ(f.GetDlgItem(IDC_TAG_GROUP)->IsWindowVisible(), page == 1);
      EXPECT_EQ(f.GetDlgItem(IDC_MP3_GROUP)->IsWindowVisible(), page == 2);
    }
  });
}

TEST(SliderPaint, ThumbAndTicksAtTheValue) {
  platform::ui::EnsureApplication();
  // Drawn from the program's own art (registered by the program at start).
  QImage ruler(20, 8, QImage::Format_RGB32);
  ruler.fill(QColor(128, 128, 0));
  for (int x = 0; x < 20; ++x) ruler.setPixel(x, 3, qRgb(0, 0, 0));
  QImage thumb(22, 20, QImage::Format_ARGB32);
  thumb.fill(Qt::transparent);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 11; ++x) thumb.setPixel(x, y, qRgb(255, 0, 0));
  CWnd parent;
  ASSERT_TRUE(parent.CreateWnd(nullptr, RECT{0, 0, 200, 60}, 1, false));
  TSlider slider;
  DialogControl control{ControlKind::Frame, 7, "", 0, 0, 140, 40};
  slider.Attach(slider.CreateFromTemplate(control, parent.Widget()), 7);
  slider.Widget()->setGeometry(0, 0, 140, 40);
  slider.SetImage(0, thumb);
  slider.SetImage(1, ruler);
  slider.SetValue(50);
  const QImage image = slider.Render();
  // Ruler line at y = 1 + 3 across the width; the olive parts are not drawn.
  EXPECT_EQ(image.pixel(30, 4), qRgb(0, 0, 0));
  EXPECT_NE(image.pixel(30, 2), qRgb(128, 128, 0));
  // The thumb's left edge at the value's position (65), its bottom a pixel below the ruler's.
  EXPECT_EQ(image.pixel(65, 5), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(75, 8), qRgb(255, 0, 0));
  EXPECT_NE(image.pixel(64, 5), qRgb(255, 0, 0));
  EXPECT_NE(image.pixel(76, 5), qRgb(255, 0, 0));
  // A long tick at the minimum: x = 1 + 11 / 2, from y = 10 for 4 pixels.
  EXPECT_EQ(image.pixel(6, 10), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(6, 13), qRgb(0, 0, 0));
  EXPECT_NE(image.pixel(6, 14), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace varnripper
