/*
 * Tests the test helpers themselves. The XDG sandbox must point the settings and runtime folders
 * at its own root and restore the environment afterwards. WaitUntil must see a flag set on another
 * thread and must wait out its full timeout. MessageBoxAnswers must answer boxes in a scripted
 * order and then restore the real message-box service.
 */
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/folders.h"
#include "platform/ui/services.h"
#include "tests/support/message_box_answers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace {
using namespace std::chrono_literals;

// Returns "<unset>" for a missing variable, so an unset variable and an empty one compare as
// different values.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "<unset>";
}

TEST(XdgSandbox, PointsTheDesktopFoldersIntoItselfAndPutsThemBack) {
  const std::string before = Env("XDG_CONFIG_HOME");
  const std::string runtimeBefore = Env("XDG_RUNTIME_DIR");
  std::filesystem::path root;
  {
    test_support::XdgSandbox sandbox;
    root = sandbox.Root();
    EXPECT_EQ(platform::SettingsFolder(), sandbox.SettingsFolder());
    EXPECT_EQ(Env("XDG_RUNTIME_DIR"), sandbox.RuntimeFolder().string());
    struct stat info {};
    ASSERT_EQ(stat(sandbox.RuntimeFolder().c_str(), &info), 0);
    // Only the permission bits are compared, so the file-type bits in st_mode do not matter; the
    // runtime folder must be owner-only, 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  EXPECT_EQ(Env("XDG_CONFIG_HOME"), before);
  EXPECT_EQ(Env("XDG_RUNTIME_DIR"), runtimeBefore);
  // Leaving the block destroys the sandbox, which must put both variables back and delete its root
  // folder.
  EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(WaitUntil, SeesAConditionSetByAnotherThreadAndGivesUpAtTheTimeout) {
  std::atomic<bool> flag = false;
  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    flag = true;
  });
  EXPECT_TRUE(test_support::WaitUntil([&] { return flag.load(); }, 5s));
  setter.join();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(test_support::WaitUntil([] { return false; }, 30ms));
  // The elapsed time must be at least 30 ms, so a false result has to come from the deadline and
  // not from an early return.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(MessageBoxAnswers, AnswersInTurnRepeatsTheLastAndPutsTheServiceBack) {
  int realBoxes = 0;
  // A counting fake stands in for the real service, so any box the scripted answers fail to catch
  // shows up in realBoxes.
  platform::ui::Services().messageBox = [&](HWND, const std::string&, const std::string&, UINT) {
    ++realBoxes;
    return IDCANCEL;
  };
  {
    test_support::MessageBoxAnswers answers({IDNO, IDYES});
    EXPECT_EQ(MessageBox(nullptr, "第一", "标题", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "第二", "标题", MB_YESNO), IDYES);
    // There are only two scripted answers, so the third box repeats the last one, IDYES.
    EXPECT_EQ(MessageBox(nullptr, "第三", "标题", MB_YESNO), IDYES);
    ASSERT_EQ(answers.Asked().size(), 3u);
    EXPECT_EQ(answers.Asked()[2].text, "第三");
    // The answers are also exported as their numeric IDs in order: IDNO is 7 and IDYES is 6.
    EXPECT_EQ(Env("MORVANE_MESSAGEBOX_ANSWER"), "7,6");
  }
  EXPECT_EQ(MessageBox(nullptr, "之后", "标题", MB_OK), IDCANCEL);
  EXPECT_EQ(realBoxes, 1);
  EXPECT_EQ(Env("MORVANE_MESSAGEBOX_ANSWER"), "<unset>");
  // Restores the default services so that later tests do not see the counting fake.
  platform::ui::ResetServices();
}

}  // namespace
