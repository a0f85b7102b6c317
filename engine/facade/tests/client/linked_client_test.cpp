// A client linked like the programs: its own platform layer (static) and libVPlayer.so.
// The engine must post into the client's windows, so both share one window registry.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/interface/ivm_player.h"
#include "platform/base/messages.h"
#include "platform/disc/tests/disc_test_env.h"

extern char** environ;

namespace {
int RunVdrive(std::vector<std::string> args) {
  const std::string program = (disc_test::ProgramDir() / "vdrive").string();
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LinkedClient, EngineEventsReachTheClientsWindow) {
  disc_test::ScopedDriveSettings settings;
  std::ofstream(settings.drivesIni()) << "[Drives]\nE=\n";
  // The client's window exists before the engine, as in the programs.
  auto window = std::make_shared<platform::MessageQueueTarget>();
  const HWND hwnd = platform::RegisterWindowTarget(window);

  IVMPlayer* engine = nullptr;
  ASSERT_EQ(CreateVMPlayer(&engine), S_OK);
  ASSERT_EQ(engine->SetNotifyWindow(hwnd, 0x464, 3), 0);
  ASSERT_EQ(RunVdrive({"insert", "E:", disc_test::DiscFixture("data.iso").string()}), 0);

  platform::Message message;
  ASSERT_TRUE(window->Take(&message, 2000)) << "the engine posted into another registry";
  EXPECT_EQ(message.message, 0x464u);
  EXPECT_EQ(message.lParam, 3);
  int category = 0, code = 0;
  std::intptr_t param = 0;
  ASSERT_EQ(engine->GetEvent(&category, &code, &param, 0), 0);
  EXPECT_EQ(code, kEventDiscInserted);
  EXPECT_STREQ(reinterpret_cast<const char*>(param), "E:\\");
  EXPECT_EQ(engine->Release(), 0u);
  EXPECT_TRUE(IsWindow(hwnd));
  platform::UnregisterWindowTarget(hwnd);
}
}  // namespace
