/*
 * Tests CMainCommands, which turns command ids, wheel notches, dropped files and menu choices into
 * calls on a CEngineHost and the FakeVMPlayer engine behind it, and into user-interface actions on
 * IMainDialogSite. DialogSite records skin element states, OSD texts, actions, messages and
 * started programs. HostSite collects the host's OSD ids and requests for files. The engine
 * records each call with its arguments, and Args picks out one of them. Settings persist to
 * video.ini in a temporary folder.
 */
#include "programs/varnplayer/core/main_commands.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/disc/drive_table.h"
#include "programs/varnplayer/core/cd_door.h"
#include "temp_folder.h"
#include "tests/support/fake_vm_player.h"
#include "toolkit/core/ini_file.h"

namespace {
using namespace varnplayer;
using varnplayer_test::TempFolder;

// Every answer is fixed. It only counts the host's OSD ids and its requests for media files.
class HostSite : public IEngineHostSite {
 public:
  bool IsHostEnabled() override { return true; }
  void ShowOsdText(int id) override { osd.push_back(id); }
  void ShowOpenError() override {}
  bool AskPlayInsertedDisc() override { return true; }
  void OpenMediaFiles() override { ++askedForFiles; }
  void OnMediaChanged() override {}
  void UpdateControlStates() override {}
  void OnPlayStateChanged(int) override {}
  void CloseMultiPicture() override {}
  void DestroyVideoWindow() override {}
  std::vector<int> osd;
  int askedForFiles = 0;
};

class DialogSite : public IMainDialogSite {
 public:
  bool IsMainDialogEnabled() override { return enabled; }
  void EnableMainDialog(bool enable) override { enabled = enable; }
  // Keeps the last state per skin element, so a test reads the final state of a button.
  void SetSkinElementState(SkinElement element, int state) override { skin[element] = state; }
  void ShowOsdText(const std::string& text) override { osd.push_back(text); }
  void PostShowOptions(int page) override { actions.push_back("options " + std::to_string(page)); }
  void CaptureFrame() override { actions.push_back("capture"); }
  void OpenMediaFiles() override { actions.push_back("open files"); }
  void ShowPlaySourceSheet(int page) override { actions.push_back("sheet " + std::to_string(page)); }
  void ShowAboutBox() override { actions.push_back("about"); }
  void ShowHelp() override { actions.push_back("help"); }
  void SetVideoFullScreen(bool on) override { actions.push_back(on ? "full screen" : "window"); }
  void ToggleVideoFullScreen() override { actions.push_back("toggle full screen"); }
  void ResizeVideoToPicture() override { actions.push_back("resize"); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool IsSpeakerMuted() override { return muted; }
  void SetSpeakerMute(bool mute) override { muted = mute; }
  void RememberTwoChannelMode(int mode) override { twoChannelMode = mode; }
  // Every drive reports the same serial, and a serial of 0 makes a disc unusable for bookmarks.
  DWORD VolumeSerial(const std::string&) override { return serial; }
  bool StartProgram(const std::string& path, const std::vector<std::string>& args) override {
    started.push_back({path, args});
    return true;
  }
  // Only the one path named in missingProgram is reported as absent.
  bool ProgramExists(const std::string& path) override { return path != missingProgram; }
  // A symbolic link resolves to the canonical path of its target; anything else answers an empty
  // string.
  std::string ResolveShortcut(const std::string& path) override {
    std::error_code error;
    return std::filesystem::is_symlink(path, error) ? std::filesystem::canonical(path, error).string() : std::string();
  }

  bool enabled = true;
  bool muted = false;
  int twoChannelMode = 0;
  DWORD serial = 4242;
  std::string missingProgram;
  std::map<SkinElement, int> skin;
  std::vector<std::string> osd, actions, messages;
  std::vector<std::pair<std::string, std::vector<std::string>>> started;
};

class MainCommands : public ::testing::Test {
 protected:
  // The test keeps its own reference on the engine, and TearDown releases it. The default disc is
  // E.
  void SetUp() override {
    engine_ = FakeVMPlayer::Create();
    engine_->AddRef();
    host_.AttachEngine(engine_);
    host_.ResetPlayState();
    settings_.defaultCd = "E:\\";
  }
  void TearDown() override { engine_->Release(); }
  // Returns the arguments of the index-th call to the operation, or an empty vector when there
  // were fewer calls.
  std::vector<std::intptr_t> Args(const std::string& operation, std::size_t index = 0) {
    const auto calls = engine_->CallsOf(operation);
    return index < calls.size() ? calls[index].args : std::vector<std::intptr_t>{};
  }
  // The engine's values are changed under its lock.
  void SetState(int state) {
    auto lock = engine_->Lock();
    engine_->values().state = state;
  }

  TempFolder folder_;
  CVideoSettings settings_{folder_ / "video.ini", folder_.path()};
  HostSite hostSite_;
  CEngineHost host_{settings_, hostSite_};
  DialogSite site_;
  FakeVMPlayer* engine_ = nullptr;
  // Declared last, so it is built after the host, the settings and the dialog site it is given.
  CMainCommands commands_{host_, settings_, site_};
};

// The cases run in order against one commands object. The remembered two-channel mode is 1 after
// stereo and stays 1 through left and right, and mixed channels change it to 4.
TEST_F(MainCommands, ChannelCommandsSetButtonsTextAndMode) {
  struct Case {
    UINT id;
    int right, left;
    const char* text;
    int mode;
    int remembered;
  } cases[] = {
      {kCmdStereo, 0, 0, "立体声", 1, 1},
      {kCmdLeftChannel, 1, 0, "左声道", 2, 1},
      {kCmdRightChannel, 0, 1, "右声道", 3, 1},
      {kCmdMixedChannels, 0, 0, "立体混合声", 4, 4},
  };
  for (const Case& c : cases) {
    engine_->ClearCalls();
    ASSERT_TRUE(commands_.OnCommand(c.id));
    EXPECT_EQ(site_.skin[SkinElement::RightSound], c.right) << c.id;
    EXPECT_EQ(site_.skin[SkinElement::LeftSound], c.left) << c.id;
    EXPECT_EQ(site_.osd.back(), c.text);
    EXPECT_EQ(Args("SetChannelMode"), (std::vector<std::intptr_t>{0, c.mode}));
    EXPECT_EQ(site_.twoChannelMode, c.remembered);
  }
}

// One notch is 120 units: +120 seeks back 10 s and -240 seeks forward 20 s. A zero delta still
// sends a forward seek of 0. The seek key uses seekGotoSec instead.
TEST_F(MainCommands, WheelSeeksTenSecondsANotchAndKeysUseTheSeekStep) {
  commands_.OnMouseWheel(120);
  commands_.OnMouseWheel(-240);
  commands_.OnMouseWheel(0);
  EXPECT_EQ(Args("SeekBackward"), (std::vector<std::intptr_t>{0, 10}));
  EXPECT_EQ(Args("SeekForward"), (std::vector<std::intptr_t>{0, 20}));
  EXPECT_EQ(Args("SeekForward", 1), (std::vector<std::intptr_t>{0, 0}));
  settings_.seekGotoSec = 30;
  commands_.OnCommand(kCmdSeekForwardKey);
  EXPECT_EQ(Args("SeekForward", 2), (std::vector<std::intptr_t>{0, 30}));
}

// 3723000 ms is 01:02:03 and 7446000 ms is 02:04:06, which gives 50%. A duration of 0 gives 0%
// instead of a division. Mute toggles, and the mute skin element is 0 while muted.
TEST_F(MainCommands, PlayTimeAndMuteShowTheirTexts) {
  {
    auto lock = engine_->Lock();
    engine_->values().positionMs = 3723000;
    engine_->values().durationMs = 7446000;
  }
  commands_.OnCommand(kCmdPlayTime);
  EXPECT_EQ(site_.osd.back(), "01:02:03 / 02:04:06 [已播放 50%]");
  {
    auto lock = engine_->Lock();
    engine_->values().durationMs = 0;
  }
  commands_.OnCommand(kCmdPlayTime);
  EXPECT_EQ(site_.osd.back(), "01:02:03 / 00:00:00 [已播放 0%]");
  commands_.OnCommand(kCmdMute);
  EXPECT_TRUE(site_.muted);
  EXPECT_EQ(site_.skin[SkinElement::MuteState], 0);
  EXPECT_EQ(site_.osd.back(), "静音");
  commands_.OnCommand(kCmdMute);
  EXPECT_FALSE(site_.muted);
  EXPECT_EQ(site_.skin[SkinElement::MuteState], 1);
  EXPECT_EQ(site_.osd.back(), "取消静音");
}

// After the preview closes, the skin options open page 6 of the options.
TEST_F(MainCommands, WhileThePreviewIsOpenOptionsHelpAndAboutDoNothing) {
  commands_.OnCommand(kCmdPreviewOpened);
  for (UINT id : {kCmdOptions, kCmdOptionsMenu, kCmdSkinOptions, kCmdHelp, kCmdHelpPlatform, kCmdAboutFromVideo})
    commands_.OnCommand(id);
  EXPECT_TRUE(site_.actions.empty());
  commands_.OnCommand(kCmdPreviewClosed);
  commands_.OnCommand(kCmdSkinOptions);
  commands_.OnCommand(kCmdHelpPlatform);
  EXPECT_EQ(site_.actions, (std::vector<std::string>{"options 6", "help"}));
}

// A folder and a missing name are skipped; with nothing usable left, the drop answers false and
// the list is unchanged. A link and a playlist replace the list: the link plays as its target, and
// b is kept while the missing entry is dropped.
TEST_F(MainCommands, DropsTakeFilesAndPlaylistsAndSkipFoldersAndMissingNames) {
  const std::string a = folder_.Write("m/a.mpg", "x").string();
  const std::string b = folder_.Write("m/b.mpg", "x").string();
  const std::string list = folder_.Write("m/list.vpl", b + "\n" + (folder_ / "gone.mpg").string() + "\n").string();
  const std::string deadList = folder_.Write("m/dead.vpl", (folder_ / "gone.mpg").string() + "\n").string();
  std::filesystem::create_symlink(a, folder_ / "link.mpg");
  host_.fileList.Add("/old.mpg");
  host_.fileListIndex = 0;

  EXPECT_FALSE(commands_.OnDropFiles({(folder_ / "m").string(), (folder_ / "nothing.mpg").string()}));
  EXPECT_EQ(host_.fileList.GetCount(), 1);

  host_.fileList.Add("/old2.mpg");
  host_.fileListIndex = 1;
  EXPECT_TRUE(commands_.OnDropFiles({(folder_ / "link.mpg").string(), list}));
  ASSERT_EQ(host_.fileList.GetCount(), 2);
  EXPECT_STREQ(host_.fileList.GetAt(1), b.c_str());
  EXPECT_EQ(host_.fileListIndex, 0);
  EXPECT_EQ(host_.playMode, kPlayModeFileList);
  ASSERT_EQ(engine_->CountOf("Open"), 1);
  EXPECT_EQ(engine_->CallsOf("Open")[0].text, "file:" + std::filesystem::canonical(a).string());

  // A playlist of missing files is accepted: the list is emptied and files are asked for.
  EXPECT_TRUE(commands_.OnDropFiles({deadList}));
  EXPECT_EQ(host_.fileList.GetCount(), 0);
  EXPECT_EQ(hostSite_.askedForFiles, 1);
}

// The resume position is 60000 ms plus skipLength 5 × 1000 = 65000. Only the disc mode 66 also
// restores the chapter. During Open the record reads 0, and it is written back once the source
// opens. Mode 64 refills the file list and 65 the opened files.
TEST_F(MainCommands, ResumeReopensByModeAndClearsTheRecordWhileOpening) {
  struct Case {
    int mode;
    std::string source;
    std::string address;
    bool chapter;
  } cases[] = {
      {64, "/m/a.mpg", "file:/m/a.mpg", false},
      {65, "/m/b.mpg", "file:/m/b.mpg", false},
      {66, "disk:E:\\", "disk:E:\\", true},
  };
  settings_.skipLength = 5;
  for (const Case& c : cases) {
    engine_->ClearCalls();
    const CIniFile ini(settings_.IniPath());
    settings_.SaveResumeSource(c.mode, c.source.c_str());
    settings_.SaveResumePosition(60000);
    settings_.SaveResumeChapter(3);
    std::string modeWhileOpening;
    engine_->OnCall("Open", [&](const FakeVMPlayer::Call&) {
      modeWhileOpening = std::to_string(ini.GetHex(kAssistantSetup, "PlayMode", 99));
      return kPlayerOk;
    });
    commands_.OnCommand(kCmdResume);
    EXPECT_EQ(modeWhileOpening, "0") << c.mode;
    EXPECT_EQ(engine_->CallsOf("Open").at(0).text, c.address);
    EXPECT_EQ(engine_->CountOf("PlayChapter"), c.chapter ? 1 : 0);
    EXPECT_EQ(Args("SetPosition"), (std::vector<std::intptr_t>{0, 65000}));
    EXPECT_EQ(host_.playMode, c.mode);
    EXPECT_EQ(static_cast<int>(ini.GetHex(kAssistantSetup, "PlayMode", 0)), c.mode);
    EXPECT_EQ(ini.GetString(kAssistantSetup, "SourceFile"), c.source);
  }
  EXPECT_STREQ(host_.fileList.GetAt(0), "/m/a.mpg");
  EXPECT_STREQ(host_.openedFiles.GetAt(0), "/m/b.mpg");

  // A record without a position does nothing; one that fails to open stays cleared.
  engine_->ClearCalls();
  settings_.SaveResumePosition(0);
  commands_.OnCommand(kCmdResume);
  EXPECT_EQ(engine_->CountOf("Open"), 0);
  settings_.SaveResumePosition(1000);
  engine_->OnCall("Open", [](const FakeVMPlayer::Call&) { return kPlayerFailed; });
  commands_.OnCommand(kCmdResume);
  EXPECT_EQ(engine_->CountOf("Play"), 0);
  EXPECT_EQ(CIniFile(settings_.IniPath()).GetHex(kAssistantSetup, "PlayMode", 0), 0u);
}

// Drive E is mapped to the temporary folder and doors go to the drive table. The toggle follows
// the drive's real door: it closes a door opened elsewhere even though doorOpen already says 0.
TEST_F(MainCommands, DoorToggleMovesAVirtualDrivesDoorAndStopsAPlayingDisc) {
  folder_.Write("drives.ini", "[Drives]\nE=" + folder_.path().string() + "\n");
  const CdDoorControl previous = SetCdDoorControl(nullptr);
  host_.playMode = kPlayModeDisc;
  commands_.ToggleDiscDoor();  // not playing: no Close
  EXPECT_EQ(engine_->CountOf("Close"), 0);
  EXPECT_EQ(settings_.doorOpen, 1);
  EXPECT_TRUE(platform::disc::FindDrive('E')->doorOpen);
  SetState(kStatePlaying);
  commands_.ToggleDiscDoor();
  EXPECT_EQ(engine_->CountOf("Close"), 1);
  EXPECT_EQ(settings_.doorOpen, 0);
  EXPECT_FALSE(platform::disc::FindDrive('E')->doorOpen);

  settings_.defaultCd = "E:\\";
  ASSERT_EQ(SetCdDoor(1, 'E'), 1);  // opened elsewhere: the next press closes it
  commands_.ToggleDiscDoor();
  EXPECT_FALSE(platform::disc::FindDrive('E')->doorOpen);
  EXPECT_EQ(settings_.doorOpen, 0);
  SetCdDoorControl(previous);
}

// Loop modes 0, 1 and 2 become engine play modes 1, 2 and 3, and the unknown mode 7 sends nothing.
TEST_F(MainCommands, LoopModesMapToEnginePlayModes) {
  for (int loop : {0, 1, 2, 7}) {
    host_.loopMode = loop;
    commands_.ApplyLoopMode();
  }
  ASSERT_EQ(engine_->CountOf("SetPlayMode"), 3);
  EXPECT_EQ(Args("SetPlayMode", 0), std::vector<std::intptr_t>{1});
  EXPECT_EQ(Args("SetPlayMode", 1), std::vector<std::intptr_t>{2});
  EXPECT_EQ(Args("SetPlayMode", 2), std::vector<std::intptr_t>{3});
}

TEST_F(MainCommands, SiblingsAndTheConverterStartWithTheirArguments) {
  for (UINT id : {kCmdStartAudioPlayer, kCmdStartAudioConverter, kCmdStartVideoConverter, kCmdStartDiscServer})
    commands_.OnCommand(id);
  ASSERT_EQ(site_.started.size(), 3u);  // 3057 is a program outside the suite
  EXPECT_EQ(site_.started[0].first, "varnamp");
  EXPECT_EQ(site_.started[1].first, "tools/varnripper/varnripper");
  EXPECT_EQ(site_.started[2].first, "discsprite");

  // The converter gets no argument in kPlayModeNone, the file: address of the current listed file
  // in file list mode, and the default drive in disc mode. A missing converter shows a message and
  // starts nothing.
  site_.started.clear();
  host_.playMode = kPlayModeNone;
  commands_.LaunchConverter();
  host_.playMode = kPlayModeFileList;
  host_.fileList.Add("/m/a b.mpg");
  commands_.LaunchConverter();
  host_.playMode = kPlayModeDisc;
  commands_.LaunchConverter();
  ASSERT_EQ(site_.started.size(), 3u);
  EXPECT_EQ(site_.started[0].first, "tools/vpsprite/vpsprite");
  EXPECT_TRUE(site_.started[0].second.empty());
  EXPECT_EQ(site_.started[1].second, std::vector<std::string>{"file:/m/a b.mpg"});
  EXPECT_EQ(site_.started[2].second, std::vector<std::string>{"disk:E:\\"});

  site_.missingProgram = "tools/vpsprite/vpsprite";
  commands_.LaunchConverter();
  EXPECT_EQ(site_.started.size(), 3u);
  EXPECT_EQ(site_.messages, std::vector<std::string>{"视频转换器没有安装或已经损坏，请重新安装！"});
}

// The window is 50 entries starting 25 before the current item, clamped to the list. For example,
// with 120 items and current item 80 it starts at 55, and with current item 119 at 120 - 50 = 70.
// With 51 files at index 50 it starts at 1, so ids 2000 to 2049 show f1 to f50.
TEST_F(MainCommands, ItemMenuKeepsFiftyEntriesAroundTheCurrentItem) {
  EXPECT_EQ(ItemMenuWindowStart(10, 7), 0);
  EXPECT_EQ(ItemMenuWindowStart(120, 3), 0);
  EXPECT_EQ(ItemMenuWindowStart(120, 80), 55);
  EXPECT_EQ(ItemMenuWindowStart(120, 119), 70);

  host_.playMode = kPlayModeFileList;
  for (int i = 0; i < 51; ++i) host_.fileList.Add("/m/f" + std::to_string(i) + ".mpg");
  host_.fileListIndex = 50;
  auto menu = commands_.BuildItemMenu();
  ASSERT_EQ(menu.size(), 50u);
  EXPECT_EQ(menu.front().text, "f1.mpg");
  EXPECT_EQ(menu.back().id, 2049u);
  EXPECT_TRUE(menu.back().checked);
  // No entry id reaches the bookmark or drive ranges.
  for (const MenuEntry& entry : menu) EXPECT_LT(entry.id, kBookmarkMenuFirstId);
  EXPECT_TRUE(commands_.OnMenuCommand(2000));  // file 1 of the window
  EXPECT_EQ(host_.fileListIndex, 1);
  EXPECT_FALSE(commands_.OnMenuCommand(2000));  // the same entry again: it plays already
  EXPECT_EQ(engine_->CountOf("PlayChapter"), 0);
}

// Chapters take ids from 2000 in order, so 2001 is the current chapter 2 and is refused. 2002
// plays chapter 3.
TEST_F(MainCommands, DiscItemMenuTicksTheChapterAndSkipsTheCurrentOne) {
  host_.playMode = kPlayModeDisc;
  {
    auto lock = engine_->Lock();
    engine_->values().chapterCount = 3;
    engine_->values().currentChapter = 2;
  }
  const auto menu = commands_.BuildItemMenu();
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[1].text, "节目段落 02");
  EXPECT_TRUE(menu[1].checked);
  EXPECT_FALSE(commands_.OnMenuCommand(2001));
  EXPECT_TRUE(commands_.OnMenuCommand(2002));
  EXPECT_EQ(Args("PlayChapter"), (std::vector<std::intptr_t>{0, 0, 3}));
}

// No bookmark is added while the disc is not playing, or when its serial is 0. The added one shows
// chapter 2 at 5000 ms. Choosing it only sets the position, because that chapter plays already,
// and 2051 has no entry.
TEST_F(MainCommands, BookmarksNeedAPlayingDiscWithASerialAndJumpWithinTheDisc) {
  host_.playMode = kPlayModeDisc;
  {
    auto lock = engine_->Lock();
    engine_->values().hasVideo = 1;
    engine_->values().chapterCount = 4;
    engine_->values().currentChapter = 2;
    engine_->values().positionMs = 5000;
    engine_->values().durationMs = 9000;
  }
  commands_.OnCommand(kCmdAddBookmark);  // not playing
  bool enabled = true;
  EXPECT_TRUE(commands_.BuildBookmarkMenu(&enabled).empty());
  EXPECT_FALSE(enabled);
  SetState(kStatePlaying);
  site_.serial = 0;
  commands_.OnCommand(kCmdAddBookmark);
  site_.serial = 4242;
  EXPECT_TRUE(commands_.BuildBookmarkMenu(&enabled).empty());
  commands_.OnCommand(kCmdAddBookmark);
  const auto menu = commands_.BuildBookmarkMenu(&enabled);
  EXPECT_TRUE(enabled);
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0].id, 2050u);
  EXPECT_EQ(menu[0].text, "第2章 00:00:05");
  EXPECT_TRUE(commands_.OnMenuCommand(2050));
  EXPECT_EQ(engine_->CountOf("PlayChapter"), 0);  // chapter 2 plays already
  EXPECT_EQ(Args("SetPosition"), (std::vector<std::intptr_t>{0, 5000}));
  EXPECT_FALSE(commands_.OnMenuCommand(2051));
}

// Drive ids start at 2100 by index, so 2101 is G and 2102 lies past the two drives. PlayDrive
// ignores a negative index.
TEST_F(MainCommands, DriveMenuAndMessagePlayOnlyKnownDrives) {
  {
    auto lock = engine_->Lock();
    engine_->values().cdDrives = {"D:\\", "G:\\"};
  }
  commands_.RefreshDrives();
  ASSERT_EQ(commands_.Drives().size(), 2u);
  EXPECT_FALSE(commands_.OnMenuCommand(2102));
  commands_.PlayDrive(-1);
  EXPECT_EQ(engine_->CountOf("Open"), 0);
  EXPECT_TRUE(commands_.OnMenuCommand(2101));
  EXPECT_EQ(settings_.defaultCd, "G:\\");
  EXPECT_EQ(host_.playMode, kPlayModeDisc);
  EXPECT_EQ(engine_->CallsOf("Open").at(0).text, "disk:G:\\");
}

}  // namespace
