// Two starts of the real program: the second hands its command line to the first.
#include <signal.h>

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/profile.h"
#include "platform/ui/instance_registry.h"
#include "tests/support/child_program.h"
#include "tests/support/hostile_skins.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace {
using namespace std::chrono_literals;

// The window caption used to find the running first instance.
constexpr const char* kCaption = "MorvaneLumora III";

// The fixture root comes from MORVANE_FIXTURES, or the relative folder "fixtures" when it is
// unset.
std::filesystem::path Fixtures() {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::filesystem::path(root ? root : "fixtures") / "varnplayer";
}

class PlayerProcess {
 public:
  // The child's output goes to the test's own output. MORVANE_PROGRAM_DIR is removed, so a value
  // set in the test environment does not reach the child.
  explicit PlayerProcess(const QStringList& arguments, const std::filesystem::path& folder = {}) {
    process_.setProgram(VARNPLAYER_PROGRAM);
    process_.setArguments(arguments);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!folder.empty()) process_.setWorkingDirectory(QString::fromStdString(folder.string()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("MORVANE_PROGRAM_DIR");
    process_.setProcessEnvironment(env);
    process_.start();
  }
  // A process still running is first sent SIGCONT, which resumes one stopped with SIGSTOP, and is
  // then killed and waited on for up to 5 s.
  ~PlayerProcess() {
    if (process_.state() != QProcess::NotRunning) {
      kill(static_cast<pid_t>(process_.processId()), SIGCONT);
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  QProcess& Process() { return process_; }
  // Ends the instance the way a logout would, and fails unless it exits within 10 s.
  void End() {
    ASSERT_EQ(kill(static_cast<pid_t>(process_.processId()), SIGTERM), 0);
    ASSERT_TRUE(process_.waitForFinished(10000));
  }

 private:
  QProcess process_;
};

std::optional<std::string> Resume(const test_support::XdgSandbox& sandbox, const char* key) {
  return platform::ReadProfileString(sandbox.SettingsFolder() / "video.ini", "ASSISTANT_SETUP", key);
}

// Polls for up to 15 s until the window with the caption belongs to the given process, so a window
// of another instance does not count. It returns the last peer found.
std::optional<platform::ui::InstancePeer> WaitForInstance(qint64 pid) {
  std::optional<platform::ui::InstancePeer> peer;
  test_support::WaitUntil([&] {
    peer = platform::ui::FindInstanceWindow(kCaption);
    return peer && peer->pid == pid;
  }, 15s);
  return peer;
}

TEST(InstanceProcess, SecondStartHandsOverAFileNamedFromItsOwnFolder) {
  test_support::XdgSandbox sandbox;
  PlayerProcess first({});
  ASSERT_TRUE(first.Process().waitForStarted(5000));
  ASSERT_TRUE(WaitForInstance(first.Process().processId()));

  // The name is relative to the second start's working folder, so the first instance can only find
  // it if the name is made absolute; the expected record is the canonical path.
  PlayerProcess second({"clip2.mpg"}, Fixtures());  // a relative name, from another folder
  ASSERT_TRUE(second.Process().waitForFinished(15000));
  EXPECT_EQ(second.Process().exitCode(), 0);
  const std::string expected = std::filesystem::canonical(Fixtures() / "clip2.mpg").string();
  EXPECT_TRUE(test_support::WaitUntil([&] { return Resume(sandbox, "SourceFile") == expected; }, 60s))
      << Resume(sandbox, "SourceFile").value_or("<none>");
  first.End();
}

TEST(InstanceProcess, SecondStartWithoutArgumentsHandsNothingOver) {
  test_support::XdgSandbox sandbox;
  PlayerProcess first({});
  ASSERT_TRUE(first.Process().waitForStarted(5000));
  ASSERT_TRUE(WaitForInstance(first.Process().processId()));
  PlayerProcess second({});
  ASSERT_TRUE(second.Process().waitForFinished(15000));
  EXPECT_EQ(second.Process().exitCode(), 0);
  // Gives a wrongly handed-over start time to show up before the record is checked.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(Resume(sandbox, "SourceFile"), std::nullopt);
  EXPECT_EQ(first.Process().state(), QProcess::Running);
  first.End();
}

TEST(InstanceProcess, AStoppedFirstInstanceIsEndedAndTheNewStartRuns) {
  test_support::XdgSandbox sandbox;
  PlayerProcess stopped({});
  ASSERT_TRUE(stopped.Process().waitForStarted(5000));
  ASSERT_TRUE(WaitForInstance(stopped.Process().processId()));
  // The stopped instance still owns its window but cannot answer, which is the case the new start
  // must detect.
  ASSERT_EQ(kill(static_cast<pid_t>(stopped.Process().processId()), SIGSTOP), 0);
  const auto asked = std::chrono::steady_clock::now();
  PlayerProcess next({});
  ASSERT_TRUE(next.Process().waitForStarted(5000));
  ASSERT_TRUE(stopped.Process().waitForFinished(15000));
  EXPECT_GE(std::chrono::steady_clock::now() - asked, 2000ms);  // the probe waits 2 s first
  ASSERT_TRUE(WaitForInstance(next.Process().processId()));
  next.End();
  EXPECT_EQ(next.Process().exitCode(), 0);
}

// A skin that cannot load, chosen in the settings, in a program folder of the test's own.
class BrokenSkin : public ::testing::Test {
 protected:
  // Hostile skins are written into the program folder that Environment points the child at.
  void SetUp() override { test_support::WriteHostileSkins(programs_ / "skins"); }
  void Choose(const std::string& skin) {
    std::filesystem::create_directories(sandbox_.SettingsFolder());
    // The chosen skin goes into the settings file that the child reads when it starts.
    std::ofstream(sandbox_.SettingsFolder() / "video.ini") << "[MAIN_SETUP]\nDefaultSkin=" << skin << "\n";
  }
  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {{"MORVANE_PROGRAM_DIR", programs_.Path().string()}};
  }

  test_support::XdgSandbox sandbox_;
  test_support::TempFolder programs_;
};

// The screenshots of a start whose skin fails end, with the error report among them.
TEST_F(BrokenSkin, ScreenshotsEndAndShowTheErrorReport) {
  for (const std::string& skin : test_support::HostileSkinNames()) {
    SCOPED_TRACE(skin);
    Choose(skin);
    test_support::TempFolder shots;
    // The screenshot mode must end by itself even when the skin fails, and the error report is
    // expected as the first window image.
    test_support::ChildProgram player(VARNPLAYER_PROGRAM, {"--screenshots", shots.Path().string()}, Environment());
    ASSERT_TRUE(player.WaitForExit(30000)) << "the screenshots never ended";
    EXPECT_EQ(player.ExitCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(shots / "window-1.png")) << "the error report";
  }
}

// SIGTERM (a logout) ends the program while its error report waits for an answer; the
// second report that follows the first is not shown then either.
TEST_F(BrokenSkin, SigtermEndsTheProgramWhileItsErrorReportIsOpen) {
  // The skin named "empty" is one of the hostile skins written in SetUp.
  Choose("empty");
  test_support::ChildProgram player(VARNPLAYER_PROGRAM, {}, Environment());
  ASSERT_TRUE(player.Started());
  // Once it holds its single-instance mutex its signal handling is in place; its skin then
  // fails and the report waits.
  ASSERT_TRUE(test_support::WaitUntil(
      [&] {
        // The single-instance mutex shows up as an open file whose name starts with "mutex-".
        for (const auto& file : player.OpenFiles())
          if (file.filename().string().starts_with("mutex-")) return true;
        return false;
      },
      20s));
  ASSERT_TRUE(player.Signal(SIGTERM));
  ASSERT_TRUE(player.WaitForExit(15000)) << "the program ignored SIGTERM";
  EXPECT_EQ(player.ExitCode(), 0);
}

}  // namespace
