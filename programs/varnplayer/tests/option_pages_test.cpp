/*
 * Drives the player's option pages through a running options dialog and checks what each page
 * writes to the settings ini in a temporary folder and which reload commands reach the owner
 * window. The fixture builds a small skins folder, turns message boxes into recorded text and
 * captions, and points the settings at the temp folder. The modal hook lets a test act while
 * DoModal is running, and TearDown clears the hook and the services so later tests start from
 * defaults. Values are always read back from the file, not from memory.
 */
#include "programs/varnplayer/ui/option_pages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QToolButton>

#include "platform/ui/resources.h"
#include "platform/ui/services.h"
#include "programs/varnplayer/ui/resource_ids.h"
#include "programs/varnplayer/ui/resources.h"
#include "screenshot.h"
#include "skin_test_support.h"
#include "temp_folder.h"
#include "toolkit/core/ini_file.h"
#include "toolkit/ui/xdg_association_store.h"
#include "ui_test_support.h"

namespace {
using namespace varnplayer;
using varnplayer_test::OwnerWindow;
using varnplayer_test::TempFolder;

// Clicks the control found by id so the page's own handler runs; a failed ASSERT here returns only
// from this helper, not from the test.
void Click(CDialog& page, int id) {
  auto* button = qobject_cast<QAbstractButton*>(page.GetDlgItem(static_cast<UINT>(id))->Widget());
  ASSERT_NE(button, nullptr) << id;
  button->click();
}
// Replaces the edit's whole text; where a page must react before OK, the test calls its OnChange
// itself.
void Type(CDialog& page, int id, const std::string& text) {
  auto* edit = qobject_cast<QLineEdit*>(page.GetDlgItem(static_cast<UINT>(id))->Widget());
  ASSERT_NE(edit, nullptr) << id;
  edit->setText(QString::fromStdString(text));
}

class OptionPages : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    RegisterVarnPlayerResources();
    // Every box answers IDOK at once, so a range error never blocks the modal loop, and the test
    // can count the texts and check the captions afterwards.
    platform::ui::Services().messageBox = [this](HWND, const std::string& text, const std::string& caption, UINT) {
      messages.push_back(text);
      captions.push_back(caption);
      return IDOK;
    };
    // One skin titled by its ini, one with an ini but no title, and one folder without skin.ini;
    // the skin page later lists only the first two.
    temp_.Write("skins/blue/skin.ini", "[FUNCTION_INFO]\nSkinTitle=蓝色经典\n");
    temp_.Write("skins/green/skin.ini", "[FUNCTION_INFO]\n");
    temp_.Write("skins/broken/readme.txt", "no skin.ini");
    settings_.skinName = "blue";
    owner_.CreateWnd(nullptr, RECT{0, 0, 100, 100}, 0, false);
  }
  void TearDown() override {
    CDialog::SetModalHook(nullptr);
    platform::ui::ResetServices();
    owner_.DestroyWindow();
  }
  // Opens the ini anew on each call and yields "<missing>" for an absent key, so an unwritten key
  // is told apart from an empty one.
  std::string Key(const char* section, const char* key) const {
    return CIniFile(settings_.IniPath()).GetString(section, key, "<missing>");
  }
  // The owner window records each command it gets as the text "command N".
  bool Received(int command) const {
    const std::string wanted = "command " + std::to_string(command);
    return std::find(owner_.received.begin(), owner_.received.end(), wanted) != owner_.received.end();
  }

  TempFolder temp_;
  // Built from temp_, so temp_ must be declared before it; swapping the two members would hand the
  // settings an unmade folder.
  CVideoSettings settings_{temp_ / "video.ini", temp_.path()};
  OwnerWindow owner_;
  std::vector<std::string> messages;
  std::vector<std::string> captions;
};

// All page work happens inside the modal hook, because the pages exist as windows only while
// DoModal runs; flags set there are checked after it returns.
TEST_F(OptionPages, EachPageWritesItsKeysAndTellsTheMainDialog) {
  VideoOptionPages pages(settings_, (temp_ / "Pictures").string(), "/usr/bin/varnplayer");
  COptionsDialog dialog;
  dialog.SetNotifyWindow(&owner_);
  pages.AddTo(dialog);
  dialog.currentPage = 0;
  bool seekKeptOpen = false, skipKeptOpen = false;
  CDialog::SetModalHook([&](CDialog& d) {
    auto& options = static_cast<COptionsDialog&>(d);
    const char* names[] = {"general", "capture", "osd", "associations", "advanced", "resume", "skin", "links"};
    for (int i = 0; i < 8; ++i) {
      // Showing all eight pages first makes each one exist, and be screenshotted, before any
      // control on it is touched.
      ASSERT_TRUE(options.ShowPage(i));
      options.currentPage = i;
      varnplayer_test::Pump(30);
      varnplayer_test::SaveScreenshot(options, std::string("options_") + names[i]);
    }
    // General: the screen-saver box writes at once.
    Click(pages.general, 1035);
    EXPECT_EQ(Key(kMainSetup, "AllowScreenSaver"), "FALSE");
    EXPECT_TRUE(Received(kReloadGeneral));
    Click(pages.general, 1030);
    EXPECT_EQ(Key(kMainSetup, "AlphaBlend"), "TRUE");

    // Capture: the mode's controls, a typed path with another extension, a relative path.
    Click(pages.capture, 1044);
    EXPECT_TRUE(pages.capture.GetDlgItem(1045)->IsWindowEnabled());
    EXPECT_FALSE(pages.capture.GetDlgItem(1037)->IsWindowEnabled());
    Click(pages.capture, 1036);
    EXPECT_TRUE(pages.capture.GetDlgItem(1037)->IsWindowEnabled());
    EXPECT_EQ(Key(kCaptureMode, "CaptureModeIndex"), "3");
    Type(pages.capture, 1037, (temp_ / "shots" / "cap.png").string());
    pages.capture.OnChange();
    // An absolute path keeps its folder but its extension becomes bmp; the relative one below
    // lands in the Pictures folder given to VideoOptionPages.
    EXPECT_EQ(Key(kCaptureMode, "SavePath"), (temp_ / "shots" / "cap.bmp").string());
    Type(pages.capture, 1037, "somewhere/cap");
    pages.capture.OnChange();
    EXPECT_EQ(Key(kCaptureMode, "SavePath"), (temp_ / "Pictures" / "cap.bmp").string());
    EXPECT_TRUE(Received(kReloadCapture));
    // Takes effect only on OK: WallpaperStyle reads 2 after DoModal, while the test that never
    // shows this page sees 0.
    static_cast<CComboBox*>(pages.capture.GetDlgItem(1045))->SetCurSel(2);

    // Advanced and resume: values out of range keep the dialog open on their page.
    Type(pages.advanced, 1063, "0");
    // Seek step 0 is out of range, so OK leaves the dialog running, switches to the advanced page
    // at index 4 and shows one recorded message.
    options.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
    seekKeptOpen = options.IsModalRunning() && options.currentPage == 4;
    Type(pages.advanced, 1063, "30");
    // Both pages use id 1063 for their field, since ids are looked up per page; 301 is out of
    // range, so OK stops on the resume page at index 5.
    Type(pages.resume, 1063, "301");
    options.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
    skipKeptOpen = options.IsModalRunning() && options.currentPage == 5;
    Type(pages.resume, 1063, "12");

    // Skin: only the apply button stores the choice.
    ASSERT_EQ(pages.skin.Skins().size(), 2u);
    EXPECT_EQ(pages.skin.SkinList().GetText(0), "蓝色经典");
    EXPECT_EQ(pages.skin.SkinList().GetCurSel(), 0);
    pages.skin.SkinList().SetCurSel(1);
    // SetCurSel sends no notice, so the selection change is sent by hand; the preview follows it,
    // but the ini is left alone until 1065 is clicked.
    pages.skin.SendMessage(WM_COMMAND, MAKELONG(1041, LBN_SELCHANGE), 0);
    // No green.bmp: bitmap 167 stands in.
    const QImage standIn = platform::ui::LoadBitmapResource(kBitmapNoPreview);
    EXPECT_FALSE(standIn.isNull());
    EXPECT_EQ(pages.skin.Preview(), standIn);
    EXPECT_EQ(Key(kMainSetup, "DefaultSkin"), "<missing>");
    Click(pages.skin, 1065);
    EXPECT_EQ(Key(kMainSetup, "DefaultSkin"), "green");
    EXPECT_TRUE(Received(kApplySkinNow));

    Click(pages.osd, 1073);
    // This OK passes validation, since both fields now hold values in range, so DoModal ends with
    // IDOK.
    options.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(seekKeptOpen);
  EXPECT_TRUE(skipKeptOpen);
  EXPECT_EQ(messages.size(), 2u);  // the platform's range message, once for each
  // titled as every message box of the program is
  EXPECT_EQ(captions, std::vector<std::string>(2, "MorvaneLumora III"));
  // The values corrected inside the hook are the ones stored when OK succeeds.
  EXPECT_EQ(Key(kMainSetup, "SeekGotoSec"), "30");
  EXPECT_EQ(Key(kMainSetup, "SkipLength"), "12");
  EXPECT_EQ(Key(kMainSetup, "OSDTextClr"), "0000FF00");
  EXPECT_EQ(Key(kMainSetup, "OSDShowPos"), "1");
  EXPECT_EQ(Key(kMainSetup, "RandChangeSkin"), "FALSE");
  for (int command : {kReloadOsd, kReloadAdvanced, kReloadResume, kReloadSkinOptions})
    EXPECT_TRUE(Received(command)) << command;
  EXPECT_EQ(pages.capture.WallpaperStyle(), 2);
}

TEST_F(OptionPages, AssociationsTickAndUndoInTheDesktopsLists) {
  // The store lives under the temp folder, so ticking and undoing touch only these test lists.
  auto store = std::make_shared<toolkit::XdgAssociationStore>(temp_ / "data", temp_ / "config");
  CIniFile(settings_.IniPath()).WriteString(kMainSetup, "ExtList", "mpg:ram");
  CFileAssociationPage page(settings_, "/usr/bin/varnplayer", store);
  ASSERT_TRUE(page.Create(&owner_));
  // The stored list mpg:ram gets rm added, as the rules test also shows.
  ASSERT_EQ(page.List().GetItemCount(), 3);  // mpg, ram and the added rm
  EXPECT_EQ(page.List().GetItemText(2, 0), "rm");
  EXPECT_EQ(page.List().GetItemText(2, 1), "Real 的媒体文件");
  EXPECT_FALSE(page.List().GetCheck(0));
  Click(page, 1070);
  page.List().SetCheck(1, false);
  // After 1070 and unticking row 1, applying with 1072 associates mpg and not ram.
  Click(page, 1072);
  EXPECT_TRUE(toolkit::IsFileAssociated(*store, ".mpg", "varnplay.mpg"));
  EXPECT_FALSE(toolkit::IsFileAssociated(*store, ".ram", "varnplay.ram"));
  page.DestroyWindow();

  CFileAssociationPage again(settings_, "/usr/bin/varnplayer", store);
  ASSERT_TRUE(again.Create(&owner_));
  // A fresh page reads its ticks back from the store, so mpg starts ticked; 1071 then 1072 removes
  // it.
  EXPECT_TRUE(again.List().GetCheck(0));
  Click(again, 1071);
  Click(again, 1072);
  EXPECT_FALSE(toolkit::IsFileAssociated(*store, ".mpg", "varnplay.mpg"));
  again.DestroyWindow();
}

// Choosing a skin without apply must leave DefaultSkin unwritten even when the dialog closes with
// OK.
TEST_F(OptionPages, ClosingWithoutApplyKeepsTheOldSkin) {
  VideoOptionPages pages(settings_, (temp_ / "Pictures").string(), "/usr/bin/varnplayer");
  COptionsDialog dialog;
  dialog.SetNotifyWindow(&owner_);
  pages.AddTo(dialog);
  dialog.currentPage = 6;
  CDialog::SetModalHook([&](CDialog& d) {
    pages.skin.SkinList().SetCurSel(1);
    pages.skin.SendMessage(WM_COMMAND, MAKELONG(1041, LBN_SELCHANGE), 0);
    d.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(Key(kMainSetup, "DefaultSkin"), "<missing>");
  EXPECT_EQ(pages.capture.WallpaperStyle(), 0);  // never shown
}

// The picture choice shows what SubPicPlayNum means: a value out of range plays nine pictures,
// and a page left as it was keeps the stored value.
TEST_F(OptionPages, PictureChoiceShowsTheCountAndKeepsAnUnchangedValue) {
  struct Case {
    int stored;
    int shownRadio;
    int clickedRadio;  // 0: none
    const char* written;
  };
  // For example stored 7 shows radio 1058 and is written back as 7 untouched, while clicking 1060
  // on the same page writes 2; stored 3 shows 1059 and clicking 1057 writes 0.
  const Case cases[] = {
      {7, 1058, 0, "7"}, {-1, 1058, 0, "-1"}, {7, 1058, 1060, "2"}, {3, 1059, 0, "3"}, {3, 1059, 1057, "0"},
  };
  for (const Case& c : cases) {
    CIniFile(settings_.IniPath()).WriteInt(kMainSetup, "SubPicPlayNum", c.stored);
    // Reloaded from the ini on each pass, so every page starts from the value just stored.
    settings_.LoadAdvancedSettings();
    CAdvancedPage page(settings_);
    ASSERT_TRUE(page.Create(&owner_));
    for (int radio : {1057, 1058, 1060, 1059})
      EXPECT_EQ(page.IsDlgButtonChecked(radio), radio == c.shownRadio) << c.stored << " radio " << radio;
    if (c.clickedRadio != 0) Click(page, c.clickedRadio);
    // Moves the radio state into the page before OnApply writes it.
    ASSERT_TRUE(page.UpdateData(true));
    page.OnApply();
    EXPECT_EQ(Key(kMainSetup, "SubPicPlayNum"), c.written) << c.stored;
    page.DestroyWindow();
  }
}

// The seek-step and skip fields carry up-down arrows that step their number within its range.
TEST_F(OptionPages, SeekAndSkipFieldsStepWithTheirArrows) {
  // Both values sit one step from an edge: three up clicks on 299 stop at 300, and two down clicks
  // on 1 stop at 0.
  CIniFile(settings_.IniPath()).WriteInt(kMainSetup, "SeekGotoSec", 299);
  CIniFile(settings_.IniPath()).WriteInt(kMainSetup, "SkipLength", 1);
  settings_.LoadAdvancedSettings();
  settings_.LoadResumeSettings();
  CAdvancedPage advanced(settings_);
  CRecordBreakPage resume(settings_);
  ASSERT_TRUE(advanced.Create(&owner_));
  ASSERT_TRUE(resume.Create(&owner_));
  struct Case {
    CDialog* page;
    int clicks;  // up when positive
    const char* shown;
  };
  const Case cases[] = {{&advanced, 3, "300"}, {&resume, -2, "0"}};
  for (const Case& c : cases) {
    CWnd* spin = c.page->GetDlgItem(1064);
    ASSERT_NE(spin, nullptr);
    EXPECT_TRUE(spin->Widget()->isVisibleTo(c.page->Widget()));
    const QList<QToolButton*> arrows = spin->Widget()->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // The first tool button found is taken as up and the second as down.
    for (int i = 0; i < std::abs(c.clicks); ++i) arrows[c.clicks > 0 ? 0 : 1]->click();
    EXPECT_EQ(c.page->GetDlgItem(1063)->GetWindowText(), c.shown);
  }
  advanced.DestroyWindow();
  resume.DestroyWindow();
}

// The generated skins carry their preview under the name the skin page reads, small enough
// to stay inside the page's frame.
TEST_F(OptionPages, GeneratedSkinsShowTheirPreviewInsideTheFrame) {
  for (const char* name : {"default", "compact"}) varnplayer_test::InstallSkin(temp_.path(), name, name);
  CSkinPage page(settings_);
  ASSERT_TRUE(page.Create(&owner_));
  RECT frame{};
  page.GetDlgItem(1066)->GetWindowRect(&frame);
  const QImage standIn = platform::ui::LoadBitmapResource(kBitmapNoPreview);
  for (const char* name : {"default", "compact"}) {
    const auto& skins = page.Skins();
    const auto found = std::find_if(skins.begin(), skins.end(), [&](const SkinChoice& s) { return s.folder == name; });
    ASSERT_NE(found, skins.end()) << name;
    page.SkinList().SetCurSel(static_cast<int>(found - skins.begin()));
    page.SendMessage(WM_COMMAND, MAKELONG(1041, LBN_SELCHANGE), 0);
    EXPECT_NE(page.Preview(), standIn) << name;
    EXPECT_LE(page.Preview().width(), frame.right - frame.left - 4) << name;
    EXPECT_LE(page.Preview().height(), frame.bottom - frame.top - 4) << name;
  }
  page.DestroyWindow();
}

}  // namespace
