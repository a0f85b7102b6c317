/*
 * Drives the audio option pages through their Qt widgets and checks what each writes to audio.ini
 * and which commands it sends. SetUp builds a skins folder with one titled skin and its bitmap,
 * one without a title, one dotted folder and one without skin.ini. RecordingWindow, as notify
 * window and owner, keeps every WM_COMMAND and its lParam. The modal hook runs the test body while
 * DoModal is open, and MessageBoxAnswers gives canned answers and records the messages. Key reads
 * a value back, with "<missing>" telling an absent key from an empty one.
 */
#include "programs/varnamp/ui/option_pages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>

#include "platform/ui/resources.h"
#include "programs/varnamp/ui/resource_ids.h"
#include "programs/varnamp/ui/resources.h"
#include "tests/support/event_pump.h"
#include "tests/support/message_box_answers.h"
#include "tests/support/temp_folder.h"
#include "toolkit/core/ini_file.h"
#include "toolkit/ui/xdg_association_store.h"

namespace {
using namespace varnamp;
namespace fs = std::filesystem;

// The main window's stand-in: records the commands the pages send.
class RecordingWindow : public CWnd {
 public:
  // WM_COMMAND is stored and answered with 0 without further handling, and every other message
  // goes to the base window.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      commands.push_back(static_cast<UINT>(wParam));
      lParams.push_back(lParam);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  int Count(UINT command) const { return static_cast<int>(std::count(commands.begin(), commands.end(), command)); }
  std::vector<UINT> commands;
  std::vector<LPARAM> lParams;
};

// Without the environment variable the screenshots go under the current folder; the folder is
// created on each call.
fs::path ScreenshotFolder() {
  const char* programs = std::getenv("MORVANE_PROGRAM_DIR");
  fs::path folder = fs::path(programs != nullptr ? programs : ".") / ".." / "screenshots" / "varnamp";
  fs::create_directories(folder);
  return folder;
}

// An ASSERT inside a void helper returns only from the helper, so a missing button is reported and
// the test goes on.
void Click(CDialog& page, int id) {
  auto* button = qobject_cast<QAbstractButton*>(page.GetDlgItem(static_cast<UINT>(id))->Widget());
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

void Type(CDialog& page, int id, const std::string& text) {
  auto* edit = qobject_cast<QLineEdit*>(page.GetDlgItem(static_cast<UINT>(id))->Widget());
  ASSERT_NE(edit, nullptr) << id;
  edit->setText(QString::fromStdString(text));
}

// The low word carries the button id and the high word the click notification, the form of a
// pressed OK button.
void PressOk(CDialog& dialog) { dialog.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0); }

void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

void WriteBitmap(const fs::path& file, int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
}

class OptionPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    RegisterAudioStrings();
    RegisterAudioPlayerResources();
    WriteFile(folder_ / "skins/audio/blue/skin.ini", "[FUNCTION_INFO]\nSkinTitle=蓝色经典\n");
    WriteBitmap(folder_ / "skins/audio/blue/blue.bmp", 400, 60, QColor(0, 0, 200));
    WriteFile(folder_ / "skins/audio/green/skin.ini", "[FUNCTION_INFO]\n");
    WriteFile(folder_ / "skins/audio/my.skin/skin.ini", "[FUNCTION_INFO]\nSkinTitle=带点的\n");
    WriteFile(folder_ / "skins/audio/empty/readme.txt", "no skin.ini");
    // With "blue" the skin page starts on the titled skin.
    settings_.skinName = "blue";
    owner_.CreateWnd(nullptr, RECT{0, 0, 100, 100}, 0, false);
  }
  void TearDown() override {
    CDialog::SetModalHook(nullptr);
    owner_.DestroyWindow();
  }
  std::string Key(const char* key) const { return CIniFile(settings_.IniPath()).GetString(kMainSetup, key, "<missing>"); }

  test_support::TempFolder folder_;
  CAudioSettings settings_{folder_ / "audio.ini", folder_.Path()};
  RecordingWindow owner_;
  test_support::XdgSandbox desktop_;
  std::shared_ptr<toolkit::XdgAssociationStore> store_ = std::make_shared<toolkit::XdgAssociationStore>();
};

TEST_F(OptionPagesTest, EachPageWritesAudioIniAndSendsItsReloadCommand) {
  settings_.snapPixel = 10;
  settings_.followParentWnd = 1;
  settings_.workTime = "3600";
  test_support::MessageBoxAnswers answers({IDOK});
  bool keptOpenOnGeneral = false;
  AudioOptionPages pages(settings_, "/opt/m/varnamp", store_);
  COptionsDialog dialog(&owner_, kAudioOptionsLayout);
  pages.AddTo(dialog);
  dialog.SetCaption(AudioText(kStringOptionsCaption));
  dialog.SetNotifyWindow(&owner_);
  CDialog::SetModalHook([&](CDialog& d) {
    auto& options = static_cast<COptionsDialog&>(d);
    EXPECT_EQ(options.GetWindowText(), "属性设置");
    auto* tree = qobject_cast<QTreeWidget*>(options.GetDlgItem(kAudioOptionsLayout.tree)->Widget());
    ASSERT_NE(tree, nullptr);
    // Page indices 0 to 4 follow the tree in order, with the two children of the first page
    // numbered right after it.
    ASSERT_EQ(tree->topLevelItemCount(), 3);  // general (associations, assistant), skins, links
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
    const char* names[] = {"general", "associations", "assistant", "skin", "links"};
    const char* titles[] = {"普通设置", "设置文件关联", "辅助设置", "界面方案", "Morvane网页"};
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(options.ShowPage(i));
      // currentPage is set by hand next to ShowPage, as the dialog's record of the shown page.
      options.currentPage = i;
      EXPECT_EQ(options.CaptionText(), titles[i]);
      test_support::PumpEvents(std::chrono::milliseconds(30));
      const fs::path shot = ScreenshotFolder() / (std::string("options_") + names[i] + ".png");
      options.Widget()->grab().save(QString::fromStdString(shot.string()));
    }
    // General: a switch writes its six keys at once and tells 1224.
    Click(pages.general, 1026);
    EXPECT_EQ(Key("WndZLayer"), "TOPMOST");
    EXPECT_EQ(Key("ShowTooltip"), "TRUE");
    EXPECT_EQ(Key("FollowParentWnd"), "<missing>");
    Click(pages.general, 1023);
    EXPECT_EQ(Key("AlphaBlend"), "TRUE");
    // One command for each switch clicked, so two.
    EXPECT_EQ(owner_.Count(kCommandGeneralSettings), 2);
    // The up-down steps the edit's number.
    auto arrows = pages.general.GetDlgItem(1042)->Widget()->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // The first arrow steps the value up from the filled 10 to 11.
    arrows[0]->click();
    EXPECT_EQ(pages.general.GetDlgItem(1041)->GetWindowText(), "11");
    // Out of range keeps the dialog open on the general page.
    Type(pages.general, 1041, "21");
    // 21 is over the top of the range, so the message is shown, answered with OK, and the dialog
    // stays modal. currentPage turns to 0 although the loop left it at 4, which shows the failed
    // check returned to the general page.
    PressOk(options);
    keptOpenOnGeneral = options.IsModalRunning() && options.currentPage == 0;
    // 12 is in range and is what OK later writes as SnapPixel.
    Type(pages.general, 1041, "12");
    Click(pages.general, 1022);  // following: written only by OnApply

    // Assistant: the check enables the mode controls; the picker's time is written.
    EXPECT_FALSE(pages.assistant.GetDlgItem(1021)->IsWindowEnabled());
    Click(pages.assistant, 1019);
    EXPECT_TRUE(pages.assistant.GetDlgItem(1021)->IsWindowEnabled());
    EXPECT_TRUE(pages.assistant.GetDlgItem(1014)->IsWindowEnabled());
    EXPECT_FALSE(pages.assistant.GetDlgItem(1012)->IsWindowVisible());
    EXPECT_EQ(pages.assistant.TimePicker().GetTime(), 3600);
    // One hour, seven minutes and five seconds, 4025 seconds, is stored as worktime when OK
    // applies.
    pages.assistant.TimePicker().SetTime(3600 + 7 * 60 + 5);
    // Clicking 1014 picks work mode 1, which reads back as kWorkModeShutdown.
    Click(pages.assistant, 1014);
    options.ShowPage(2);
    pages.assistant.Widget()->grab().save(QString::fromStdString((ScreenshotFolder() / "options_assistant_on.png").string()));

    // Skins: Apply stores the chosen folder and asks for the skin.
    pages.skin.SkinList().SetCurSel(1);
    // The selection change is sent explicitly; choosing the row alone writes nothing until Apply.
    pages.skin.SendMessage(WM_COMMAND, MAKELONG(1029, LBN_SELCHANGE), 0);
    EXPECT_EQ(pages.skin.CurrentSkin(), "green");
    EXPECT_EQ(Key("DefaultSkin"), "<missing>");
    Click(pages.skin, 1010);
    EXPECT_EQ(Key("DefaultSkin"), "green");
    EXPECT_EQ(owner_.Count(kCommandLoadChosenSkin), 1);
    Click(pages.skin, 1033);
    PressOk(options);
  });
  // The hook's last step pressed OK, so DoModal ends with IDOK, and OK applies every page.
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(keptOpenOnGeneral);
  // Only the range message was asked, and its text names the upper bound 20.
  ASSERT_EQ(answers.Asked().size(), 1u);  // the range message
  EXPECT_NE(answers.Asked()[0].text.find("20"), std::string::npos);
  EXPECT_EQ(dialog.currentPage, 0);
  EXPECT_EQ(Key("SnapPixel"), "12");
  EXPECT_EQ(Key("FollowParentWnd"), "FALSE");
  EXPECT_EQ(Key("SnapWithWnd"), "TRUE");
  EXPECT_EQ(Key("SnapWithPixel"), "TRUE");
  EXPECT_EQ(Key("worktime"), std::to_string(3600 + 7 * 60 + 5));
  EXPECT_EQ(Key("workmode"), "1");
  EXPECT_EQ(Key("enablemode"), "TRUE");
  EXPECT_EQ(Key("PlayActionSkin"), "TRUE");
  EXPECT_EQ(Key("RandChangeSkin"), "FALSE");
  // Each of these commands comes once, from the final OK's apply.
  for (UINT command : {kCommandDockingSettings, kCommandScheduleSettings, kCommandSkinFlags})
    EXPECT_EQ(owner_.Count(command), 1) << command;
  EXPECT_TRUE(std::all_of(owner_.lParams.begin(), owner_.lParams.end(), [](LPARAM l) { return l == 0; }));
  // What the main window re-reads agrees with what the pages wrote.
  CAudioSettings reread(settings_.IniPath(), settings_.ProgramFolder());
  reread.LoadGeneralSettings();
  reread.LoadScheduleSettings();
  EXPECT_EQ(reread.alphaBlendOn, 1);
  // AlphaBlend was stored as "TRUE" with no percentage, and reading it back gives 80.
  EXPECT_EQ(reread.alphaBlendPercent, 80);
  EXPECT_EQ(reread.mainTopMost, 1);
  EXPECT_EQ(reread.workMode, kWorkModeShutdown);
}

// lastPage goes in as the page to open on, here 3, the skin page. It comes back with the page
// shown at OK, and a cancel leaves it as it was.
TEST_F(OptionPagesTest, ShowOptionsDialogOpensOnTheLastPageAndKeepsItOnlyAfterOk) {
  int lastPage = 3;
  int shown = -1;
  CDialog::SetModalHook([&](CDialog& d) {
    auto& options = static_cast<COptionsDialog&>(d);
    shown = options.currentPage;
    EXPECT_EQ(options.CaptionText(), "界面方案");
    options.ShowPage(4);
    options.currentPage = 4;
    PressOk(options);
  });
  EXPECT_EQ(ShowAudioOptionsDialog(owner_, settings_, lastPage, store_), IDOK);
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(lastPage, 4);
  // Nothing changed: only the skin page, shown, reports its flags.
  EXPECT_EQ(owner_.commands, (std::vector<UINT>{kCommandSkinFlags}));

  CDialog::SetModalHook([&](CDialog& d) {
    static_cast<COptionsDialog&>(d).ShowPage(0);
    static_cast<COptionsDialog&>(d).currentPage = 0;
    d.SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), 0);
  });
  EXPECT_EQ(ShowAudioOptionsDialog(owner_, settings_, lastPage, store_), IDCANCEL);
  EXPECT_EQ(lastPage, 4);
}

// The dotted folder and the folder without skin.ini are left out, and since "gone" matches no skin
// the selection falls back to row 0.
TEST_F(OptionPagesTest, SkinListSkipsDottedAndIniLessFoldersAndFallsBackToTheFirst) {
  settings_.skinName = "gone";
  CSkinPage page(settings_.IniPath(), settings_.SkinsFolder());
  page.Fill(settings_);
  ASSERT_TRUE(page.Create(&owner_));
  ASSERT_EQ(page.Skins().size(), 2u);
  EXPECT_EQ(page.SkinList().GetText(0), "蓝色经典");
  EXPECT_EQ(page.SkinList().GetText(1), "green");  // no title: the folder name
  EXPECT_EQ(page.SkinList().GetCurSel(), 0);
  // blue.bmp shows cut to the frame, unscaled.
  EXPECT_EQ(page.Preview().size(), QSize(400, 60));
  const QImage shot = page.Widget()->grab().toImage();
  const QRect frame = page.GetDlgItem(1030)->Widget()->geometry();
  const auto isPreviewBlue = [&shot](int x, int y) {
    const QColor c = shot.pixelColor(x, y);
    // The bitmap was filled with (0, 0, 200), so strong blue with little red or green marks a
    // preview pixel.
    return c.blue() > 150 && c.red() < 40 && c.green() < 40;
  };
  EXPECT_TRUE(isPreviewBlue(frame.left() + 10, frame.top() + 10));
  // 70 pixels down is past the 60 pixel picture.
  EXPECT_FALSE(isPreviewBlue(frame.left() + 10, frame.top() + 70));  // below the picture
  EXPECT_FALSE(isPreviewBlue(frame.right() + 3, frame.top() + 10));  // cut at the frame
  // A skin without its own picture shows bitmap 151.
  page.SkinList().SetCurSel(1);
  page.SendMessage(WM_COMMAND, MAKELONG(1029, LBN_SELCHANGE), 0);
  const QImage standIn = platform::ui::LoadBitmapResource(varnamp::kBitmapNoPreview);
  ASSERT_FALSE(standIn.isNull());
  // Both images are brought to RGB32 so only their pixels are compared.
  EXPECT_EQ(page.Preview().convertToFormat(QImage::Format_RGB32), standIn.convertToFormat(QImage::Format_RGB32));
  page.SkinList().SetCurSel(0);
  page.SendMessage(WM_COMMAND, MAKELONG(1029, LBN_SELCHANGE), 0);
  // Apply without another selection writes nothing but still asks for the skin.
  page.SetNotifyWindow(&owner_);
  // Apply with the first row still selected leaves DefaultSkin unwritten but still sends
  // kCommandLoadChosenSkin.
  Click(page, 1010);
  EXPECT_EQ(Key("DefaultSkin"), "<missing>");
  EXPECT_EQ(owner_.Count(kCommandLoadChosenSkin), 1);
  page.DestroyWindow();
}

TEST_F(OptionPagesTest, AssociationsTakeOverAForeignTypeWithoutAskingAndGiveItBack) {
  test_support::MessageBoxAnswers answers({IDNO});
  // The empty entry between the colons is dropped, giving three rows, and each type is shown as
  // written, with or without its dot.
  CIniFile(settings_.IniPath()).WriteString(kMainSetup, "ExtList", "mp3::.wav:xyz");
  ASSERT_TRUE(toolkit::WriteDesktopEntryFile(desktop_.Root() / "data/applications/other.desktop",
                                             {{"Type", "Application"}, {"Name", "Other"}, {"Exec", "other %f"}}));
  // The extension starts out owned by another handler, so the page must take it over.
  ASSERT_TRUE(store_->CreateExtension(".wav", "other", nullptr));
  ASSERT_EQ(store_->ReadExtensionClass(".wav").value, "other");

  CFileAssociationPage page(settings_.IniPath(), "/opt/m/varnamp", store_);
  ASSERT_TRUE(page.Create(&owner_));
  ASSERT_EQ(page.List().GetItemCount(), 3);
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"mp3", "MPEG-1 音频文件"}, {".wav", "Microsoft Waveform 音频文件"}, {"xyz", "未知媒体文件格式"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(page.List().GetItemText(i, 0), rows[static_cast<std::size_t>(i)].first);
    EXPECT_EQ(page.List().GetItemText(i, 1), rows[static_cast<std::size_t>(i)].second);
    EXPECT_FALSE(page.List().GetCheck(i));
  }
  EXPECT_EQ(page.List().GetColumnWidth(0), 100);
  Click(page, 3);
  page.List().SetCheck(2, false);
  // After 3, unticking the third row and pressing 4 associates the first two types only. The IDNO
  // answer is never used, because taking over .wav asks nothing.
  Click(page, 4);
  EXPECT_TRUE(answers.Asked().empty());
  EXPECT_TRUE(toolkit::IsFileAssociated(*store_, ".mp3", "varnamp.mp3"));
  EXPECT_TRUE(toolkit::IsFileAssociated(*store_, ".wav", "varnamp.wav"));
  // The class replaced for .wav is saved under varnamp_undo, from which it is given back later.
  EXPECT_EQ(store_->ReadUndo(".wav", "varnamp_undo").value, "other");
  page.DestroyWindow();

  CFileAssociationPage again(settings_.IniPath(), "/opt/m/varnamp", store_);
  ASSERT_TRUE(again.Create(&owner_));
  EXPECT_TRUE(again.List().GetCheck(0));
  EXPECT_TRUE(again.List().GetCheck(1));
  EXPECT_FALSE(again.List().GetCheck(2));
  // After 5 and then 4, .mp3 loses the association and .wav gets its saved class back.
  Click(again, 5);
  Click(again, 4);
  EXPECT_FALSE(toolkit::IsFileAssociated(*store_, ".mp3", "varnamp.mp3"));
  EXPECT_EQ(store_->ReadExtensionClass(".wav").value, "other");
  again.DestroyWindow();
}

TEST_F(OptionPagesTest, AssistantWithoutATimeStartsAt1970AndWritesThePickedTime) {
  CAssistantPage page(settings_.IniPath());
  page.Fill(settings_);
  page.SetNotifyWindow(&owner_);
  ASSERT_TRUE(page.Create(&owner_));
  EXPECT_EQ(page.TimePicker().GetFormat(), "HH:mm:ss");
  // No worktime is stored, so the picker starts at 0 seconds, midnight of 1970, shown as 00:00:00.
  EXPECT_EQ(page.TimePicker().GetTime(), 0);
  EXPECT_TRUE(page.IsDlgButtonChecked(1013));
  auto* picker = qobject_cast<QDateTimeEdit*>(page.TimePicker().Widget());
  ASSERT_NE(picker, nullptr);
  // Adding two hours to the shown time gives 7200 seconds when applied.
  picker->setTime(picker->time().addSecs(2 * 3600));
  page.OnApply();
  EXPECT_EQ(Key("worktime"), "7200");
  // The default mode is 0, the button 1013 found checked, and enablemode stays FALSE since the
  // check was never clicked.
  EXPECT_EQ(Key("workmode"), "0");
  EXPECT_EQ(Key("enablemode"), "FALSE");
  EXPECT_EQ(owner_.Count(kCommandScheduleSettings), 1);
  page.DestroyWindow();
}

TEST_F(OptionPagesTest, GeneralSwitchesAreWrittenEvenWithABadPixelCount) {
  test_support::MessageBoxAnswers answers({IDOK});
  CGeneralPage page(settings_.IniPath());
  settings_.snapPixel = 10;
  settings_.SetAlphaBlend(1, 50);
  page.Fill(settings_);
  page.SetNotifyWindow(&owner_);
  ASSERT_TRUE(page.Create(&owner_));
  // Both "0" and "abc" fail the pixel check, each with a message, yet the switch is still written,
  // and two clicks leave it unticked again.
  for (const char* bad : {"0", "abc"}) {
    Type(page, 1041, bad);
    Click(page, 1024);
  }
  EXPECT_EQ(answers.Asked().size(), 2u);
  EXPECT_EQ(Key("MiniToTrayico"), "FALSE");  // ticked, then unticked
  // Fill kept the 50 set through SetAlphaBlend, and the switch write stores it back with the flag.
  EXPECT_EQ(Key("AlphaBlend"), "TRUE,50");    // the stored percentage is not lost
  // The group write stores the layer key even when empty, unlike SnapPixel, which a bad count
  // never writes.
  EXPECT_EQ(Key("WndZLayer"), "");
  EXPECT_EQ(Key("SnapPixel"), "<missing>");
  EXPECT_EQ(owner_.Count(kCommandGeneralSettings), 2);
  page.DestroyWindow();
}

}  // namespace
