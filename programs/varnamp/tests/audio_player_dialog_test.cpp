#include "programs/varnamp/ui/audio_player_dialog.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QWindow>
#include <QMenu>

#include <fstream>
#include <iterator>

#include "platform/audio/volume.h"
#include "platform/ui/desktop_services.h"
#include "programs/varnamp/skins/audio_skin_generator.h"
#include "programs/varnamp/tests/memory_playlist.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_vm_player.h"
#include "platform/base/clock.h"
#include "tests/support/message_box_answers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"
#include "toolkit/ui/about_dialog.h"
#include "toolkit/ui/error_dialog.h"
#include "toolkit/ui/tray_helpers.h"
#include "toolkit/ui/wave_volume.h"

namespace {
namespace fs = std::filesystem;
using namespace varnamp;
using varnamp_test::MemoryPlaylist;

class TestDialog : public CAudioPlayerDialog {
 public:
  using CAudioPlayerDialog::CAudioPlayerDialog;
  using CAudioPlayerDialog::OnItemEnded;
  using CAudioPlayerDialog::OnMediaChanged;
  using CAudioPlayerDialog::OnPlayStateChanged;
  using CAudioPlayerDialog::OnSkinFunction;
  using CAudioPlayerDialog::OnSkinMouseMove;
  using CAudioPlayerDialog::OnSkinProgress;
  using CAudioPlayerDialog::OnTimer;
  using CAudioPlayerDialog::ResetPlayModes;
  void PowerOff() override { ++powerOffs; }
  int powerOffs = 0;
};

// Whether the window's timer runs (it is started again as it was).
bool TimerRuns(CWnd& window, UINT id, UINT periodMs) {
  if (!window.KillTimer(id)) return false;
  window.SetTimer(id, periodMs);
  return true;
}

class AudioPlayerDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    ASSERT_TRUE(audioskin::WriteAudioSkin("default", folder_ / "skins" / "audio" / "default"));
    CPlayerBaseDialog::SetEngineFactory([this]() -> IVMPlayer* {
      engine_ = FakeVMPlayer::Create();
      engine_->values().cdDrives = cdDrives_;
      engine_->values().discTypes = discTypes_;
      engine_->values().chapterCount = 12;
      engine_->AddRef();
      return engine_;
    });
    toolkit::SetErrorDialogRunner([](const toolkit::ErrorDialogRequest&) { return IDOK; });
  }
  void TearDown() override {
    if (dialog_) dialog_->DestroyWindow();
    dialog_.reset();
    CPlayerBaseDialog::SetEngineFactory(nullptr);
    toolkit::SetErrorDialogRunner(nullptr);
    CMenu::SetTrackHook(nullptr);
    if (engine_ != nullptr) engine_->Release();
    platform::audio::SetProcessVolume(platform::audio::kFullVolume);
  }
  // Opens the window on `items` (stored URLs) with the settings text.
  void Open(const std::vector<std::string>& urls, const std::string& ini = "[MAIN_SETUP]\nDefaultSkin=default\n") {
    std::ofstream(folder_ / "audio.ini") << ini;
    dialog_ = std::make_unique<TestDialog>(CAudioSettings(folder_ / "audio.ini", folder_.Path()));
    auto list = std::make_unique<MemoryPlaylist>();
    for (std::size_t i = 0; i < urls.size(); ++i)
      list->defaultList.push_back({urls[i], "Song " + std::to_string(i + 1), 200});
    list_ = list.get();
    dialog_->SetPlaylist(std::move(list));
    dialog_->SetClock([this] { return now_; });
    dialog_->SetTickClock([this] { return tickNow_; });
    ASSERT_TRUE(dialog_->Create(nullptr));
    engine_->ClearCalls();
  }
  std::vector<std::string> Opened() const {
    std::vector<std::string> texts;
    for (const auto& call : engine_->CallsOf("Open")) texts.push_back(call.text);
    return texts;
  }

  test_support::TempFolder folder_;
  test_support::ScopedEnv autostart_{"XDG_CONFIG_HOME", (folder_ / "xdg").string()};
  std::vector<std::string> cdDrives_{"E:\\"};
  std::map<std::string, int> discTypes_{{"E:\\", kDiscAudioCd}};
  FakeVMPlayer* engine_ = nullptr;
  std::unique_ptr<TestDialog> dialog_;
  MemoryPlaylist* list_ = nullptr;
  std::time_t now_ = 1'700'000'000;
  std::chrono::steady_clock::time_point tickNow_ = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
};

TEST_F(AudioPlayerDialogTest, WhatFollowsAnItemForEachLoopModeAndOrder) {
  const struct {
    int loop, random;
    int current;                 // the item that ended
    std::vector<std::string> opened;
    int closes;
  } cases[] = {
      {1, 0, 1, {"file:/m/c.mp3"}, 1},  // (the restart closes the old item first)
      {1, 0, 2, {"file:/m/a.mp3"}, 1},  // loop: the last is followed by the first
      {0, 0, 1, {"file:/m/c.mp3"}, 1},
      {0, 0, 2, {}, 1},                 // no loop: the end of the list stops
      {0, 1, 0, {}, 1},                 // random without loop: one item, then stop
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "loop " << c.loop << " random " << c.random << " at " << c.current);
    Open({"file:///m/a.mp3", "file:///m/b.mp3", "file:///m/c.mp3"});
    list_->current = c.current;
    engine_->values().state = kStatePlaying;
    dialog_->Settings().loopMode = c.loop;
    dialog_->Settings().randomOrder = c.random;
    list_->random = c.random != 0;
    dialog_->OnItemEnded();
    EXPECT_EQ(Opened(), c.opened);
    EXPECT_EQ(engine_->CountOf("Close"), c.closes);
    dialog_->DestroyWindow();
    dialog_.reset();
    engine_->Release();
    engine_ = nullptr;
  }
}

TEST_F(AudioPlayerDialogTest, ALoopWithRandomOrderPlaysTheChosenItem) {
  Open({"file:///m/a.mp3", "file:///m/b.mp3"});
  dialog_->Settings().loopMode = 1;
  dialog_->Settings().randomOrder = 1;
  list_->random = true;
  engine_->values().state = kStateStopped;
  dialog_->OnItemEnded();
  ASSERT_EQ(Opened().size(), 1u);
  EXPECT_EQ(Opened()[0], list_->current == 0 ? "file:/m/a.mp3" : "file:/m/b.mp3");
}

TEST_F(AudioPlayerDialogTest, PlayPauseResumeAndTheTitleLine) {
  Open({"file:///m/a.mp3", "file:///m/b.mp3"});
  dialog_->OnSkinFunction("PLAY_FUNCTION");
  EXPECT_EQ(Opened(), std::vector<std::string>{"file:/m/a.mp3"});
  EXPECT_EQ(engine_->CountOf("Play"), 1);
  EXPECT_EQ(dialog_->GetScrollText("SONGTITLE_INFO", ""), " 当前曲目信息 : 1. Song 1 [ 3:20] ");
  EXPECT_EQ(engine_->CountOf("SetSpectrumCallback"), 1);
  engine_->Pause(0);
  engine_->ClearCalls();
  dialog_->OnSkinFunction("PLAY_FUNCTION");  // paused: play resumes
  EXPECT_EQ(engine_->CountOf("Pause"), 1);
  EXPECT_EQ(engine_->CountOf("Open"), 0);
  engine_->values().state = kStatePaused;
  dialog_->OnSkinFunction("PNEXT_FUNCTION");  // next while paused: the next item from its start
  EXPECT_EQ(Opened(), std::vector<std::string>{"file:/m/b.mp3"});
}

// The tray tip repeats the title line as soon as it changes (the original system refreshed
// it when the pointer rested on the icon; no click is needed).
TEST_F(AudioPlayerDialogTest, TheTrayTipFollowsTheTitleLine) {
  std::vector<std::string> tips;
  platform::ui::Desktop().notifyIcon = [&tips](DWORD message, const platform::ui::NotifyIconData& data) {
    if (message != platform::ui::NIM_DELETE) tips.emplace_back(data.tip);
    return true;
  };
  Open({"file:///m/a.mp3", "file:///m/b.mp3"}, "[MAIN_SETUP]\nDefaultSkin=default\nMiniToTrayico=TRUE\n");
  ASSERT_FALSE(tips.empty());
  dialog_->OnSkinFunction("PLAY_FUNCTION");
  EXPECT_EQ(tips.back(), toolkit::TrayTipText(" 当前曲目信息 : 1. Song 1 [ 3:20] "));
  dialog_->OnSkinFunction("PNEXT_FUNCTION");
  EXPECT_EQ(tips.back(), toolkit::TrayTipText(" 当前曲目信息 : 2. Song 2 [ 3:20] "));
  dialog_->DestroyWindow();
  dialog_.reset();
  platform::ui::ResetDesktop();
}

// No blocks come once the sound stops or pauses: the display empties instead of keeping the
// last bars.
TEST_F(AudioPlayerDialogTest, TheSpectrumEmptiesWhenTheSoundStopsOrPauses) {
  const struct {
    int state;
    bool stopEvent;  // media changed (stop, close) or rate changed (pause)
    bool empties;
  } cases[] = {{kStatePaused, false, true}, {kStateNoMedia, true, true}, {kStatePlaying, false, false}};
  Open({"file:///m/a.mp3"});
  ASSERT_FALSE(dialog_->Frequencies().empty());
  const CSpectrumState& shown = dialog_->Frequencies().front()->State();
  const std::vector<std::uint8_t> bars(19, 12);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    dialog_->DrawFrequency("DRAWGRAPH_INFO", 1, 19, 18, bars.data());
    ASSERT_EQ(shown.Levels(), bars);
    engine_->values().state = c.state;
    if (c.stopEvent) dialog_->OnMediaChanged();
    else dialog_->OnPlayStateChanged(c.state == kStatePlaying ? kRateNormal : kRatePaused);
    EXPECT_EQ(shown.Levels() == std::vector<std::uint8_t>(19, 0), c.empties);
    EXPECT_EQ(shown.Peaks() == std::vector<std::uint8_t>(19, 1), c.empties);
  }
}

TEST_F(AudioPlayerDialogTest, AnUnplayableItemIsReportedAndNothingOpens) {
  test_support::MessageBoxAnswers boxes({IDOK});
  Open({"ftp://example.com/a.mp3", "file://", "http://example.com/live.mp3"});
  dialog_->OnSkinFunction("PLAY_FUNCTION");
  list_->current = 1;
  dialog_->OnSkinFunction("PLAY_FUNCTION");
  EXPECT_TRUE(Opened().empty());
  ASSERT_EQ(boxes.Asked().size(), 2u);
  EXPECT_EQ(boxes.Asked()[0].text, "媒体文件的路径不正确或不存在该文件");
  list_->current = 2;
  dialog_->OnSkinFunction("PLAY_FUNCTION");  // a stream is opened as its address
  EXPECT_EQ(Opened(), std::vector<std::string>{"http://example.com/live.mp3"});
}

// An item the engine cannot open or play (no sound device, a file it cannot decode) is
// reported once instead of leaving the window silently stopped.
TEST_F(AudioPlayerDialogTest, AnItemTheEngineRefusesIsReported) {
  test_support::MessageBoxAnswers boxes({IDOK, IDOK});
  Open({"file:///music/a.mp3"});
  engine_->SetResult("Play", kPlayerFailed);
  dialog_->OnSkinFunction("PLAY_FUNCTION");
  engine_->SetResult("Play", kPlayerOk);
  engine_->SetResult("Open", kPlayerFailed);
  dialog_->OnSkinFunction("PLAY_FUNCTION");
  ASSERT_EQ(boxes.Asked().size(), 2u);
  EXPECT_EQ(boxes.Asked()[0].text, "无法播放该媒体文件：文件无法解码，或声音设备不可用。");
  EXPECT_EQ(boxes.Asked()[1].text, boxes.Asked()[0].text);
}

// Closing while a network address opens: the close box's request asks the engine at once to
// end the open, and the close itself reaches the window before the failure's report, which a
// closing window does not show (the box used to take the close and the player ran on).
TEST_F(AudioPlayerDialogTest, AWindowClosedDuringANetworkOpenReportsNoFailure) {
  test_support::MessageBoxAnswers boxes({IDOK});
  Open({"http://127.0.0.1:9/live.mp3"});
  dialog_->Widget()->winId();
  QWindow* window = dialog_->Widget()->windowHandle();
  ASSERT_NE(window, nullptr);
  bool askedToEnd = false;
  engine_->OnCall("Open", [&](const FakeVMPlayer::Call&) {
    const int closes = engine_->CountOf("Close");
    QCoreApplication::postEvent(window, new QCloseEvent);  // the close box, while the window waits
    askedToEnd = test_support::WaitUntil([&] { return engine_->CountOf("Close") > closes; }, std::chrono::seconds(5));
    return kPlayerFailed;
  });
  dialog_->OnSkinFunction("PLAY_FUNCTION");
  EXPECT_EQ(Opened(), std::vector<std::string>{"http://127.0.0.1:9/live.mp3"});
  EXPECT_TRUE(askedToEnd) << "the open was not asked to end";
  EXPECT_TRUE(dialog_->Host().Closing());
  EXPECT_TRUE(boxes.Asked().empty()) << boxes.Asked().front().text;
}

// Moving on by itself, the list passes over items that do not start, one second apart, with
// no message box for each, and stops at the end of the list instead of cycling.
TEST_F(AudioPlayerDialogTest, ItemsThatDoNotStartAreSkippedQuietlyWhenTheListMovesOn) {
  test_support::MessageBoxAnswers boxes({IDOK, IDOK, IDOK, IDOK});
  Open({"file:///m/a.mp3", "file:///m/b.mp3", "file://", "file:///m/d.mp3"},
       "[MAIN_SETUP]\nLoopMode=TRUE\nPlayMode=FALSE\n");
  engine_->values().state = kStateStopped;
  engine_->SetResult("Open", kPlayerFailed);
  dialog_->OnItemEnded();  // a ended
  for (int step = 0; step < 3 && dialog_->Host().NextItemPending(); ++step)
    dialog_->OnTimer(CPlayerBaseDialog::kNextItemTimer);
  EXPECT_TRUE(boxes.Asked().empty());
  EXPECT_EQ(Opened(), (std::vector<std::string>{"file:/m/b.mp3", "file:/m/d.mp3"}));
  EXPECT_FALSE(dialog_->Host().NextItemPending());
  EXPECT_EQ(list_->current, 0) << "the end of the list wrapped to the first item and stopped";
  EXPECT_EQ(dialog_->Settings().loopMode, 0);
}

// A playback error while an item plays moves the list on to the next item about a second
// later (the case a failed start must not trigger: MainWindowRealEngine).
TEST_F(AudioPlayerDialogTest, APlaybackErrorDuringPlayMovesOnAfterASecond) {
  Open({"file:///m/a.mp3", "file:///m/b.mp3"});
  dialog_->OnSkinFunction("PLAY_FUNCTION");
  ASSERT_EQ(Opened(), std::vector<std::string>{"file:/m/a.mp3"});
  ASSERT_TRUE(engine_->RaiseEvent(kEventCategoryError, kEventPlaybackError));
  test_support::PumpEvents(std::chrono::milliseconds(300));
  EXPECT_EQ(Opened().size(), 1u) << "not at once";
  EXPECT_TRUE(test_support::WaitUntilPumped([&] { return Opened().size() == 2; }, std::chrono::seconds(3)));
  EXPECT_EQ(Opened().back(), "file:/m/b.mp3");
}

// The about box shows the program's picture across its top, not an empty white field.
TEST_F(AudioPlayerDialogTest, TheAboutBoxShowsItsPicture) {
  Open({});
  QImage shown;
  CDialog::SetModalHook([&](CDialog& box) {
    if (auto* picture = qobject_cast<QLabel*>(box.GetDlgItem(CAboutDialog::kPicture)->Widget()))
      shown = picture->pixmap().toImage();
    box.EndDialog(IDOK);
  });
  dialog_->OnAudioCommand(32806);
  CDialog::SetModalHook(nullptr);
  ASSERT_FALSE(shown.isNull());
  const QColor corner = shown.pixelColor(2, 2);
  EXPECT_GT(corner.blue(), corner.red() + 40) << "the blue field of the picture";
}

TEST_F(AudioPlayerDialogTest, AnEmptyListAsksForFiles) {
  Open({});
  dialog_->OnSkinFunction("PLAY_FUNCTION");
  EXPECT_EQ(list_->filesDialogs, 1);
  EXPECT_TRUE(Opened().empty());
}

TEST_F(AudioPlayerDialogTest, BarsShowAndSetThePositionIn64Bits) {
  Open({"file:///m/a.mp3"});
  engine_->values().durationMs = 200000;
  engine_->values().positionMs = 100000;
  dialog_->OnTimer(CAudioPlayerDialog::kTimerId);
  EXPECT_EQ(dialog_->GetProgressPos("PROGRESS_POS"), 50);
  dialog_->SetProgressPos("PROGRESS_POS", 50);
  dialog_->OnSkinMouseMove("PROGRESS_POS", 0, 0);
  dialog_->OnSkinProgress("PROGRESS_POS");
  ASSERT_EQ(engine_->CountOf("SetPosition"), 1);
  EXPECT_EQ(engine_->CallsOf("SetPosition")[0].args, (std::vector<std::intptr_t>{0, 100000}));

  engine_->values().durationMs = 40'000'000;  // 11 hours: x 100 passes 32 bits
  engine_->values().positionMs = 30'000'000;
  dialog_->OnTimer(CAudioPlayerDialog::kTimerId);
  EXPECT_EQ(dialog_->GetProgressPos("PROGRESS_POS"), 75);
  dialog_->SetProgressPos("PROGRESS_POS", 90);
  dialog_->OnSkinProgress("PROGRESS_POS");
  EXPECT_EQ(engine_->CallsOf("SetPosition").back().args[1], 36'000'000);
}

TEST_F(AudioPlayerDialogTest, AudioCdMenuListsTheTracksAndPlayPlaysAChapter) {
  Open({"file:///m/a.mp3"});
  std::vector<std::string> texts;
  CMenu::SetTrackHook([&](QMenu& menu) -> UINT {
    UINT drive = 0;
    for (QAction* action : menu.actions()) {
      texts.push_back(action->text().toStdString());
      if (action->text().startsWith("Audio CD")) drive = action->data().toUInt();
    }
    return drive;
  });
  dialog_->ShowMainMenu(10, 10);
  ASSERT_NE(std::find(texts.begin(), texts.end(), "Audio CD E:\\"), texts.end());
  ASSERT_TRUE(test_support::WaitUntilPumped([&] { return list_->GetCount() == 12; }, std::chrono::seconds(5)));
  EXPECT_EQ(list_->items[0].url, "cda://E,1");
  EXPECT_EQ(list_->items[11].title, "CD 音轨 12");
  EXPECT_EQ(engine_->CountOf("Play"), 0);  // the disc is open, nothing plays yet
  EXPECT_EQ(dialog_->GetScrollText("SONGTITLE_INFO", ""), " 当前曲目信息 : 1. CD 音轨 1 ");
  dialog_->OnSkinFunction("PLAY_FUNCTION");
  ASSERT_EQ(engine_->CountOf("PlayChapter"), 1);
  EXPECT_EQ(engine_->CallsOf("PlayChapter")[0].args, (std::vector<std::intptr_t>{0, 0, 1}));
  EXPECT_EQ(Opened().back(), "disk:E:\\");
}

TEST_F(AudioPlayerDialogTest, CdTrackItemsOnlyNameAKnownDrive) {
  Open({"cda://E:\\Music,3", "cda://F,3", "cda://e,13", "cda://E,12"});
  for (int i = 0; i < 4; ++i) {
    list_->current = i;
    dialog_->OnSkinFunction("PLAY_FUNCTION");
  }
  EXPECT_EQ(Opened(), (std::vector<std::string>{"disk:E:\\", "disk:E:\\"}));  // 13 > 12 tracks: opened, not played
  ASSERT_EQ(engine_->CountOf("PlayChapter"), 1);
  EXPECT_EQ(engine_->CallsOf("PlayChapter")[0].args[2], 12);
}

TEST_F(AudioPlayerDialogTest, VideoDiscsGoToTheVideoPlayer) {
  discTypes_ = {{"E:\\", kDiscDvd}};
  test_support::MessageBoxAnswers boxes({IDOK});
  Open({});
  dialog_->PlayDisc(0);  // no video player in the program folder
  ASSERT_EQ(boxes.Asked().size(), 1u);
  EXPECT_EQ(boxes.Asked()[0].text, "光驱 E:\\ 里不是有效CD音轨光盘!");

  const fs::path record = folder_ / "started.txt";
  std::ofstream(folder_ / "varnplayer") << "#!/bin/sh\necho \"$@\" > '" << record.string() << "'\n";
  fs::permissions(folder_ / "varnplayer", fs::perms::owner_all);
  dialog_->PlayDisc(0);
  ASSERT_TRUE(test_support::WaitUntil([&] { return fs::exists(record) && fs::file_size(record) > 0; },
                                      std::chrono::seconds(5)));
  std::ifstream in(record);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "disk:E:\\");
  EXPECT_EQ(boxes.Asked().size(), 1u);

  engine_->values().discTypes = {{"E:\\", kDiscEmpty}};
  dialog_->PlayDisc(0);
  ASSERT_EQ(boxes.Asked().size(), 2u);
  EXPECT_EQ(boxes.Asked()[1].text, "光驱 E:\\ 里不存在媒体光盘!");
}

TEST_F(AudioPlayerDialogTest, TheScheduledShutdownFiresOnceEvenWhenATickIsLate) {
  // The target's time of day: whatever now_ + 5 s is locally.
  Open({}, "[MAIN_SETUP]\nDefaultSkin=default\nenablemode=TRUE\nworkmode=1\nworktime=" + std::to_string(now_ + 5) + "\n");
  ASSERT_EQ(dialog_->Settings().scheduleEnabled, 1);
  for (const int step : {1, 1, 2, 3, 1, 1}) {  // the tick on the target second is skipped
    now_ += step;
    dialog_->OnTimer(CAudioPlayerDialog::kTimerId);
  }
  test_support::PumpEvents();
  EXPECT_EQ(dialog_->powerOffs, 1);
  now_ += 86400;  // the next day at the same time
  dialog_->OnTimer(CAudioPlayerDialog::kTimerId);
  test_support::PumpEvents();
  EXPECT_EQ(dialog_->powerOffs, 2);
}

// While spectrum rows come, the second's tick rides on the row before which it falls due (one
// wake-up and one flush for both) and its own timer starts again from there.
TEST_F(AudioPlayerDialogTest, TheSecondTickRidesOnASpectrumRowThatComesJustBeforeIt) {
  using namespace std::chrono_literals;
  Open({"file:///m/a.mp3"});
  engine_->values().durationMs = 200000;
  engine_->values().positionMs = 65000;
  engine_->values().state = kStatePlaying;
  engine_->RaiseEvent(kEventCategoryNotify, kEventMediaChanged);  // starts the tick, due in 1 s
  ASSERT_TRUE(test_support::WaitUntilPumped([&] {
    return TimerRuns(*dialog_, CAudioPlayerDialog::kTimerId, CAudioPlayerDialog::kTimerMs);
  }));
  engine_->SetSpectrumCallback(0, 20, 50, 1, 19, 18, &CSkinDialog::SpectrumCallback, dialog_.get());
  const auto shown = [&] { return dialog_->Package().FindTimer("TR_PLAYTIME")->GetText(); };
  int rows = 0;
  const auto row = [&] {
    std::vector<std::uint8_t> bars(19, 0);
    bars[0] = static_cast<std::uint8_t>(++rows % 18);
    engine_->FeedSpectrum(1, bars, 18);
    return test_support::WaitUntilPumped([&] { return dialog_->Frequencies()[0]->State().Levels()[0] == rows % 18; });
  };
  const std::string before = shown();
  const struct {
    std::chrono::milliseconds after;  // since the tick was last due or ran
    int positionMs;
    std::string shown;
  } steps[] = {
      {940ms, 66000, before},   // the next row (at 990 ms) still comes before the tick
      {20ms, 66000, "01:06"},   // 960 ms: the tick falls due before the next row
      {900ms, 67000, "01:06"},  // the tick started again from the row that carried it
      {60ms, 67000, "01:07"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "row " << rows + 1);
    tickNow_ += step.after;
    engine_->values().positionMs = step.positionMs;
    ASSERT_TRUE(row());
    EXPECT_EQ(shown(), step.shown);
  }
  EXPECT_TRUE(TimerRuns(*dialog_, CAudioPlayerDialog::kTimerId, CAudioPlayerDialog::kTimerMs));
  engine_->SetSpectrumCallback(0, 20, 50, 1, 19, 18, nullptr, nullptr);
}

TEST_F(AudioPlayerDialogTest, TheSecondTimerRunsOnlyWhileAnItemIsOpenOrTheScheduleIsOn) {
  const auto ticking = [this] {
    return TimerRuns(*dialog_, CAudioPlayerDialog::kTimerId, CAudioPlayerDialog::kTimerMs);
  };
  Open({"file:///m/a.mp3"});
  // As the engine with nothing open (the fake's Close would move it to "stopped").
  engine_->OnCall("Close", [](const FakeVMPlayer::Call&) { return kPlayerNotNow; });
  const auto mediaChanged = [&](int state) {
    engine_->values().state = state;
    engine_->RaiseEvent(kEventCategoryNotify, kEventMediaChanged);
    return test_support::WaitUntilPumped([&] { return ticking() == (state != kStateNoMedia); });
  };
  EXPECT_TRUE(mediaChanged(kStateNoMedia)) << "nothing open: nothing wakes the window";
  engine_->values().durationMs = 200000;
  engine_->values().positionMs = 65000;
  ASSERT_TRUE(mediaChanged(kStatePlaying));
  dialog_->OnTimer(CAudioPlayerDialog::kTimerId);
  EXPECT_EQ(dialog_->Package().FindTimer("TR_PLAYTIME")->GetText(), "01:05") << "the time display still follows";
  EXPECT_EQ(dialog_->GetProgressPos("PROGRESS_POS"), 32);
  EXPECT_TRUE(mediaChanged(kStateNoMedia));
  dialog_->DestroyWindow();
  dialog_.reset();
  engine_->Release();
  engine_ = nullptr;

  // The scheduled close or shutdown needs the tick while nothing plays.
  Open({}, "[MAIN_SETUP]\nDefaultSkin=default\nenablemode=TRUE\nworkmode=1\nworktime=" +
               std::to_string(now_ + 5) + "\n");
  EXPECT_TRUE(ticking());
}

TEST_F(AudioPlayerDialogTest, HandOverWithoutANulIsReadWithinItsSize) {
  Open({"file:///m/a.mp3"});
  const fs::path song = folder_ / "song.mp3";
  std::ofstream(song) << "x";
  const std::string text = "\"-appendlistonly\" \"" + song.string() + "\"";
  COPYDATASTRUCT block{0, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
  EXPECT_EQ(dialog_->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block)), TRUE);
  ASSERT_EQ(list_->GetCount(), 2);
  EXPECT_EQ(list_->items[1].url, "file://" + song.string());
  test_support::PumpEvents();
  EXPECT_TRUE(Opened().empty());  // appended only: nothing starts

  const std::string play = "\"" + song.string() + "\"";
  COPYDATASTRUCT second{0, static_cast<DWORD>(play.size()), const_cast<char*>(play.data())};
  dialog_->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&second));
  ASSERT_TRUE(test_support::WaitUntilPumped([&] { return !Opened().empty(); }, std::chrono::seconds(5)));
  EXPECT_EQ(list_->GetCount(), 1);
  EXPECT_EQ(Opened(), std::vector<std::string>{"file:" + song.string()});
}

TEST_F(AudioPlayerDialogTest, APlaybackErrorSwitchesLoopAndRandomOff) {
  Open({"file:///m/a.mp3"});
  dialog_->Settings().loopMode = 1;
  dialog_->Settings().randomOrder = 1;
  dialog_->ResetPlayModes(0);
  EXPECT_EQ(dialog_->Settings().loopMode, 0);
  EXPECT_EQ(dialog_->Settings().randomOrder, 0);
  EXPECT_EQ(dialog_->GetButtonState("LOOPMODE_FUNCTION", -1), 1);
  EXPECT_EQ(dialog_->GetButtonState("SHUFFLE_FUNCTION", -1), 0);
  EXPECT_FALSE(list_->random);
}

TEST_F(AudioPlayerDialogTest, AnEqualizerHiddenWithAltGStaysHiddenAtTheNextStart) {
  Open({});
  ASSERT_NE(dialog_->EqualizerWindow(), nullptr);
  EXPECT_TRUE(dialog_->EqualizerWindow()->IsWindowVisible());
  EXPECT_EQ(dialog_->GetButtonState("EQUALIZER_FUNCTION", -1), 1);
  dialog_->SendMessage(WM_COMMAND, 32794, 0);  // Alt+G
  EXPECT_FALSE(dialog_->EqualizerWindow()->IsWindowVisible());
  EXPECT_EQ(dialog_->GetButtonState("EQUALIZER_FUNCTION", -1), 0);
  dialog_->DestroyWindow();
  dialog_.reset();
  engine_->Release();
  engine_ = nullptr;

  std::ifstream in(folder_ / "audio.ini");
  const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  dialog_ = std::make_unique<TestDialog>(CAudioSettings(folder_ / "audio.ini", folder_.Path()));
  dialog_->SetPlaylist(std::make_unique<MemoryPlaylist>());
  ASSERT_TRUE(dialog_->Create(nullptr));
  EXPECT_FALSE(dialog_->EqualizerWindow()->IsWindowVisible()) << ini;
  EXPECT_EQ(dialog_->GetButtonState("EQUALIZER_FUNCTION", -1), 0);
  dialog_->SendMessage(WM_COMMAND, 1339, 0);  // the panel's close box: stays hidden
  EXPECT_FALSE(dialog_->EqualizerWindow()->IsWindowVisible());
  dialog_->SetButtonState("EQUALIZER_FUNCTION", 1);  // a click flips the button before its function runs
  dialog_->OnSkinFunction("EQUALIZER_FUNCTION");
  EXPECT_TRUE(dialog_->EqualizerWindow()->IsWindowVisible());
}

// The output level outlives the program, as the wave device's did: the bars show at the next
// start what the user left them at.
TEST_F(AudioPlayerDialogTest, TheLevelAndBalanceTheUserSetAreThereAtTheNextStart) {
  Open({});
  EXPECT_EQ(dialog_->GetProgressPos("SOUND_POS"), 100);  // a first start: the full level
  dialog_->SetProgressPos("SOUND_POS", 40);
  dialog_->OnSkinProgress("SOUND_POS");
  dialog_->SetProgressPos("LEFTRIGHT_POS", -20);
  dialog_->OnSkinProgress("LEFTRIGHT_POS");
  dialog_->SendMessage(WM_CLOSE);
  dialog_->DestroyWindow();
  dialog_.reset();
  engine_->Release();
  engine_ = nullptr;
  platform::audio::SetProcessVolume(platform::audio::kFullVolume);  // a new process

  Open({});
  EXPECT_EQ(dialog_->GetProgressPos("SOUND_POS"), 40);
  EXPECT_EQ(dialog_->GetProgressPos("LEFTRIGHT_POS"), -20);
  EXPECT_EQ(GetWaveBalance(), 30);
  std::ifstream in(folder_ / "audio.ini");
  const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(ini.find("Left"), std::string::npos) << "audio.ini has no key for the level";
}

}  // namespace

namespace {

// When the engine lets the window take the spectrum's rows, the window's own timer takes each
// at the moment it is heard (no hand-over from an engine thread), and the engine delivers
// them again once the window closes.
TEST_F(AudioPlayerDialogTest, PacedSpectrumRowsAreTakenOnTheWindowsTimerWhenHeard) {
  Open({"file:///m/a.mp3"});
  engine_->OfferSpectrumRows();
  dialog_->OnSkinFunction("PLAY_FUNCTION");
  ASSERT_TRUE(engine_->SpectrumRowsPaced());
  ASSERT_TRUE(dialog_->SpectrumRowsPaced());
  const CSpectrumState& shown = dialog_->Frequencies().front()->State();
  const DWORD start = timeGetTime() + 100;
  for (int i = 0; i < 3; ++i)
    engine_->QueueSpectrumRow(start + 50 * i, std::vector<std::uint8_t>(19, static_cast<std::uint8_t>(4 * (i + 1))), 18);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(test_support::WaitUntilPumped([&] { return shown.Levels()[0] == 4 * (i + 1); }));
    const auto late = static_cast<std::int32_t>(timeGetTime() - (start + 50 * i));
    EXPECT_GE(late, 0) << "shown before it was heard";
    EXPECT_LT(late, 500);
  }
  dialog_->DestroyWindow();
  EXPECT_FALSE(engine_->SpectrumRowsPaced());
  dialog_.reset();
}

}  // namespace
