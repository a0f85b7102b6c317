// The disc server's window in this process, on the fake engine, with stub players that
// record how they were started.
#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "engine/interface/player_types.h"
#include "platform/base/profile.h"
#include "platform/ui/desktop_services.h"
#include "platform/ui/dialog.h"
#include "platform/ui/instance_registry.h"
#include "platform/ui/menu.h"
#include "platform/ui/win_defs.h"
#include "programs/discsprite/core/auto_play.h"
#include "programs/discsprite/ui/disc_server_wnd.h"
#include "programs/discsprite/ui/resource_ids.h"
#include "programs/discsprite/ui/resources.h"
#include "programs/discsprite/tests/discsprite_fixture.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_vm_player.h"
#include "tests/support/message_box_answers.h"
#include "tests/support/temp_folder.h"
#include "toolkit/ui/run_at_startup.h"

namespace {
using namespace discsprite;
using discsprite_test::StubPrograms;
using test_support::PumpEvents;
using test_support::WaitUntilPumped;
namespace fs = std::filesystem;

// The same texts are fed to both parsers: the server flag ignores letter case, the player flag
// wants exactly TRUE, and neither trims spaces.
TEST(DiscSpriteDecisions, SwitchesAndDiscTypes) {
  struct Case {
    const char* text;
    bool serverOn;       // DiscSpriteAutoPlay: any letter case
    bool playerPlaysIt;  // AutoPlayInsertCd: exactly TRUE
  };
  for (const Case& c : {Case{"TRUE", true, true}, Case{"true", true, false}, Case{"True", true, false},
                        Case{"FALSE", false, false}, Case{"", false, false}, Case{"TRUE ", false, false},
                        Case{"1", false, false}}) {
    EXPECT_EQ(IsDiscSpriteAutoPlayOn(c.text), c.serverOn) << '"' << c.text << '"';
    EXPECT_EQ(VideoPlayerPlaysDiscsItself(c.text), c.playerPlaysIt) << '"' << c.text << '"';
  }
  // Sweeps types 0 to 7, so a type wrongly counted as video fails with its number printed.
  for (int type = 0; type <= 7; ++type)
    EXPECT_EQ(IsVideoDisc(type), type == kDiscVideoCd || type == kDiscVideoCdWithSegments || type == kDiscDvd)
        << type;
  EXPECT_EQ(DiscAddress("E:\\"), "disk:E:\\");
}

// The tray's icon table as the tests see it.
struct TrayRecord {
  // Every notifyIcon request in order, including those for other ids, with the tip it carried.
  std::vector<std::pair<DWORD, std::string>> calls;  // message, tip
  // Whether the simulated tray currently holds the server's icon.
  bool present = false;
};

class DiscServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::RegisterProgramResources(Resources());
    // The hook acts as a tray. NIM_ADD succeeds only when the icon is absent, and any other
    // message only when it is present. A successful add sets present, NIM_MODIFY leaves it
    // unchanged, and any other successful message clears it.
    platform::ui::Desktop().notifyIcon = [this](DWORD message, const platform::ui::NotifyIconData& data) {
      tray_.calls.emplace_back(message, data.tip);
      if (data.id != kTrayIconId) return false;
      const bool ok = message == platform::ui::NIM_ADD ? !tray_.present : tray_.present;
      if (ok && message != platform::ui::NIM_MODIFY) tray_.present = message == platform::ui::NIM_ADD;
      return ok;
    };
    // One fake engine per test; the fixture holds one reference to it.
    engine_ = FakeVMPlayer::Create();
  }
  void TearDown() override {
    // The window is destroyed first, so its OnDestroy releases its reference before the fixture
    // drops its own.
    window_.reset();
    platform::ui::ResetDesktop();
    if (engine_) engine_->Release();
  }

  fs::path VideoIni() const { return sandbox_.SettingsFolder() / "video.ini"; }
  void SetSetting(const char* key, const char* value) const {
    fs::create_directories(sandbox_.SettingsFolder());
    ASSERT_TRUE(platform::WriteProfileString(VideoIni(), "MAIN_SETUP", key, value));
  }
  std::optional<std::string> Setting(const char* key) const {
    return platform::ReadProfileString(VideoIni(), "MAIN_SETUP", key);
  }

  // With engineCreated false, the factory fails with E_OUTOFMEMORY; the window then runs without
  // an engine.
  CDiscServerWnd& Start(bool engineCreated = true) {
    window_ = std::make_unique<CDiscServerWnd>(stubs_.Folder(), VideoIni(), "/opt/morvane/discsprite");
    EngineFactory factory = [this, engineCreated](IVMPlayer** out) -> HRESULT {
      if (!engineCreated) return E_OUTOFMEMORY;
      // The extra reference belongs to the window, which releases it in OnDestroy.
      engine_->AddRef();
      *out = engine_;
      return S_OK;
    };
    // Create returns true even when the factory fails.
    EXPECT_TRUE(window_->Create(factory));
    return *window_;
  }

  // A disc arrives in `drive` ("E:\"); the window drains the engine's events.
  void InsertDisc(const std::string& drive, int type) {
    {
      // Sets the type that GetDiscType will report for this drive, done under the fake's lock.
      auto lock = engine_->Lock();
      engine_->values().discTypes[drive] = type;
    }
    // Queues a notify-category insert event with the drive text as its parameter; pumping then
    // lets the window drain it.
    ASSERT_TRUE(engine_->RaiseTextEvent(kEventCategoryNotify, kEventDiscInserted, drive));
    PumpEvents();
  }

  // The player's starts since `before`, sorted (the stubs write in any order), once a Video
  // CD in a marker drive has been served as well: a start decided before it is spawned
  // before it. `expected`: how many starts besides the marker's to wait for.
  std::vector<std::string> StartsSince(std::size_t before, std::size_t expected = 0) {
    InsertDisc("Z:\\", kDiscVideoCd);
    EXPECT_TRUE(test_support::WaitUntilPumped([&] {
      const auto starts = stubs_.Starts("varnplayer");
      // Needs the marker plus the expected count after before: for example, before 0 and expected
      // 3 waits for four lines, one of them "disk:Z:\".
      return starts.size() >= before + expected + 1 &&
             std::find(starts.begin() + static_cast<long>(before), starts.end(), "disk:Z:\\") != starts.end();
    }, std::chrono::seconds(10)));
    auto starts = stubs_.Starts("varnplayer");
    // Drops the earlier starts; min keeps the erase within a log shorter than before.
    starts.erase(starts.begin(), starts.begin() + static_cast<long>(std::min(before, starts.size())));
    // Removes only the first marker line.
    if (auto marker = std::find(starts.begin(), starts.end(), "disk:Z:\\"); marker != starts.end()) starts.erase(marker);
    // Sorting makes the comparison independent of the order in which the stubs wrote.
    std::sort(starts.begin(), starts.end());
    return starts;
  }

  test_support::XdgSandbox sandbox_;
  StubPrograms stubs_;
  TrayRecord tray_;
  FakeVMPlayer* engine_ = nullptr;
  std::unique_ptr<CDiscServerWnd> window_;
};

TEST_F(DiscServerTest, StartsVideoPlayerForVideoDiscsOnly) {
  Start();
  // Create hands the engine this window and the notify message exactly once.
  EXPECT_EQ(engine_->CountOf("SetNotifyWindow"), 1);
  EXPECT_EQ(engine_->NotifyMessage(), WM_ENGINE_NOTIFY);
  InsertDisc("E:\\", kDiscVideoCd);
  InsertDisc("F:\\", kDiscVideoCdWithSegments);
  InsertDisc("G:\\", kDiscDvd);
  InsertDisc("H:\\", kDiscAudioCd);
  InsertDisc("I:\\", kDiscData);
  InsertDisc("J:\\", kDiscEmpty);
  // Other events, and a drive whose type cannot be told, start nothing.
  engine_->RaiseTextEvent(kEventCategoryNotify, kEventDiscRemoved, "K:\\");
  // The right code under the error category is skipped.
  engine_->RaiseTextEvent(kEventCategoryError, kEventDiscInserted, "K:\\");
  {
    auto lock = engine_->Lock();
    engine_->values().discTypes["K:\\"] = kDiscDvd;
  }
  // K holds a DVD, so only the failing type query keeps it from starting the player.
  engine_->SetResult("GetDiscType", kPlayerFailed);
  engine_->RaiseTextEvent(kEventCategoryNotify, kEventDiscInserted, "K:\\");
  PumpEvents();
  // Restored so that the marker disc's type can be read.
  engine_->SetResult("GetDiscType", kPlayerOk);
  // Three starts, E, F and G, one for each video type; H, I, J and K start nothing.
  EXPECT_EQ(StartsSince(0, 3), (std::vector<std::string>{"disk:E:\\", "disk:F:\\", "disk:G:\\"}));
}

TEST_F(DiscServerTest, AutoPlaySwitchReadAtStartToggledAndWrittenAtClose) {
  struct Case {
    std::optional<const char*> stored;
    bool on;
  };
  // A missing key defaults to on, any letter case of true is on, and any other text, such as "no",
  // is off.
  for (const Case& c : {Case{std::nullopt, true}, Case{"true", true}, Case{"FALSE", false}, Case{"no", false}}) {
    if (c.stored) SetSetting("DiscSpriteAutoPlay", *c.stored);
    else (void)platform::WriteProfileString(VideoIni(), "MAIN_SETUP", "DiscSpriteAutoPlay", std::nullopt);
    // Each case builds a fresh window that reads the file in Create.
    EXPECT_EQ(Start().IsAutoPlayOn(), c.on) << c.stored.value_or("(missing)");
    // Reset without WM_CLOSE, so nothing is written back before the next case.
    window_.reset();
  }

  SetSetting("DiscSpriteAutoPlay", "TRUE");
  // Clears the earlier windows' calls, so Close is counted only for this window.
  engine_->ClearCalls();
  CDiscServerWnd& window = Start();
  // The toggle changes the in-memory flag only.
  window.SendMessage(WM_COMMAND, ID_AUTO_PLAY);
  EXPECT_FALSE(window.IsAutoPlayOn());
  // With auto-play off, OnEngineNotify drops this DVD, so it must never show up as a start.
  InsertDisc("E:\\", kDiscDvd);
  EXPECT_EQ(Setting("DiscSpriteAutoPlay"), "TRUE") << "written only when the program ends";
  window.SendMessage(WM_COMMAND, ID_AUTO_PLAY);  // on again for the marker disc
  EXPECT_TRUE(StartsSince(0).empty()) << "a disc inserted with auto-play off started the player";
  // Off again, so FALSE is what the close writes.
  window.SendMessage(WM_COMMAND, ID_AUTO_PLAY);

  window.SendMessage(WM_CLOSE);
  // Closing destroys the widget.
  EXPECT_EQ(window.Widget(), nullptr);
  EXPECT_EQ(Setting("DiscSpriteAutoPlay"), "FALSE");
  EXPECT_FALSE(tray_.present);
  // OnDestroy closes the engine exactly once.
  EXPECT_EQ(engine_->CountOf("Close"), 1);
}

TEST_F(DiscServerTest, RunningVideoPlayerPlaysTheDiscOnlyWhenItsSwitchIsExactlyTrue) {
  // VarnPlayer's main window, reachable under its caption.
  CWnd player;
  // A window registered under the video player's caption makes FindInstanceWindow report a running
  // player.
  player.CreateWnd(nullptr, RECT{0, 0, 10, 10}, 0, false);
  platform::ui::InstanceListener listener(player, kVideoPlayerCaption);
  ASSERT_TRUE(listener.IsListening());
  Start();
  struct Case {
    std::optional<const char*> stored;
    bool started;
  };
  // Only exact TRUE, or a missing key read as TRUE, stops both the disc start and the menu start;
  // "true" and "FALSE" start both.
  for (const Case& c : {Case{"TRUE", false}, Case{std::nullopt, false}, Case{"true", true}, Case{"FALSE", true}}) {
    (void)platform::WriteProfileString(VideoIni(), "MAIN_SETUP", "AutoPlayInsertCd",
                                       c.stored ? std::optional<std::string_view>(*c.stored) : std::nullopt);
    const std::size_t before = stubs_.Starts("varnplayer").size();
    InsertDisc("E:\\", kDiscVideoCd);
    // A menu start carries no argument and logs as an empty line.
    window_->SendMessage(WM_COMMAND, ID_RUN_VIDEO_PLAYER);
    SetSetting("AutoPlayInsertCd", "FALSE");  // the marker disc is started in every case
    // After sorting, the empty start comes before "disk:E:\".
    const std::vector<std::string> expected =
        c.started ? std::vector<std::string>{"", "disk:E:\\"} : std::vector<std::string>{};
    EXPECT_EQ(StartsSince(before, expected.size()), expected)
        << c.stored.value_or("(missing)");
  }
}

TEST_F(DiscServerTest, TrayIconClicksAndTheSecondStartsCommand) {
  CDiscServerWnd& window = Start();
  ASSERT_FALSE(tray_.calls.empty());
  // The first request is the add made by Create, carrying the tip from the string table.
  EXPECT_EQ(tray_.calls[0], std::make_pair(platform::ui::NIM_ADD, std::string("MorvaneLumora III - 光盘伺服器")));
  EXPECT_TRUE(tray_.present);

  // Every notification shows the icon again; being there already, it is changed.
  tray_.calls.clear();
  // A left-button release starts the video player with no argument.
  window.SendMessage(WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONUP);
  ASSERT_TRUE(stubs_.WaitForStarts("varnplayer", 1));
  EXPECT_EQ(stubs_.Starts("varnplayer"), std::vector<std::string>{""});
  // OnTrayNotify reshows the icon: the add fails because the icon is present, so a modify follows.
  EXPECT_EQ(tray_.calls.back().first, platform::ui::NIM_MODIFY);

  // A second start's command puts a lost icon back.
  tray_.present = false;
  window.SendMessage(WM_COMMAND, ID_SHOW_TRAY_ICON);
  EXPECT_TRUE(tray_.present);

  // The audio player is started without arguments as well.
  window.SendMessage(WM_COMMAND, ID_RUN_AUDIO_PLAYER);
  ASSERT_TRUE(stubs_.WaitForStarts("varnamp", 1));
  EXPECT_EQ(stubs_.Starts("varnamp"), std::vector<std::string>{""});
}

// The tray menu as the user sees it: items in order with their states.
struct MenuItem {
  UINT id;
  bool enabled;
  bool checked;
  bool operator==(const MenuItem&) const = default;
};

// Records the popup's non-separator items through the track hook and returns choose as the picked
// command.
std::vector<MenuItem> TrackMenu(CDiscServerWnd& window, UINT choose = 0) {
  std::vector<MenuItem> items;
  CMenu::SetTrackHook([&](QMenu& popup) -> UINT {
    for (QAction* action : popup.actions())
      if (!action->isSeparator()) items.push_back({action->data().toUInt(), action->isEnabled(), action->isChecked()});
    return choose;
  });
  // A right-button release opens the menu at the cursor.
  window.SendMessage(WM_TRAY_NOTIFY, kTrayIconId, WM_RBUTTONUP);
  CMenu::SetTrackHook(nullptr);
  // Pumps events, so a chosen command has taken effect by the time the items are returned.
  PumpEvents();
  return items;
}

TEST_F(DiscServerTest, TrayMenuStatesAndStartUpToggle) {
  // Without the audio stub, its item is disabled, since ShowTrayMenu checks that the file exists.
  stubs_.Remove("varnamp");
  CDiscServerWnd& window = Start();
  // Items appear in the menu resource's order; auto-play is checked because the key defaults to
  // on.
  EXPECT_EQ(TrackMenu(window, ID_RUN_AT_STARTUP),
            (std::vector<MenuItem>{{ID_ABOUT, true, false},
                                   {ID_EXIT, true, false},
                                   {ID_AUTO_PLAY, true, true},
                                   {ID_RUN_AT_STARTUP, true, false},
                                   {ID_RUN_AUDIO_PLAYER, false, false},
                                   {ID_RUN_VIDEO_PLAYER, true, false}}));
  // Chosen: the entry is written at once, for this program's path.
  EXPECT_TRUE(IsRunAtStartup(kAutostartName, "/opt/morvane/discsprite"));
  EXPECT_FALSE(IsRunAtStartup(kAutostartName, "/opt/other/discsprite"));
  // Choosing again toggles the entry off; the items are read before that choice is handled.
  const auto items = TrackMenu(window, ID_RUN_AT_STARTUP);
  ASSERT_EQ(items.size(), 6u);
  // Item 3 is the start-up entry, still checked when the menu opened.
  EXPECT_TRUE(items[3].checked);
  // After the second toggle, no autostart entry is left.
  EXPECT_FALSE(fs::exists(toolkit::AutostartEntryPath(kAutostartName)));
}

TEST_F(DiscServerTest, ExitQuestionClosesOnlyOnYes) {
  CDiscServerWnd& window = Start();
  // The first question is answered no and the second yes.
  test_support::MessageBoxAnswers answers({IDNO, IDYES});
  window.SendMessage(WM_COMMAND, ID_EXIT);
  PumpEvents();
  // After no, both the window and its icon stay.
  ASSERT_NE(window.Widget(), nullptr);
  EXPECT_TRUE(tray_.present);
  ASSERT_EQ(answers.Asked().size(), 1u);
  EXPECT_EQ(answers.Asked()[0].text, "警告：如果退出光盘伺服器，放进影碟后就不会自动播放了。\r\n是否退出？");
  // The low four bits of the type hold the button set.
  EXPECT_EQ(answers.Asked()[0].type & 0xF, MB_YESNO);

  window.SendMessage(WM_COMMAND, ID_EXIT);
  // Yes posts WM_CLOSE, so the window goes away only once events are pumped.
  EXPECT_TRUE(WaitUntilPumped([&] { return window.Widget() == nullptr; }));
  EXPECT_FALSE(tray_.present);
  // The unchanged flag is written back at close.
  EXPECT_EQ(Setting("DiscSpriteAutoPlay"), "TRUE");
  EXPECT_EQ(engine_->CountOf("Close"), 1);
}

TEST_F(DiscServerTest, AboutBoxOpensOnceAtATime) {
  CDiscServerWnd& window = Start();
  std::vector<std::string> captions;
  CDialog::SetModalHook([&](CDialog& dialog) {
    captions.push_back(dialog.GetWindowText());
    // This request arrives while the first dialog is modal; the aboutOpen_ guard drops it, so the
    // hook runs twice, not three times.
    if (captions.size() == 1) window.SendMessage(WM_COMMAND, ID_ABOUT);  // a second request while it is open
    dialog.EndDialog(IDOK);
  });
  window.SendMessage(WM_COMMAND, ID_ABOUT);
  window.SendMessage(WM_COMMAND, ID_ABOUT);
  CDialog::SetModalHook(nullptr);
  // One caption for each outer request.
  EXPECT_EQ(captions, (std::vector<std::string>{"MorvaneLumora III - 光盘伺服器", "MorvaneLumora III - 光盘伺服器"}));
}

TEST_F(DiscServerTest, WithoutAnEngineTheTrayStillServes) {
  // The factory fails, so the window has no engine.
  CDiscServerWnd& window = Start(/*engineCreated=*/false);
  EXPECT_FALSE(window.HasEngine());
  EXPECT_TRUE(tray_.present);
  // A stray engine message finds no engine to ask.
  window.SendMessage(WM_ENGINE_NOTIFY);
  window.SendMessage(WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONUP);
  // The tray and the launcher work without the engine.
  EXPECT_TRUE(stubs_.WaitForStarts("varnplayer", 1));
  window.SendMessage(WM_COMMAND, ID_AUTO_PLAY);
  window.SendMessage(WM_CLOSE);
  EXPECT_EQ(window.Widget(), nullptr);
  // Closing still writes the flag, which was toggled off.
  EXPECT_EQ(Setting("DiscSpriteAutoPlay"), "FALSE");
  // The fake was never handed out, so it recorded no calls.
  EXPECT_EQ(engine_->Calls().size(), 0u);
}

}  // namespace
