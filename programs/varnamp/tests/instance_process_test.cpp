// Two starts of bin/varnamp: the second hands its command line to the first, or only raises
// it; a hung first instance is ended.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "platform/ui/instance_registry.h"
#include "tests/support/child_program.h"
#include "tests/support/hostile_skins.h"
#include "tests/support/message_box_answers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait.h"

namespace {
using namespace std::chrono_literals;
using test_support::ChildProgram;

constexpr const char* kCaption = "Morvane音频播放器";

class AudioInstanceProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drive E: of the table has no disc in it.
    std::ofstream(folder_ / "drives.ini") << "[Drives]\nE=\n";
  }
  bool WaitForInstance(qint64 pid) {
    return test_support::WaitUntil([&] {
      const auto peer = platform::ui::FindInstanceWindow(kCaption);
      return peer && peer->pid == pid;
    }, 20s);
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes_.AskedByChildren()) texts.push_back(box.text);
    return texts;
  }

  test_support::XdgSandbox sandbox_;
  test_support::TempFolder folder_;
  test_support::ScopedEnv drives_{"MORVANE_DRIVES", (folder_ / "drives.ini").string()};
  test_support::ScopedEnv audio_{"MORVANE_AUDIO", "null"};
  test_support::MessageBoxAnswers boxes_{{IDOK}};
};

TEST_F(AudioInstanceProcess, ASecondStartHandsItsDriveOverToTheFirst) {
  ChildProgram first(VARNAMP_PROGRAM, {});
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(WaitForInstance(first.Pid()));

  ChildProgram unknown(VARNAMP_PROGRAM, {"E:"});  // a drive, but no listed root: nothing
  ASSERT_TRUE(unknown.WaitForExit(20000));
  EXPECT_EQ(unknown.ExitCode(), 0);
  ChildProgram second(VARNAMP_PROGRAM, {"e:\\"});
  ASSERT_TRUE(second.WaitForExit(20000));
  EXPECT_EQ(second.ExitCode(), 0);
  // The first instance opens the drive and finds no disc.
  EXPECT_TRUE(test_support::WaitUntil([&] { return !BoxTexts().empty(); }, 10s));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"光驱 E:\\ 里不存在媒体光盘!"});
  EXPECT_EQ(first.Process().state(), QProcess::Running);
  ASSERT_TRUE(first.Signal(SIGTERM));
  ASSERT_TRUE(first.WaitForExit(10000));
  EXPECT_EQ(first.ExitCode(), 0);
}

TEST_F(AudioInstanceProcess, AppendOnlyAddsToTheListAndAFileReplacesIt) {
  const std::string song = test_support::FixturePath("mp3player/short.mp3").string();
  const std::string other = test_support::FixturePath("mp3player/mpeg2.mp3").string();
  const auto defaultList = [&] {
    std::ifstream in(sandbox_.SettingsFolder() / "default.m3u");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const auto count = [](const std::string& text, const std::string& word) {
    std::size_t n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  };
  {
    ChildProgram first(VARNAMP_PROGRAM, {});
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForInstance(first.Pid()));
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"-appendlistonly", song}, {"-appendlistonly", other},
          {(folder_ / "missing.mp3").string()}, {folder_.Path().string()}}) {
      ChildProgram second(VARNAMP_PROGRAM, words);
      ASSERT_TRUE(second.WaitForExit(20000));
    }
    ASSERT_TRUE(first.Signal(SIGTERM));
    ASSERT_TRUE(first.WaitForExit(10000));
  }
  std::string list = defaultList();
  EXPECT_EQ(count(list, "short.mp3"), 1u) << list;
  EXPECT_EQ(count(list, "mpeg2.mp3"), 1u) << list;
  EXPECT_LT(list.find("short.mp3"), list.find("mpeg2.mp3")) << list;

  ChildProgram first(VARNAMP_PROGRAM, {});
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(WaitForInstance(first.Pid()));
  ChildProgram second(VARNAMP_PROGRAM, {other});  // a file: the list becomes that file
  ASSERT_TRUE(second.WaitForExit(20000));
  ASSERT_TRUE(first.Signal(SIGTERM));
  ASSERT_TRUE(first.WaitForExit(10000));
  list = defaultList();
  EXPECT_EQ(count(list, "short.mp3"), 0u) << list;
  EXPECT_EQ(count(list, "mpeg2.mp3"), 1u) << list;
}

TEST_F(AudioInstanceProcess, ASecondStartWithoutArgumentsHandsNothingOver) {
  ChildProgram first(VARNAMP_PROGRAM, {});
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(WaitForInstance(first.Pid()));
  ChildProgram second(VARNAMP_PROGRAM, {});
  ASSERT_TRUE(second.WaitForExit(20000));
  EXPECT_EQ(second.ExitCode(), 0);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(first.Process().state(), QProcess::Running);
}

// The start that replaced a hung instance is the only one: later starts hand over to it.
TEST_F(AudioInstanceProcess, AHungFirstInstanceIsReplacedByTheNewStartAlone) {
  test_support::ScopedEnv grace("MORVANE_END_GRACE_MS", "60000");  // a kill would come only after a minute
  ChildProgram stopped(VARNAMP_PROGRAM, {});
  ASSERT_TRUE(stopped.Started());
  ASSERT_TRUE(WaitForInstance(stopped.Pid()));
  ASSERT_TRUE(stopped.Signal(SIGSTOP));
  const auto asked = std::chrono::steady_clock::now();
  const std::string song = test_support::FixturePath("mp3player/short.mp3").string();
  ChildProgram next(VARNAMP_PROGRAM, {song});
  ASSERT_TRUE(next.Started());
  ASSERT_TRUE(stopped.WaitForExit(20000));
  EXPECT_GE(std::chrono::steady_clock::now() - asked, 5000ms);  // the probe waits 5 s first
  EXPECT_EQ(stopped.ExitCode(), 0);  // let go on, it ended as at a session's end
  ASSERT_TRUE(WaitForInstance(next.Pid()));

  ChildProgram third(VARNAMP_PROGRAM, {});
  ASSERT_TRUE(third.WaitForExit(20000)) << "a third start runs beside the second";
  EXPECT_EQ(third.ExitCode(), 0);
  EXPECT_EQ(next.Process().state(), QProcess::Running);
  ASSERT_TRUE(next.Signal(SIGTERM));
  ASSERT_TRUE(next.WaitForExit(10000));
  EXPECT_EQ(next.ExitCode(), 0);
}

// The screenshots of a start whose skin fails end, with the error report among them (the
// main window never showed, so there is nothing docked to draw).
TEST_F(AudioInstanceProcess, ScreenshotsWithASkinThatFailsEndAndShowTheErrorReport) {
  test_support::TempFolder programs;
  test_support::WriteHostileSkins(programs / "skins" / "audio");
  std::filesystem::create_directories(sandbox_.SettingsFolder());
  for (const std::string& skin : test_support::HostileSkinNames()) {
    SCOPED_TRACE(skin);
    std::ofstream(sandbox_.SettingsFolder() / "audio.ini") << "[MAIN_SETUP]\nDefaultSkin=" << skin << "\n";
    test_support::TempFolder shots;
    ChildProgram player(VARNAMP_PROGRAM, {"--screenshots", shots.Path().string()},
                        {{"MORVANE_PROGRAM_DIR", programs.Path().string()}});
    ASSERT_TRUE(player.WaitForExit(30000)) << "the screenshots never ended";
    EXPECT_EQ(player.ExitCode(), 0) << "not a crash";
    EXPECT_TRUE(std::filesystem::exists(shots / "window-1.png")) << "the error report";
  }
}

}  // namespace
