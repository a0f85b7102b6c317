// The equalizer panel and the panel base on the generated skins, against the fake engine:
// shape and elements from the panel files, dragging with snapping, what reaches the owner,
// the equalizer's switch, bars and presets.
#include "programs/varnamp/ui/equalizer_window.h"
#include "programs/varnamp/ui/playlist_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include <fstream>
#include <iterator>

#include "platform/ui/input_messages.h"
#include "programs/varnamp/core/panel_messages.h"
#include "programs/varnamp/skins/audio_skin_generator.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_vm_player.h"
#include "tests/support/temp_folder.h"
#include "toolkit/ui/error_dialog.h"

namespace {
using namespace varnamp;
namespace fs = std::filesystem;

// One message the recording owner kept, with its three parameters unchanged.
struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The main window's stand-in: records what the panels send it.
class RecordingOwner : public CWnd {
 public:
  // Only command, panel right-click and play-item messages are kept, in arrival order. Every
  // message, kept or not, still goes on to the base so the owner window behaves normally.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND || message == kMessagePanelRightClick || message == kMessagePlayListItem)
      messages.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  // Takes the low word of each recorded command's wParam, which is the command id, and skips
  // right-click and play-item messages. For example, a WM_COMMAND with wParam 32800 yields 32800.
  std::vector<UINT> Commands() const {
    std::vector<UINT> ids;
    for (const Message& m : messages)
      if (m.message == WM_COMMAND) ids.push_back(LOWORD(m.wParam));
    return ids;
  }
  std::vector<Message> messages;
};

// Reads raw bytes, so CRLF endings and UTF-8 text come back unchanged; a file that cannot be
// opened gives an empty string.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Screenshots go to ../screenshots/varnamp relative to the folder named by MORVANE_PROGRAM_DIR, or
// relative to the working directory when that variable is unset; the folder is created if it does
// not exist.
fs::path ScreenshotFolder() {
  const char* programs = std::getenv("MORVANE_PROGRAM_DIR");
  fs::path folder = fs::path(programs != nullptr ? programs : ".") / ".." / "screenshots" / "varnamp";
  fs::create_directories(folder);
  return folder;
}

class PanelsTest : public ::testing::Test {
 protected:
  // Each test starts with a freshly generated default skin in the temporary folder, a visible
  // owner and a new fake engine. The error dialog runner is replaced, so errors are collected as
  // "message | detail" and answered with IDOK instead of blocking on a dialog.
  void SetUp() override {
    platform::ui::EnsureApplication();
    ASSERT_TRUE(audioskin::WriteAudioSkin("default", SkinFolder("default")));
    toolkit::SetErrorDialogRunner([this](const toolkit::ErrorDialogRequest& request) {
      errors_.push_back(request.message + (request.hasDetail ? " | " + request.detail : ""));
      return IDOK;
    });
    ASSERT_TRUE(owner_.CreateWnd(nullptr, RECT{100, 100, 420, 228}, 0));
    owner_.ShowWindow(true);
    engine_ = FakeVMPlayer::Create();
  }
  // Clearing the hooks keeps a later test from seeing this test's runner or menu hook. Panels are
  // destroyed before the owner they were created under, and the engine is released last.
  void TearDown() override {
    toolkit::SetErrorDialogRunner(nullptr);
    CMenu::SetTrackHook(nullptr);
    if (equalizer_) equalizer_->DestroyWindow();
    equalizer_.reset();
    if (playlist_) playlist_->DestroyWindow();
    playlist_.reset();
    owner_.DestroyWindow();
    engine_->Release();
  }
  fs::path SkinFolder(const std::string& name) const { return folder_ / "skins" / "audio" / name; }
  std::string IniPath() const { return (folder_ / "audio.ini").string(); }

  // The engine and the panel file must both be set before CreatePanel. The ini at IniPath is where
  // saved equalizer values are read from and where they are written back.
  CEqualizerWindow& OpenEqualizer(const std::string& skin = "default") {
    equalizer_ = std::make_unique<CEqualizerWindow>(&owner_, IniPath());
    equalizer_->SetEngine(engine_);
    equalizer_->SetPanelFile((SkinFolder(skin) / "equalizer.ini").string());
    EXPECT_TRUE(equalizer_->CreatePanel());
    return *equalizer_;
  }
  CPlaylistWindow& OpenPlaylist(const std::string& skin = "default") {
    playlist_ = std::make_unique<CPlaylistWindow>(&owner_);
    playlist_->SetPanelFile((SkinFolder(skin) / "filelist.ini").string());
    EXPECT_TRUE(playlist_->CreatePanel());
    return *playlist_;
  }
  // Searches buttons by name in package order and returns -1 when none matches; BarIndex does the
  // same for progress bars.
  int ButtonIndex(const CSkinPanel& panel, const std::string& name) const {
    const auto& buttons = panel.Package().Buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i]->Name() == name) return static_cast<int>(i);
    return -1;
  }
  int BarIndex(const CSkinPanel& panel, const std::string& name) const {
    const auto& bars = panel.Package().ProgressBars();
    for (std::size_t i = 0; i < bars.size(); ++i)
      if (bars[i]->Name() == name) return static_cast<int>(i);
    return -1;
  }
  // A real click on the button with that function name.
  void Click(CSkinPanel& panel, const std::string& name) {
    const int index = ButtonIndex(panel, name);
    ASSERT_GE(index, 0) << name;
    CWnd& button = *panel.Package().Buttons()[static_cast<std::size_t>(index)];
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(3, 3));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELONG(3, 3));
    test_support::PumpEvents();
  }
  // The user lets go of a bar at a position.
  void Release(CEqualizerWindow& panel, const std::string& name, int position) {
    // Setting the position alone sends nothing; the progress notification carrying the bar's index
    // is what makes the panel take the bar's value as a user release. A name with no matching bar
    // passes -1.
    panel.SetSliderPos(name, position);
    panel.OnSkinProgressNotify(BarIndex(panel, name));
  }
  // Keeps only SetEqualizer calls whose first argument is 0 and drops that argument. CountOf, by
  // contrast, counts every SetEqualizer call whatever its first argument.
  std::vector<std::vector<std::intptr_t>> Applied() const {
    std::vector<std::vector<std::intptr_t>> sent;
    for (const FakeVMPlayer::Call& call : engine_->CallsOf("SetEqualizer"))
      if (call.args[0] == 0) sent.push_back(std::vector<std::intptr_t>(call.args.begin() + 1, call.args.end()));
    return sent;
  }
  // Activation is asynchronous, so this waits until the widget reports itself active.
  static void Activate(CWnd& window) {
    window.Widget()->activateWindow();
    test_support::WaitUntilPumped([&] { return window.Widget()->isActiveWindow(); });
  }
  // Only a key press is sent, straight to the panel's widget, with no matching release.
  static void Key(CWnd& window, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
    QCoreApplication::sendEvent(window.Widget(), &press);
  }

  // Declared first, so the temporary folder is destroyed after every other member.
  test_support::TempFolder folder_;
  RecordingOwner owner_;
  FakeVMPlayer* engine_ = nullptr;
  std::unique_ptr<CEqualizerWindow> equalizer_;
  std::unique_ptr<CPlaylistWindow> playlist_;
  std::vector<std::string> errors_;
};

void FillList(CListBoxEx& list) {
  const char* titles[] = {"月光下的凤尾竹", "Overture",
                          "一首名字非常非常长的歌曲：在遥远的地方有一位好姑娘，人们走过她的帐房都要回头留恋地张望 (Extended Live Version 2024)",
                          "茉莉花 - 民乐合奏", "A very long English title that cannot possibly fit into the playlist row at all",
                          "Track 06"};
  int seconds = 185;
  for (const char* title : titles) {
    list.Items().InsertItem(title, std::string("file:///music/") + title + ".mp3", seconds, -1);
    seconds += 47;
  }
}

// Packing into an LPARAM must keep the negative coordinates of screens left of or above the
// primary one. The cases include both 16-bit limits, -32768 and 32767.
TEST(PanelMessagesTest, RightClickPointsAreSignExtended) {
  struct Case {
    POINT point;
  };
  for (const Case c : {Case{{10, 20}}, Case{{-200, -30}}, Case{{-1, 32767}}, Case{{-32768, 0}}, Case{{1919, -1080}}}) {
    const POINT back = UnpackScreenPoint(PackScreenPoint(c.point));
    EXPECT_EQ(back.x, c.point.x);
    EXPECT_EQ(back.y, c.point.y);
  }
}

// The default equalizer file yields a 320 by 116 window whose point (0, 0) lies outside the mask
// region. It has four buttons and eleven bars, among them one for every band name.
TEST_F(PanelsTest, SizeRegionAndElementsComeFromThePanelFile) {
  CEqualizerWindow& eq = OpenEqualizer();
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  EXPECT_FALSE(eq.IsWindowVisible()) << "made hidden; the owner shows it";
  RECT rect;
  eq.GetWindowRect(&rect);
  EXPECT_EQ(rect.right - rect.left, 320);
  EXPECT_EQ(rect.bottom - rect.top, 116);
  CRgn region;
  ASSERT_NE(eq.GetWindowRgn(&region), RGN_ERROR);
  EXPECT_FALSE(region.PtInRegion(0, 0)) << "rounded corners";
  EXPECT_TRUE(region.PtInRegion(160, 58));
  EXPECT_EQ(eq.Package().Buttons().size(), 4u);
  EXPECT_EQ(eq.Package().ProgressBars().size(), 11u);
  for (const char* band : CEqualizerWindow::BandNames()) EXPECT_GE(BarIndex(eq, band), 0) << band;
  EXPECT_TRUE(eq.Widget()->windowFlags().testFlag(Qt::Tool)) << "a tool window of the owner";
  EXPECT_EQ(eq.LoadedFile(), (SkinFolder("default") / "equalizer.ini").string());
}

// Each pass starts at (100, 300) and drags by (3, moveY - 100). Without snapping the window lands
// at left 103 and top owner.bottom + 6; with snapping the top is pulled up to owner.bottom while
// left stays 103. The null snap window has to be tolerated.
TEST_F(PanelsTest, DraggingSnapsUnderTheOwnerAndFollowsExactlyWithSnappingOff) {
  CEqualizerWindow& eq = OpenEqualizer();
  eq.AddSnapWindow(&owner_);
  eq.AddSnapWindow(nullptr);
  RECT owner;
  owner_.GetWindowRect(&owner);
  for (const bool snapping : {true, false}) {
    eq.SetSnapEnabled(snapping);
    eq.Widget()->move(100, 300);
    eq.ShowWindow(true);
    test_support::PumpEvents();
    // The top comes 6 pixels below the owner's bottom edge, overlapping it.
    const int moveY = 100 + (owner.bottom + 6 - 300);
    eq.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(30, 100));
    eq.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(33, moveY));
    eq.SendMessage(WM_LBUTTONUP, 0, MAKELONG(33, moveY));
    RECT rect;
    eq.GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 103) << snapping;
    EXPECT_EQ(rect.top, snapping ? owner.bottom : owner.bottom + 6);
  }
  // MoveBy starts from the last, unsnapped position: 103 - 3 gives 100, and owner.bottom + 6 + 10
  // gives owner.bottom + 16.
  eq.MoveBy(-3, 10);
  RECT rect;
  eq.GetWindowRect(&rect);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, owner.bottom + 16);
}

TEST_F(PanelsTest, RightClickKeysAndCloseReachTheOwner) {
  // X is mapped to 32800 and Alt+G to 32794; the table is emptied again at the end of the test.
  platform::ui::RegisterAcceleratorResource(CSkinPanel::kAccelerators, {{FVIRTKEY, 'X', 32800}, {FVIRTKEY | FALT, 'G', 32794}});
  CEqualizerWindow& eq = OpenEqualizer();
  eq.ShowWindow(true);
  // The global position (-200, -30) lies off the primary screen. The owner must get it back
  // through the packed lParam, with the panel's handle in wParam.
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(30, 100), QPoint(-200, -30));
  QCoreApplication::sendEvent(eq.Widget(), &rightClick);
  ASSERT_EQ(owner_.messages.size(), 1u);
  EXPECT_EQ(owner_.messages[0].message, kMessagePanelRightClick);
  EXPECT_EQ(owner_.messages[0].wParam, reinterpret_cast<WPARAM>(eq.GetSafeHwnd()));
  const POINT at = UnpackScreenPoint(owner_.messages[0].lParam);
  EXPECT_EQ(at.x, -200);
  EXPECT_EQ(at.y, -30) << "a screen above the primary one";

  // The panel is made the active window before the keys are sent straight to its widget.
  Activate(eq);
  ASSERT_TRUE(eq.Widget()->isActiveWindow());
  Key(eq, Qt::Key_X);
  Key(eq, Qt::Key_G, Qt::AltModifier);
  Key(eq, Qt::Key_Escape);
  Key(eq, Qt::Key_Return);
  test_support::PumpEvents();
  EXPECT_EQ(owner_.Commands(), (std::vector<UINT>{32800, 32794})) << "accelerators reach the owner; Esc and Enter do nothing";
  EXPECT_TRUE(eq.IsWindowVisible());

  // The close button and WM_CLOSE each report kCommandEqualizerClosed to the owner once, and
  // neither hides the panel.
  Click(eq, "CLOSEBTN_FUNCTION");
  eq.SendMessage(WM_CLOSE);
  test_support::PumpEvents();
  EXPECT_EQ(owner_.Commands(), (std::vector<UINT>{32800, 32794, kCommandEqualizerClosed, kCommandEqualizerClosed}));
  EXPECT_TRUE(eq.IsWindowVisible()) << "only the owner hides a panel";
  platform::ui::RegisterAcceleratorResource(CSkinPanel::kAccelerators, {});
}

TEST_F(PanelsTest, SwitchBarsAndPresetsDriveTheEngine) {
  // The ini's EQBase 4 and EQData 1,2,3 must show as bar positions 10, 2, 5 and 7, and unlisted
  // bands as 0. These expectations equal the stored values times 2.5, cut toward zero. Releases
  // map back the same way: 25 gives 10, and -13 gives -5.
  std::ofstream(IniPath()) << "[MAIN_SETUP]\nEQBase=4\nEQData=1,2,3\n";
  CEqualizerWindow& eq = OpenEqualizer();
  EXPECT_EQ(eq.GetSliderPos(CEqualizerWindow::kPreamp), 10);
  EXPECT_EQ(eq.GetSliderPos("60BAND_POS"), 2);
  EXPECT_EQ(eq.GetSliderPos("170BAND_POS"), 5);
  EXPECT_EQ(eq.GetSliderPos("310BAND_POS"), 7);
  EXPECT_EQ(eq.GetSliderPos("16BAND_POS"), 0);

  // Switched off: the value is kept, nothing is sent.
  Release(eq, "60BAND_POS", 25);
  Release(eq, CEqualizerWindow::kPreamp, -13);
  EXPECT_EQ(eq.Values().bands[0], 10);
  EXPECT_EQ(eq.Values().preamp, -5);
  EXPECT_EQ(engine_->CountOf("SetEqualizer"), 0);

  // Switching on sends one set: preamp -5, then 10, then ten band values. Those are 10 from the
  // released 60 band, 2 and 3 from the ini, and zeros after.
  Click(eq, CEqualizerWindow::kSwitch);
  EXPECT_EQ(eq.GetButtonState(CEqualizerWindow::kSwitch), 1);
  ASSERT_EQ(Applied().size(), 1u);
  EXPECT_EQ(Applied()[0], (std::vector<std::intptr_t>{-5, 10, 10, 2, 3, 0, 0, 0, 0, 0, 0, 0}));
  Click(eq, CEqualizerWindow::kSwitch);
  ASSERT_EQ(Applied().size(), 2u);
  EXPECT_EQ(Applied()[1], (std::vector<std::intptr_t>{0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})) << "off: preamp 0, ten zeros";

  // "摇滚型" from the preset menu turns the switch on and applies.
  std::vector<std::string> texts;
  // Records each entry's text, with "-" for separators, and answers 32812 as the chosen command.
  CMenu::SetTrackHook([&](QMenu& menu) -> UINT {
    for (const QAction* action : menu.actions()) texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return 32812;
  });
  // Cleared so that Applied holds only what the preset choice sends.
  engine_->ClearCalls();
  Click(eq, "SETUPBTN_FUNCTION");
  test_support::PumpEvents();
  ASSERT_GE(texts.size(), 10u);
  EXPECT_EQ(texts[0], "所有频段复零");
  EXPECT_EQ(texts[1], "-");
  EXPECT_EQ(texts[7], "摇滚型");
  EXPECT_EQ(eq.GetButtonState(CEqualizerWindow::kSwitch), 1);
  ASSERT_EQ(Applied().size(), 1u);
  // The preamp stays -5 while the preset replaces all ten bands. Band 3's -7 shows as position
  // -17, which is -7 times 2.5 cut toward zero.
  EXPECT_EQ(Applied()[0], (std::vector<std::intptr_t>{-5, 10, 8, 6, -7, -8, -5, 6, 8, 10, 10, 10}));
  EXPECT_EQ(eq.GetSliderPos("310BAND_POS"), -17);

  // "所有频段复零" with the switch off changes only the bars.
  Click(eq, CEqualizerWindow::kSwitch);
  engine_->ClearCalls();
  eq.SendMessage(WM_COMMAND, 32807);
  EXPECT_EQ(eq.GetButtonState(CEqualizerWindow::kSwitch), 0);
  EXPECT_EQ(eq.GetSliderPos("60BAND_POS"), 0);
  EXPECT_EQ(engine_->CountOf("SetEqualizer"), 0);

  // An engine that cannot take an equalizer now gets only the probe.
  eq.SendMessage(WM_COMMAND, 32813);
  engine_->ClearCalls();
  // With SetEqualizer answering kPlayerNotNow, ApplyEqualizer(true) must make exactly one
  // SetEqualizer call of any kind.
  engine_->SetResult("SetEqualizer", kPlayerNotNow);
  eq.ApplyEqualizer(true);
  EXPECT_EQ(engine_->CountOf("SetEqualizer"), 1);

  // Commands that are not presets go to the owner.
  eq.SendMessage(WM_COMMAND, 32797);
  EXPECT_EQ(owner_.Commands(), std::vector<UINT>{32797});

  // Destroying the panel writes its current values to the ini: preamp -5 and the bands left by
  // command 32813.
  eq.DestroyWindow();
  const std::string saved = ReadAll(IniPath());
  EXPECT_NE(saved.find("EQBase=-5"), std::string::npos) << saved;
  EXPECT_NE(saved.find("EQData=8,8,8,5,0,-4,-8,-9,-9,-8"), std::string::npos) << saved;
}

// Switch, auto switch and the band values from command 32809 must survive loading the 400-wide
// aurora skin. The stored preamp 8, which is position 20 divided by 2.5, is kept even though the
// new bar does not show it.
TEST_F(PanelsTest, ASkinChangeKeepsSwitchesAndValues) {
  ASSERT_TRUE(audioskin::WriteAudioSkin("aurora", SkinFolder("aurora")));
  CEqualizerWindow& eq = OpenEqualizer();
  Click(eq, CEqualizerWindow::kSwitch);
  Click(eq, CEqualizerWindow::kAutoSwitch);
  eq.SendMessage(WM_COMMAND, 32809);
  Release(eq, CEqualizerWindow::kPreamp, 20);
  ASSERT_TRUE(eq.LoadPanelSkin((SkinFolder("aurora") / "equalizer.ini").string()));
  RECT rect;
  eq.GetWindowRect(&rect);
  EXPECT_EQ(rect.right - rect.left, 400);
  EXPECT_EQ(eq.GetButtonState(CEqualizerWindow::kSwitch), 1);
  EXPECT_EQ(eq.GetButtonState(CEqualizerWindow::kAutoSwitch), 1);
  EXPECT_EQ(eq.GetSliderPos("60BAND_POS"), 30);
  EXPECT_EQ(eq.GetSliderPos("3KBAND_POS"), -15);
  EXPECT_EQ(eq.GetSliderPos(CEqualizerWindow::kPreamp), 0) << "the new preamp bar shows its own default";
  EXPECT_EQ(eq.Values().preamp, 8);
}

// A file holding only a mask entry fails to load. It gives one error that starts with the
// broken-file message and names the skin. LoadPanelSkin still returns true, and the panel keeps
// the default file and its eleven bars.
TEST_F(PanelsTest, BrokenPanelFilesFallBackOrHideThePanel) {
  fs::create_directories(SkinFolder("broken"));
  std::ofstream(SkinFolder("broken") / "equalizer.ini") << "[MAINSKIN_SETUP]\nMaskBMP=eq_mask.bmp\n";
  CEqualizerWindow& eq = OpenEqualizer();
  ASSERT_TRUE(errors_.empty());
  EXPECT_TRUE(eq.LoadPanelSkin((SkinFolder("broken") / "equalizer.ini").string()));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].rfind("该界面方案的配置文件损坏！ | ", 0), 0u);
  EXPECT_NE(errors_[0].find("界面方案名称：broken"), std::string::npos);
  EXPECT_EQ(eq.LoadedFile(), (SkinFolder("default") / "equalizer.ini").string());
  EXPECT_EQ(eq.Package().ProgressBars().size(), 11u);

  // A mask without an outline: the panel stays rectangular with its elements.
  fs::copy(SkinFolder("default"), SkinFolder("square"), fs::copy_options::recursive);
  QImage white(320, 116, QImage::Format_RGB32);
  white.fill(Qt::white);
  white.save(QString::fromStdString((SkinFolder("square") / "eq_mask.bmp").string()), "BMP");
  errors_.clear();
  EXPECT_TRUE(eq.LoadPanelSkin((SkinFolder("square") / "equalizer.ini").string()));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "数据操作错误！");
  EXPECT_EQ(eq.Package().ProgressBars().size(), 11u);

  errors_.clear();
  // The old panel's window is destroyed before its object is replaced. A fresh panel created
  // straight from the broken file reports a second error asking for reinstallation; CreatePanel
  // still succeeds, but the panel stays hidden.
  equalizer_->DestroyWindow();
  equalizer_ = std::make_unique<CEqualizerWindow>(&owner_, IniPath());
  equalizer_->SetPanelFile((SkinFolder("broken") / "equalizer.ini").string());
  ASSERT_TRUE(equalizer_->CreatePanel());
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[1], "程序出现异常失败，建议重新安装MorvaneLumora III！");
  EXPECT_FALSE(equalizer_->IsWindowVisible());
}

// The default file list gives a 240 by 244 panel. The list's geometry and its text, background and
// scroll colours must equal what ReadFileListInfo parses from the same file.
TEST_F(PanelsTest, PlaylistTakesItsPlaceAndColoursFromTheFileList) {
  CPlaylistWindow& panel = OpenPlaylist();
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  RECT rect;
  panel.GetWindowRect(&rect);
  EXPECT_EQ(rect.right - rect.left, 240);
  EXPECT_EQ(rect.bottom - rect.top, 244);
  CListBoxEx& list = panel.List();
  ASSERT_NE(list.Widget(), nullptr);
  const FileListInfo info = ReadFileListInfo((SkinFolder("default") / "filelist.ini").string());
  EXPECT_EQ(list.Widget()->geometry(), QRect(info.listRect.left, info.listRect.top, info.listRect.right - info.listRect.left,
                                             info.listRect.bottom - info.listRect.top));
  EXPECT_EQ(list.TextColor(), info.textColor);
  EXPECT_EQ(list.BackColor(), info.backColor);
  EXPECT_EQ(list.ScrollColor(), info.scrollColor);

  // Another skin moves and recolours the list; a file list without TEXTCOLOR and wndrect
  // gives grey text and an empty list.
  ASSERT_TRUE(audioskin::WriteAudioSkin("aurora", SkinFolder("aurora")));
  ASSERT_TRUE(panel.LoadPanelSkin((SkinFolder("aurora") / "filelist.ini").string()));
  const FileListInfo aurora = ReadFileListInfo((SkinFolder("aurora") / "filelist.ini").string());
  EXPECT_EQ(list.Widget()->geometry().topLeft(), QPoint(aurora.listRect.left, aurora.listRect.top));
  EXPECT_EQ(list.TextColor(), aurora.textColor);
  fs::copy(SkinFolder("default"), SkinFolder("plain"), fs::copy_options::recursive);
  std::string text = ReadAll(SkinFolder("plain") / "filelist.ini");
  // Everything before [FILELIST_INFO] is kept, and that section is replaced by a background colour
  // alone, written as bytes with CRLF endings.
  text = text.substr(0, text.find("[FILELIST_INFO]")) + "[FILELIST_INFO]\r\nBKGNDCOLOR=000000\r\n";
  std::ofstream(SkinFolder("plain") / "filelist.ini", std::ios::binary | std::ios::trunc) << text;
  ASSERT_TRUE(panel.LoadPanelSkin((SkinFolder("plain") / "filelist.ini").string()));
  EXPECT_EQ(list.TextColor(), 0x808080u);
  EXPECT_EQ(list.Widget()->width(), 0);
  EXPECT_EQ(list.Widget()->height(), 0);
}

TEST_F(PanelsTest, PlaylistKeysButtonsAndMenus) {
  // Only X is registered here, so the owner's command list starts with 32800.
  platform::ui::RegisterAcceleratorResource(CSkinPanel::kAccelerators, {{FVIRTKEY, 'X', 32800}});
  CPlaylistWindow& panel = OpenPlaylist();
  CListBoxEx& list = panel.List();
  FillList(list);
  list.Items().SelectOnly(0, true);
  panel.ShowWindow(true);
  Activate(panel);
  ASSERT_TRUE(panel.Widget()->isActiveWindow());
  panel.Widget()->setFocus();
  ASSERT_FALSE(list.HasFocus());
  const int before = list.Items().GetFocusIndex();
  Key(panel, Qt::Key_Down);
  EXPECT_EQ(list.Items().GetFocusIndex(), before + 1) << "Down reaches the list without its focus";
  Key(panel, Qt::Key_Escape);
  Key(panel, Qt::Key_X);
  test_support::PumpEvents();
  EXPECT_TRUE(panel.IsWindowVisible());
  EXPECT_EQ(owner_.Commands(), std::vector<UINT>{32800});

  // The list asks to play: the owner hears 1324.
  panel.SendMessage(kMessageListNotify);
  // There are two messages because the accelerator's WM_COMMAND came first and the play request
  // second.
  ASSERT_EQ(owner_.messages.size(), 2u);
  EXPECT_EQ(owner_.messages[1].message, kMessagePlayListItem);

  // Button menus: the add menu's entries; "选择全部", then "删除全部文件".
  std::vector<std::string> texts;
  UINT choice = 0;
  // The hook clears texts for each menu, so texts holds the entries of the last menu shown. It
  // answers the current choice, and 0 picks nothing.
  CMenu::SetTrackHook([&](QMenu& menu) -> UINT {
    texts.clear();
    for (const QAction* action : menu.actions()) texts.push_back(action->text().toStdString());
    return choice;
  });
  Click(panel, "ADDBTN_FUNCTION");
  EXPECT_EQ(texts, (std::vector<std::string>{"添加文件", "添加目录", "添加网址"}));
  // 32783 selects every item; 32781 then inverts the selection, leaving item 2 unselected; 32780
  // deletes all items.
  choice = 32783;
  Click(panel, "SELBTN_FUNCTION");
  test_support::PumpEvents();
  for (int i = 0; i < list.Items().GetCount(); ++i) EXPECT_EQ(list.Items().IsSelected(i), 1) << i;
  choice = 32781;
  Click(panel, "SELBTN_FUNCTION");
  test_support::PumpEvents();
  EXPECT_EQ(list.Items().IsSelected(2), 0) << "inverted";
  choice = 32780;
  Click(panel, "DELBTN_FUNCTION");
  test_support::PumpEvents();
  EXPECT_EQ(list.Items().GetCount(), 0);
  EXPECT_EQ(texts, (std::vector<std::string>{"删除所选文件", "删除全部文件"}));

  // The close button reports kCommandPlaylistClosed after the earlier 32800.
  Click(panel, "CLOSE_FUNCTION");
  EXPECT_EQ(owner_.Commands(), (std::vector<UINT>{32800, kCommandPlaylistClosed}));
  platform::ui::RegisterAcceleratorResource(CSkinPanel::kAccelerators, {});
}

// The grab width, 240 or 300, confirms each skin's size. Each panel is destroyed before the next
// is opened, because OpenPlaylist replaces playlist_.
TEST_F(PanelsTest, PlaylistScreenshotsWithChineseAndOverlongTitles) {
  ASSERT_TRUE(audioskin::WriteAudioSkin("aurora", SkinFolder("aurora")));
  for (const std::string skin : {"default", "aurora"}) {
    CPlaylistWindow& panel = OpenPlaylist(skin);
    FillList(panel.List());
    panel.List().Items().SetCurrentIndex(1);
    panel.List().Items().SelectOnly(3, true);
    panel.ShowWindow(true);
    test_support::PumpEvents();
    const QImage shot = panel.Widget()->grab().toImage();
    EXPECT_EQ(shot.width(), skin == "default" ? 240 : 300);
    ASSERT_TRUE(shot.save(QString::fromStdString((ScreenshotFolder() / ("playlist_" + skin + ".png")).string())));
    playlist_->DestroyWindow();
    playlist_.reset();
  }
}

// Each skin gets preset 32812 and preamp position 20, then is grabbed in both its active and
// inactive looks. The looks are triggered by sending activation events rather than by moving the
// real focus.
TEST_F(PanelsTest, EqualizerScreenshotsInBothSkins) {
  ASSERT_TRUE(audioskin::WriteAudioSkin("aurora", SkinFolder("aurora")));
  for (const std::string skin : {"default", "aurora"}) {
    CEqualizerWindow& eq = OpenEqualizer(skin);
    eq.SendMessage(WM_COMMAND, 32812);
    eq.SetSliderPos(CEqualizerWindow::kPreamp, 20);
    eq.ShowWindow(true);
    for (const bool active : {true, false}) {
      QEvent event(active ? QEvent::WindowActivate : QEvent::WindowDeactivate);
      QCoreApplication::sendEvent(eq.Widget(), &event);
      const QImage shot = eq.Widget()->grab().toImage();
      EXPECT_EQ(shot.width(), skin == "default" ? 320 : 400);
      ASSERT_TRUE(shot.save(QString::fromStdString(
          (ScreenshotFolder() / ("equalizer_" + skin + (active ? "_active.png" : "_inactive.png"))).string())));
    }
    equalizer_->DestroyWindow();
    equalizer_.reset();
  }
}

}  // namespace
