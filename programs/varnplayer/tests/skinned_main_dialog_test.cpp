// The skinned main dialog against the fake engine: skin loading and fallback, the skin
// functions, bars, knob and displays, and screenshots of the default and compact skins.
#include <gtest/gtest.h>

#include <fstream>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWidget>

#include "platform/ui/menu.h"
#include "platform/ui/win_defs.h"
#include "programs/varnplayer/core/wave_volume.h"
#include "programs/varnplayer/ui/video_player_dialog.h"
#include "skin_test_support.h"
#include "temp_folder.h"
#include "tests/support/fake_vm_player.h"
#include "toolkit/ui/error_dialog.h"
#include "ui_test_support.h"

namespace {
using Log = std::vector<std::string>;

// Opens the protected operations to the test.
class TestDialog : public CVideoPlayerDialog {
 public:
  using CVideoPlayerDialog::CVideoPlayerDialog;
  using CVideoPlayerDialog::OnSkinFunction;
  using CVideoPlayerDialog::OnSkinKnob;
  using CVideoPlayerDialog::OnSkinMouseMove;
  using CVideoPlayerDialog::OnSkinProgress;
  using CVideoPlayerDialog::OnTimer;
  // The text that the video window's on-screen display shows now.
  std::string Osd() { return VideoWindow().Osd().State().Text(); }
  std::string TimeText(const std::string& name) const { return Skin().FindTimer(name)->GetText(); }
  bool Enabled(const std::string& name) const { return Skin().FindButton(name)->IsWindowEnabled(); }
  // -100 means not shown yet; ShowOptionsSheet stores the page instead of opening the sheet.
  int optionsShown = -100;
  void ShowOptionsSheet(int page) override { optionsShown = page; }
};

// Each test builds a dialog over a fresh FakeVMPlayer in a temp program folder; error dialogs are
// caught into errors as "message|detail" and answered with IDOK.
class SkinnedMainDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    toolkit::SetErrorDialogRunner([this](const toolkit::ErrorDialogRequest& r) {
      errors.push_back(r.message + "|" + r.detail);
      return IDOK;
    });
    CPlayerBaseDialog::SetEngineFactory([this]() -> IVMPlayer* {
      engine = FakeVMPlayer::Create();
      // The fixture keeps its own reference, so the engine can still be inspected once the dialog
      // lets it go; TearDown drops it.
      engine->AddRef();
      return engine;
    });
  }
  void TearDown() override {
    // The window goes first, before the factories it may use are cleared and the engine is
    // released.
    if (dialog) dialog->DestroyWindow();
    dialog.reset();
    CPlayerBaseDialog::SetEngineFactory(nullptr);
    toolkit::SetErrorDialogRunner(nullptr);
    if (engine != nullptr) engine->Release();
  }
  TestDialog& Start(bool withSkin = true) {
    // Start(false) leaves the skins folder empty to test a start without a skin.
    if (withSkin) varnplayer_test::InstallSkin(folder.path(), "default", "default");
    dialog = std::make_unique<TestDialog>(nullptr, varnplayer::CVideoSettings(folder / "video.ini", folder.path()));
    EXPECT_TRUE(dialog->Create(nullptr));
    // Lets the skin load and the first displays settle before the test looks.
    varnplayer_test::Pump(30);
    return *dialog;
  }
  // Formats each recorded call as its name followed by its arguments, as in "SeekBackward 0 10".
  Log Calls(const std::string& name) const {
    Log calls;
    for (const FakeVMPlayer::Call& call : engine->CallsOf(name)) {
      std::string text = name;
      for (auto arg : call.args) text += " " + std::to_string(arg);
      calls.push_back(text);
    }
    return calls;
  }
  void Shot(const std::string& name) {
    varnplayer_test::Pump(60);
    // Screenshots go to ../screenshots/varnplayer_skins beside the programs and are kept after the
    // test.
    const auto folderPath = test_support::ProgramPath("../screenshots/varnplayer_skins");
    std::filesystem::create_directories(folderPath);
    dialog->Widget()->grab().save(QString::fromStdString((folderPath / (name + ".png")).string()));
  }

  varnplayer_test::TempFolder folder;
  FakeVMPlayer* engine = nullptr;
  std::unique_ptr<TestDialog> dialog;
  Log errors;
};

TEST_F(SkinnedMainDialog, DefaultSkinShapesTheWindowAndStartsTheDisplays) {
  TestDialog& d = Start();
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
  // The default skin's window is 520 by 112.
  EXPECT_EQ(d.Widget()->size(), QSize(520, 112));
  CRgn region;
  d.GetWindowRgn(&region);
  EXPECT_FALSE(region.PtInRegion(0, 0));  // rounded corner
  EXPECT_TRUE(region.PtInRegion(260, 56));
  // every function of the main dialog appears once
  const char* names[] = {"EXIT_FUNCTION", "MINIMIZE_FUNCTION", "PLAY_FUNCTION", "PAUSE_FUNCTION", "STOP_FUNCTION",
                         "STEPPLAY_FUNCTION", "LAST_FUNCTION", "NEXT_FUNCTION", "PLAST_FUNCTION", "PNEXT_FUNCTION",
                         "LEFTSND_FUNCTION", "RIGHTSND_FUNCTION", "CAPTURE_FUNCTION", "EJECT_FUNCTION", "HELP_FUNCTION",
                         "FILELIST_FUNCTION", "TOOLS_FUNCTION", "OPENFILE_FUNCTION", "FULLSCREEN_FUNCTION",
                         "LOOP_FUNCTION", "MUTESND_FUNCTION", "ADDSND_FUNCTION", "SUBSND_FUNCTION", "MULTIPLAY_FUN",
                         "NOTEVIEW_FUNCTION", "EXTPANLE_FUNCTION", "KINESCOPE_FUN"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    int count = 0;
    // Counts matches, so a function missing or present twice both fail.
    for (const auto& b : d.Skin().Buttons()) count += b->Name() == name;
    EXPECT_EQ(count, 1);
  }
  for (const char* name : {"MUTESND_FUNCTION", "LEFTSND_FUNCTION", "RIGHTSND_FUNCTION"})
    EXPECT_TRUE(d.Skin().FindButton(name)->HasSecondSet()) << name;
  struct Frames {
    const char* name;
    int count;
  };
  // The frame count each indicator must read from the skin.
  for (const Frames f : {Frames{"PLAYLOOP_INFO", 3}, Frames{"RESSTATUE_INFO", 4}, Frames{"PLAYSTATUE_INFO", 14},
                         Frames{"MUTESTATE_INFO", 2}})
    EXPECT_EQ(d.Skin().FindIndicator(f.name)->FrameCount(), f.count) << f.name;
  EXPECT_EQ(d.TimeText("TR_PLAYTIME"), "00:00:00");
  EXPECT_EQ(d.TimeText("TR_CURCHAPTER"), "00");
  // An idle player shows frame 13 of the 14 play-state frames, and the speed knob sits at position
  // 4.
  EXPECT_EQ(d.GetIndicator("PLAYSTATUE_INFO", -1), 13);
  EXPECT_EQ(d.GetKnobPos("RS_SPEED"), 4);
  Shot("idle");
}

// After a run that did not end in order the start resumes what played; after an orderly end
// (or with resuming off) it opens nothing.
TEST_F(SkinnedMainDialog, StartResumesOnlyAfterAnAbnormalEnd) {
  // Each case writes a file for this clip, with mode and position so that a resume has something
  // to open.
  const std::string clip = folder.Write("media/clip.mpg", "x").string();
  struct Case {
    const char* safeEnd;
    const char* recordBreakPos;
    bool resumes;
  } cases[] = {{"FALSE", "TRUE", true}, {"TRUE", "TRUE", false}, {"FALSE", "FALSE", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.safeEnd) + " " + c.recordBreakPos);
    std::ofstream(folder / "video.ini") << "[MAIN_SETUP]\nRecordBreakPos=" << c.recordBreakPos
                                         << "\n[ASSISTANT_SETUP]\nSafeEndApp=" << c.safeEnd
                                         << "\nPlayMode=41\nTraceToTxt=1388\nSourceFile=" << clip << "\n";
    // Start reads the video.ini written just above.
    Start();
    varnplayer_test::Pump(60);
    const Log opens = Calls("Open");
    EXPECT_EQ(!opens.empty(), c.resumes);
    dialog->DestroyWindow();
    dialog.reset();
    engine->Release();
    // Cleared so TearDown does not release this engine a second time.
    engine = nullptr;
  }
}

TEST_F(SkinnedMainDialog, NoSkinAtStartShows112AndEnds) {
  TestDialog& d = Start(false);
  ASSERT_FALSE(errors.empty());
  // The first part of the caught error, before the '|', is the message text.
  EXPECT_EQ(errors.back().substr(0, errors.back().find('|')), "程序出现异常失败，建议重新安装MorvaneLumora III！");
  // Without a skin the window is never shown.
  EXPECT_FALSE(d.IsWindowVisible());
}

TEST_F(SkinnedMainDialog, BrokenSecondSkinKeepsTheFirst) {
  TestDialog& d = Start();
  const std::string first = d.SkinFile();
  varnplayer_test::InstallSkin(folder.path(), "broken", "broken", true);
  const std::string broken = (folder.path() / "skins" / "broken" / "skin.ini").string();
  // The load returns true even for the broken skin; the error shows its name and path, and the
  // first skin stays in use.
  EXPECT_TRUE(d.LoadSkin(broken));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].substr(0, errors[0].find('|')), "该界面方案的配置文件损坏！");
  EXPECT_NE(errors[0].find("界面方案名称：broken"), std::string::npos);
  EXPECT_NE(errors[0].find(broken), std::string::npos);
  EXPECT_EQ(d.SkinFile(), first);
  EXPECT_EQ(d.Widget()->size(), QSize(520, 112));
  EXPECT_NE(d.Skin().FindButton("PLAY_FUNCTION"), nullptr);
}

TEST_F(SkinnedMainDialog, DraggingOnAControlDoesNotMoveTheWindow) {
  TestDialog& d = Start();
  d.Widget()->move(100, 100);
  d.ShowWindow(SW_SHOWNORMAL);
  varnplayer_test::Pump(30);
  const QPoint before = d.Widget()->pos();
  CSkinButtonObject& stop = *d.Skin().FindButton("STOP_FUNCTION");
  // A press and drag that begin on a button must not start moving the window.
  stop.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
  stop.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(60, 40));
  varnplayer_test::Pump(80);
  EXPECT_FALSE(d.IsDraggingWindow());
  stop.PostMessage(WM_LBUTTONUP, 0, MAKELONG(60, 40));
  varnplayer_test::Pump(80);
  EXPECT_EQ(d.Widget()->pos(), before);
  // the background (the LCD glass, no element there) starts a move of the window once the
  // pointer moves with the button down; the press alone leaves the pointer free for a double
  // click
  d.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(190, 48));
  varnplayer_test::Pump(80);
  EXPECT_FALSE(d.IsDraggingWindow());
  d.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(210, 52));
  varnplayer_test::Pump(80);
  EXPECT_TRUE(d.IsDraggingWindow());
  d.PostMessage(WM_LBUTTONUP, 0, MAKELONG(190, 48));
  varnplayer_test::Pump(80);
  EXPECT_FALSE(d.IsDraggingWindow());
}

TEST_F(SkinnedMainDialog, SkinFunctionsCallTheEngine) {
  TestDialog& d = Start();
  struct Case {
    const char* name;
    const char* operation;
    Log expected;
  };
  const Case cases[] = {
      {"PAUSE_FUNCTION", "Pause", {"Pause 0"}},
      {"STOP_FUNCTION", "Close", {"Close 0"}},
      {"STEPPLAY_FUNCTION", "StepFrame", {"StepFrame 0"}},
      {"LAST_FUNCTION", "SeekBackward", {"SeekBackward 0 10"}},
      {"NEXT_FUNCTION", "SeekForward", {"SeekForward 0 10"}},
      {"LEFTSND_FUNCTION", "SetChannelMode", {"SetChannelMode 0 1"}},  // state not flipped: stereo
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine->ClearCalls();
    // The function is called directly, without a click.
    d.OnSkinFunction(c.name);
    EXPECT_EQ(Calls(c.operation), c.expected);
  }
  d.OnSkinFunction("TOOLS_FUNCTION");
  // The options sheet opens later, so the test pumps until the page is set; -1 is the page the
  // tools button passes.
  varnplayer_test::PumpUntil([&] { return d.optionsShown != -100; });
  EXPECT_EQ(d.optionsShown, -1);
  engine->ClearCalls();
  d.OnSkinFunction("NO_SUCH_FUNCTION");
  // An unknown function name calls nothing on the engine.
  EXPECT_TRUE(engine->Calls().empty());
}

TEST_F(SkinnedMainDialog, ChannelButtonsReleaseEachOther) {
  TestDialog& d = Start();
  struct Step {
    const char* clicked;
    int leftState, rightState;  // after the click flipped the clicked one
    const char* text;
    int indicator;
    const char* call;
  };
  const Step steps[] = {
      {"RIGHTSND_FUNCTION", 0, 1, "左声道", 1, "SetChannelMode 0 2"},
      {"LEFTSND_FUNCTION", 1, 1, "右声道", 2, "SetChannelMode 0 3"},  // the right one is released
      {"LEFTSND_FUNCTION", 0, 0, "立体声", 0, "SetChannelMode 0 1"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    // The states are set as they would be after the click has flipped the clicked button.
    d.SetButtonState("LEFTSND_FUNCTION", s.leftState);
    d.SetButtonState("RIGHTSND_FUNCTION", s.rightState);
    engine->ClearCalls();
    d.OnSkinFunction(s.clicked);
    EXPECT_EQ(d.Osd(), s.text);
    EXPECT_EQ(d.GetIndicator("LRSND_INFO", -1), s.indicator);
    // Right only gives mode 2, both give mode 3 with the right button released, neither gives mode
    // 1.
    EXPECT_EQ(Calls("SetChannelMode"), Log{s.call});
  }
  EXPECT_EQ(d.GetButtonState("RIGHTSND_FUNCTION", -1), 0);
}

TEST_F(SkinnedMainDialog, EscNeverEndsTheMainWindowAndSpacePauses) {
  TestDialog& d = Start();
  d.ShowWindow(SW_SHOWNORMAL);
  QApplication::setActiveWindow(d.Widget());
  d.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  d.PostMessage(WM_KEYDOWN, VK_RETURN, 0);
  varnplayer_test::Pump(60);
  // Neither Esc nor Return closes the main window.
  EXPECT_TRUE(d.IsWindowVisible());
  engine->values().state = kStatePlaying;
  engine->ClearCalls();
  d.PostMessage(WM_KEYDOWN, VK_SPACE, 0);
  varnplayer_test::PumpUntil([&] { return engine->CountOf("Pause") >= 2; }, 500);
  // Space asks first whether a pause would work (q = 1), then pauses (q = 0).
  EXPECT_EQ(Calls("Pause"), (Log{"Pause 1", "Pause 0"}));
}

TEST_F(SkinnedMainDialog, LoopPressedThreeTimes) {
  TestDialog& d = Start();
  struct Step {
    int frame;
    const char* text;
    const char* playMode;
  };
  // Each press moves to the next loop mode; the third press returns to frame 0 and play mode 1.
  const Step steps[] = {{1, "循环播放当前的媒体文件", "SetPlayMode 2"},
                        {2, "所有选择的文件循环播放", "SetPlayMode 3"},
                        {0, "取消循环模式", "SetPlayMode 1"}};
  for (const Step& s : steps) {
    engine->ClearCalls();
    d.OnSkinFunction("LOOP_FUNCTION");
    EXPECT_EQ(d.GetIndicator("PLAYLOOP_INFO", -1), s.frame);
    EXPECT_EQ(d.Osd(), s.text);
    EXPECT_EQ(Calls("SetPlayMode"), Log{s.playMode});
  }
}

TEST_F(SkinnedMainDialog, VolumeStopsAtItsEdges) {
  TestDialog& d = Start();
  struct Case {
    int start;
    const char* function;
    int end;
    const char* text;
  };
  // Steps of 5, clamped to 0..100: 98 + 5 stops at 100, 3 - 5 stops at 0.
  const Case cases[] = {{98, "ADDSND_FUNCTION", 100, "最大音量"},
                        {50, "ADDSND_FUNCTION", 55, "增加音量"},
                        {3, "SUBSND_FUNCTION", 0, "最小音量"},
                        {50, "SUBSND_FUNCTION", 45, "减小音量"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function + std::to_string(c.start));
    d.SetProgressPos("PROGRESS_VOLUME", c.start);
    d.OnSkinFunction(c.function);
    EXPECT_EQ(d.GetProgressPos("PROGRESS_VOLUME"), c.end);
    EXPECT_EQ(d.Osd(), c.text);
    // The system wave volume, scaled to 0..65535, must match the bar to within one percent.
    EXPECT_NEAR(varnplayer::GetWaveVolume() * 100.0 / 65535, c.end, 1.0);
  }
}

TEST_F(SkinnedMainDialog, SeekBarPreviewsWhileDraggingAndSeeksAtRelease) {
  TestDialog& d = Start();
  struct Case {
    int length;
    int percent;
    const char* shown;
    int seek;
  };
  // Half of 7,200,000 ms is 3,600,000 ms, shown as 01:00:00; half of 50,000,000 ms is 25,000,000
  // ms, that is 25,000 s or 06:56:40.
  const Case cases[] = {{7'200'000, 50, "01:00:00", 3'600'000},
                        {50'000'000, 50, "06:56:40", 25'000'000}};  // past 11.9 hours x 100 in 32 bits
  for (const Case& c : cases) {
    engine->values().durationMs = c.length;
    engine->ClearCalls();
    d.SetProgressPos("PROGRESS_POS", c.percent);
    d.OnSkinMouseMove("PROGRESS_POS", 0, 0);
    EXPECT_EQ(d.TimeText("TR_PLAYTIME"), c.shown);
    // Moving the bar only previews the time; the seek waits for OnSkinProgress.
    EXPECT_TRUE(engine->CallsOf("SetPosition").empty());
    d.OnSkinProgress("PROGRESS_POS");
    EXPECT_EQ(Calls("SetPosition"), Log{"SetPosition 0 " + std::to_string(c.seek)});
  }
  // the timer shows the position in percent, also for a long film
  engine->values().durationMs = 50'000'000;
  engine->values().positionMs = 40'000'000;
  d.OnTimer(CVideoPlayerDialog::kTimerId);
  // 40,000,000 of 50,000,000 ms is 80 percent.
  EXPECT_EQ(d.GetProgressPos("PROGRESS_POS"), 80);
}

// Whether the display timer runs (it is started again as it was).
bool TimerRuns(CWnd& window) {
  // KillTimer fails when the timer is not running; a running one is started again, so the probe
  // leaves the state as it found it.
  if (!window.KillTimer(CVideoPlayerDialog::kTimerId)) return false;
  window.SetTimer(CVideoPlayerDialog::kTimerId, CVideoPlayerDialog::kTimerMs);
  return true;
}

TEST_F(SkinnedMainDialog, TheDisplayTimerRunsOnlyWhileAMediumIsOpen) {
  TestDialog& d = Start();
  // As the engine with nothing open (the fake's Close would move it to "stopped").
  engine->OnCall("Close", [](const FakeVMPlayer::Call&) { return kPlayerNotNow; });
  const auto mediaChanged = [&](int state) {
    engine->values().state = state;
    engine->RaiseEvent(kEventCategoryNotify, kEventMediaChanged);
    // The timer changes only after the event is handled, so the test pumps until it matches.
    varnplayer_test::PumpUntil([&] { return TimerRuns(d) == (state != kStateNoMedia); });
  };
  mediaChanged(kStateNoMedia);
  EXPECT_FALSE(TimerRuns(d)) << "nothing open: nothing wakes the window";
  mediaChanged(kStatePlaying);
  EXPECT_TRUE(TimerRuns(d)) << "the position display follows an open medium";
  mediaChanged(kStateNoMedia);
  EXPECT_FALSE(TimerRuns(d));
}

TEST_F(SkinnedMainDialog, KnobPositionsFollowTheEnginesAnswers) {
  TestDialog& d = Start();
  engine->OnCall("SetRate", [](const FakeVMPlayer::Call& call) {
    // queries: the fast and backward rates are refused
    if (call.args.size() == 2 && call.args[0] == 1) return call.args[1] <= 4 || call.args[1] >= 10 ? kPlayerNotSupported : kPlayerOk;
    return kPlayerOk;
  });
  d.LoadSkin(d.SkinFile());  // after a skin load the media-changed step runs again
  for (int p = 0; p < 12; ++p) {
    // Knob position p asks for rate p + 1, so only positions 4 to 8 stay enabled.
    const bool allowed = !(p + 1 <= 4 || p + 1 >= 10);
    EXPECT_EQ(d.Skin().FindKnob("RS_SPEED")->IsPositionEnabled(p), allowed) << p;
  }
  engine->ClearCalls();
  d.SetKnobPos("RS_SPEED", 8);
  d.OnSkinKnob("RS_SPEED");
  // Position 8 sets rate 9.
  EXPECT_EQ(Calls("SetRate"), Log{"SetRate 0 9"});
}

TEST_F(SkinnedMainDialog, WithoutMediaCaptureMultiPictureAndConverterAreDisabled) {
  TestDialog& d = Start();
  // A refused GrabFrame means no medium, which the reloaded skin shows by disabling these buttons.
  engine->SetResult("GrabFrame", kPlayerNotNow);
  d.LoadSkin(d.SkinFile());
  for (const char* name : {"KINESCOPE_FUN", "MULTIPLAY_FUN", "CAPTURE_FUNCTION"}) EXPECT_FALSE(d.Enabled(name)) << name;
}

TEST_F(SkinnedMainDialog, SkinChangeKeepsChannelLoopAndVolume) {
  TestDialog& d = Start();
  varnplayer_test::InstallSkin(folder.path(), "compact", "compact");
  d.SetButtonState("LEFTSND_FUNCTION", 1);
  d.OnSkinFunction("LEFTSND_FUNCTION");
  EXPECT_EQ(d.Osd(), "右声道");
  EXPECT_EQ(d.GetIndicator("LRSND_INFO", -1), 2);
  EXPECT_EQ(Calls("SetChannelMode").back(), "SetChannelMode 0 3");
  d.OnSkinFunction("LOOP_FUNCTION");
  varnplayer::SetWaveVolume(40);

  // The new settings name the compact skin, which the command sent next loads.
  folder.Write("video.ini", "[MAIN_SETUP]\nDefaultSkin=compact\n");
  d.SendMessage(WM_COMMAND, 1126, 0);
  EXPECT_NE(d.SkinFile().find("compact"), std::string::npos);
  EXPECT_EQ(d.Widget()->size(), QSize(416, 90));
  // The channel state, loop frame and volume set before the change carry over to the new skin.
  EXPECT_EQ(d.GetButtonState("LEFTSND_FUNCTION", -1), 1);
  EXPECT_EQ(d.GetIndicator("LRSND_INFO", -1), 2);
  EXPECT_EQ(d.GetIndicator("PLAYLOOP_INFO", -1), 1);
  EXPECT_EQ(d.GetProgressPos("PROGRESS_VOLUME"), 40);
  EXPECT_EQ(d.TimeText("TR_CURTITLE"), "00");
  Shot("compact");
}

// A right click on the main window opens its pop-up menu, with one item per drive before
// "open files"; the chosen item is carried out.
TEST_F(SkinnedMainDialog, RightClickOpensThePopupMenuWithTheDrives) {
  // The factory is replaced before Start so the engine reports two drives.
  CPlayerBaseDialog::SetEngineFactory([this]() -> IVMPlayer* {
    engine = FakeVMPlayer::Create();
    engine->values().cdDrives = {"D:\\", "E:\\"};
    engine->AddRef();
    return engine;
  });
  TestDialog& d = Start();
  Log texts;
  // The hook records each item's text, skipping separators, and returns 3034 as the chosen
  // command.
  CMenu::SetTrackHook([&](QMenu& popup) -> UINT {
    for (QAction* action : popup.actions())
      if (!action->isSeparator()) texts.push_back(action->text().toStdString());
    return 3034;
  });
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(300, 100), d.Widget()->mapToGlobal(QPoint(300, 100)));
  QApplication::sendEvent(d.Widget(), &click);
  CMenu::SetTrackHook(nullptr);
  varnplayer_test::Pump(30);
  EXPECT_EQ(texts, (Log{"配置...", "界面方案...", "播放光盘 D:\\", "播放光盘 E:\\", "打开文件\tAlt+O", "文件列表...",
                        "关于MorvaneLumora III...", "帮助...\tF1", "退出"}));
  // The chosen item opens the options at page 6.
  EXPECT_EQ(d.optionsShown, 6);  // "界面方案...": the options at the skin page
}

TEST_F(SkinnedMainDialog, ScreenshotsPlayingMutedHover) {
  TestDialog& d = Start();
  d.ShowWindow(SW_SHOWNORMAL);
  engine->values().durationMs = 1'800'000;
  engine->values().positionMs = 754'000;
  engine->values().state = kStatePlaying;
  d.SetTimeText("TR_CURCHAPTER", "03");
  d.OnTimer(CVideoPlayerDialog::kTimerId);
  // 754,000 ms is 754 s, shown as 00:12:34.
  EXPECT_EQ(d.TimeText("TR_PLAYTIME"), "00:12:34");
  // 754,000 of 1,800,000 ms is 41.9 percent, cut down to 41.
  EXPECT_EQ(d.GetProgressPos("PROGRESS_POS"), 41);
  d.SetIndicator("PLAYSTATUE_INFO", 8);
  d.SetIndicator("PLAYSPEED_INFO", 8);
  d.SetKnobPos("RS_SPEED", 8);
  d.SetProgressPos("PROGRESS_VOLUME", 70);
  Shot("playing");

  d.SetButtonState("MUTESND_FUNCTION", 1);
  d.OnSkinFunction("MUTESND_FUNCTION");
  // Muting shows indicator frame 0.
  EXPECT_EQ(d.GetIndicator("MUTESTATE_INFO", -1), 0);
  EXPECT_EQ(d.Osd(), "静音");
  Shot("muted");
  d.SetButtonState("MUTESND_FUNCTION", 0);
  d.OnSkinFunction("MUTESND_FUNCTION");

  QApplication::setActiveWindow(d.Widget());
  CSkinButtonObject& play = *d.Skin().FindButton("PLAY_FUNCTION");
  play.PostMessage(WM_MOUSEMOVE, 0, MAKELONG(15, 15));
  // The hover shows up only after the posted move is handled, so the test pumps for up to 500 ms.
  varnplayer_test::PumpUntil([&] { return play.IsHovering(); }, 500);
  EXPECT_TRUE(play.IsHovering());
  Shot("hover");
}

}  // namespace
