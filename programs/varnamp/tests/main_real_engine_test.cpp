// The main window over the real engine (null sound output): a list of three generated files
// plays through, each item followed by the next, and the end of the list stops.
#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <fstream>

#include "programs/varnamp/skins/audio_skin_generator.h"
#include "programs/varnamp/tests/memory_playlist.h"
#include "programs/varnamp/ui/audio_player_dialog.h"
#include "tests/support/event_pump.h"
#include "tests/support/local_http_server.h"
#include "tests/support/message_box_answers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_paths.h"
#include "toolkit/ui/error_dialog.h"

namespace {
using namespace varnamp;
using test_support::LocalHttpServer;

class RecordingDialog : public CAudioPlayerDialog {
 public:
  using CAudioPlayerDialog::CAudioPlayerDialog;
  void OnMediaChanged() override {
    CAudioPlayerDialog::OnMediaChanged();
    int state = 0;
    Engine()->GetState(&state);
    const int index = Playlist()->GetCurrentIndex();
    if (state != kStateNoMedia && (played.empty() || played.back() != index)) played.push_back(index);
  }
  std::vector<int> played;
};

class MainWindowRealEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    ASSERT_TRUE(audioskin::WriteAudioSkin("default", folder_ / "skins" / "audio" / "default"));
    std::ofstream(folder_ / "audio.ini") << "[MAIN_SETUP]\nDefaultSkin=default\nLoopMode=FALSE\nPlayMode=FALSE\n";
    CPlayerBaseDialog::SetEngineFactory(nullptr);  // the library's engine
    toolkit::SetErrorDialogRunner([](const toolkit::ErrorDialogRequest&) { return IDOK; });
  }
  void TearDown() override {
    if (dialog_) dialog_->DestroyWindow();
    dialog_.reset();
    toolkit::SetErrorDialogRunner(nullptr);
  }
  // Opens the window on a list of (path, title) items.
  void Open(const std::vector<std::pair<std::string, std::string>>& items) {
    dialog_ = std::make_unique<RecordingDialog>(CAudioSettings(folder_ / "audio.ini", folder_.Path()));
    auto list = std::make_unique<varnamp_test::MemoryPlaylist>();
    for (const auto& [path, title] : items) list->defaultList.push_back({MakeMediaUrl(path), title, 1});
    dialog_->SetPlaylist(std::move(list));
    ASSERT_TRUE(dialog_->Create(nullptr));
  }
  int State() {
    int state = 0;
    dialog_->Engine()->GetState(&state);
    return state;
  }

  test_support::TempFolder folder_;
  test_support::ScopedEnv autostart_{"XDG_CONFIG_HOME", (folder_ / "xdg").string()};
  test_support::ScopedEnv audio_{"MORVANE_AUDIO", "null"};
  std::unique_ptr<RecordingDialog> dialog_;
};

TEST_F(MainWindowRealEngine, AListOfThreeFilesPlaysThroughAndStops) {
  std::vector<std::pair<std::string, std::string>> items;
  for (const char* name : {"mp3player/short.mp3", "mp3player/mpeg2.mp3", "mp3player/short.mp3"})
    items.emplace_back(test_support::FixturePath(name).string(), name);
  Open(items);
  ASSERT_EQ(dialog_->Playlist()->GetCount(), 3);
  ASSERT_TRUE(dialog_->PlayCurrentItem(true));
  const auto stopped = [&] { return dialog_->played.size() == 3 && State() != kStatePlaying; };
  EXPECT_TRUE(test_support::WaitUntilPumped(stopped, std::chrono::seconds(30)));
  EXPECT_EQ(dialog_->played, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(dialog_->GetScrollText("SONGTITLE_INFO", ""), " 当前曲目信息 : 3. mp3player/short.mp3 [01] ");
  test_support::PumpEvents(std::chrono::milliseconds(1500));  // no fourth item: the list ended
  EXPECT_EQ(dialog_->played.size(), 3u);
}

// Every CD drive is in the main menu, also one without a disc when the program starts (a
// disc put in later is played from there).
TEST_F(MainWindowRealEngine, CdDrivesWithoutADiscAreListedToo) {
  std::filesystem::create_directories(folder_ / "disc");
  std::ofstream(folder_ / "drives.ini") << "[Drives]\nE=\nF=" << (folder_ / "disc").string() << "\n";
  test_support::ScopedEnv drives("MORVANE_DRIVES", (folder_ / "drives.ini").string());
  Open({});
  EXPECT_EQ(dialog_->CdDrives(), (std::vector<std::string>{"E:\\", "F:\\"}));
}

// A missing file the user asks for is reported once, and nothing starts: neither at once
// nor a second later, when a playback error would move the list on.
TEST_F(MainWindowRealEngine, AMissingFileThatFailsToOpenStartsNothing) {
  test_support::MessageBoxAnswers boxes({IDOK});
  Open({{(folder_ / "gone.mp3").string(), "gone"},
        {test_support::FixturePath("mp3player/short.mp3").string(), "short"}});
  EXPECT_FALSE(dialog_->PlayCurrentItem(true));
  test_support::PumpEvents(std::chrono::milliseconds(1800));
  EXPECT_EQ(boxes.Asked().size(), 1u);
  EXPECT_TRUE(dialog_->played.empty());
  EXPECT_NE(State(), kStatePlaying);
  EXPECT_EQ(dialog_->Playlist()->GetCurrentIndex(), 0);
}

// An address that never answers keeps the window answering while it opens (its timers run
// all along), and then fails as any failed open: one message, nothing playing.
TEST_F(MainWindowRealEngine, AnAddressThatNeverAnswersKeepsTheWindowAnswering) {
  LocalHttpServer server(folder_.Path());
  ASSERT_TRUE(server.Ready());
  test_support::MessageBoxAnswers boxes({IDOK});
  Open({{LocalHttpServer::Url("http", server.SilentPort(), "/a.mp3"), "silent"}});
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(100);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(dialog_->PlayCurrentItem(true));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GT(ticks, 10);
  EXPECT_GE(ticks, took / std::chrono::milliseconds(100) / 2) << "the timer stood still during the open";
  EXPECT_EQ(boxes.Asked().size(), 1u);
  EXPECT_NE(State(), kStatePlaying);
}

// An MP3 from a local HTTP server plays from the list.
TEST_F(MainWindowRealEngine, AnAddressFromTheListPlays) {
  LocalHttpServer server(test_support::FixturePath("mp3player"));
  ASSERT_TRUE(server.Ready());
  Open({{LocalHttpServer::Url("http", server.HttpPort(), "/short.mp3"), "stream"}});
  ASSERT_TRUE(dialog_->PlayCurrentItem(true));
  EXPECT_TRUE(test_support::WaitUntilPumped([&] { return !dialog_->played.empty(); }, std::chrono::seconds(5)));
  EXPECT_NE(server.RequestLog().find("/short.mp3"), std::string::npos);
}

}  // namespace
