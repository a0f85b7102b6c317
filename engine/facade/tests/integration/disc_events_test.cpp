/*
 * Drives the engine end to end through the vdrive program. Each test inserts, ejects, opens or
 * closes a virtual drive from a separate process and checks two things: the engine posts a message
 * to the client window, and it queues one disc event per change, carrying the drive root. The
 * fixture writes a drive settings file naming E and F, creates the engine, and registers a
 * message-queue window as its notify target. TearDown closes and releases the engine before it
 * unregisters that window.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/interface/ivm_player.h"
#include "platform/base/messages.h"
#include "platform/disc/tests/disc_test_env.h"

extern char** environ;

namespace {
using disc_test::DiscFixture;

// Runs the vdrive command of the program folder and returns its exit status.
int RunVdrive(std::vector<std::string> args) {
  const std::string program = (disc_test::ProgramDir() / "vdrive").string();
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // A failed spawn and an abnormal end both give -1, which is distinct from any exit status 0-255.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Event {
  int code;
  std::string drive;
  bool operator==(const Event&) const = default;
};

class DiscEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drives E and F are listed with nothing after the '='; the tests put discs into them through
    // vdrive.
    std::ofstream(settings_.drivesIni()) << "[Drives]\nE=\nF=\n";
    ASSERT_EQ(CreateVMPlayer(&engine_), S_OK);
    window_ = std::make_shared<platform::MessageQueueTarget>();
    hwnd_ = platform::RegisterWindowTarget(window_);
    ASSERT_EQ(engine_->SetNotifyWindow(hwnd_, 0x465, 0), 0);
  }
  void TearDown() override {
    if (engine_) {
      engine_->Close(0);
      engine_->Release();
    }
    platform::UnregisterWindowTarget(hwnd_);
  }

  // Waits up to timeoutMs for the client's message, then drains the engine's events.
  std::vector<Event> WaitForEvents(DWORD timeoutMs) {
    std::vector<Event> events;
    platform::Message m;
    // A single message from the engine tells that events are queued; if none arrives within
    // timeoutMs the result is empty.
    if (!window_->Take(&m, timeoutMs)) return events;
    EXPECT_EQ(m.message, 0x465u);
    // Extra messages are discarded so that the next call waits for a fresh change; the events they
    // announced are collected by the GetEvent loop below.
    while (window_->Take(&m, 0)) {
    }
    int category = 0, code = 0;
    std::intptr_t param = 0;
    while (engine_->GetEvent(&category, &code, &param, 0) == 0) {
      EXPECT_EQ(category, kEventCategoryNotify);
      // A null param becomes an empty drive text so that the Event comparison still works.
      events.push_back({code, param ? reinterpret_cast<const char*>(param) : ""});
    }
    return events;
  }

  disc_test::ScopedDriveSettings settings_;
  IVMPlayer* engine_ = nullptr;
  std::shared_ptr<platform::MessageQueueTarget> window_;
  HWND hwnd_ = nullptr;
};

TEST_F(DiscEvents, InsertAndEjectReachTheClientWithinTwoSeconds) {
  ASSERT_EQ(RunVdrive({"insert", "E:", DiscFixture("vcd-folder").string()}), 0);
  EXPECT_EQ(WaitForEvents(2000), (std::vector<Event>{{kEventDiscInserted, "E:\\"}}));
  // A quiet 600 ms wait shows that the insert produced exactly one event.
  EXPECT_TRUE(WaitForEvents(600).empty()) << "one event per change";

  ASSERT_EQ(RunVdrive({"eject", "E:"}), 0);
  EXPECT_EQ(WaitForEvents(2000), (std::vector<Event>{{kEventDiscRemoved, "E:\\"}}));
  EXPECT_TRUE(WaitForEvents(600).empty()) << "one event per change";

  // The drive is given in lower case, and the event still reports the root in upper case, "F:\".
  ASSERT_EQ(RunVdrive({"insert", "f:", DiscFixture("audio.cue").string()}), 0);
  EXPECT_EQ(WaitForEvents(2000), (std::vector<Event>{{kEventDiscInserted, "F:\\"}}));
}

// The door of a virtual drive: the disc is gone while it is open and back when it closes.
TEST_F(DiscEvents, OpeningAndClosingADoorRemovesAndInsertsTheDisc) {
  ASSERT_EQ(RunVdrive({"insert", "E:", DiscFixture("audio.cue").string()}), 0);
  EXPECT_EQ(WaitForEvents(2000), (std::vector<Event>{{kEventDiscInserted, "E:\\"}}));
  ASSERT_EQ(RunVdrive({"open", "E:"}), 0);
  EXPECT_EQ(WaitForEvents(2000), (std::vector<Event>{{kEventDiscRemoved, "E:\\"}}));
  int type = 0;
  ASSERT_EQ(engine_->GetDiscType("E:\\", &type), 0);
  EXPECT_EQ(type, kDiscEmpty);
  ASSERT_EQ(RunVdrive({"close", "E:"}), 0);
  EXPECT_EQ(WaitForEvents(2000), (std::vector<Event>{{kEventDiscInserted, "E:\\"}}));
  ASSERT_EQ(engine_->GetDiscType("E:\\", &type), 0);
  EXPECT_EQ(type, kDiscAudioCd);
  // K is not in the settings file, so vdrive fails.
  EXPECT_NE(RunVdrive({"open", "K:"}), 0);  // no such drive
}

TEST_F(DiscEvents, VdriveRefusesWhatIsNotADisc) {
  EXPECT_NE(RunVdrive({"insert", "E:", DiscFixture("missing.iso").string()}), 0);
  EXPECT_NE(RunVdrive({"eject", "K:"}), 0);
  // An insert without a disc path is refused too; the wait that follows checks that none of the
  // three refusals reached the engine as an event.
  EXPECT_NE(RunVdrive({"insert", "E:"}), 0);
  EXPECT_TRUE(WaitForEvents(600).empty());
}
}  // namespace
