// The disc server as a program: the real engine watching virtual drives, and the second start.
#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/desktop_services.h"
#include "platform/ui/instance_registry.h"
#include "platform/ui/program_resources.h"
#include "platform/ui/window.h"
#include "programs/discsprite/ui/disc_server_wnd.h"
#include "programs/discsprite/ui/resource_ids.h"
#include "programs/discsprite/ui/resources.h"
#include "programs/discsprite/tests/discsprite_fixture.h"
#include "tests/support/event_pump.h"
#include "tests/support/test_paths.h"
#include "tests/support/temp_folder.h"

namespace {
using namespace discsprite;
using discsprite_test::StubPrograms;
using test_support::WaitUntilPumped;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Resolves a disc image by name under the shared test fixtures.
fs::path DiscFixture(const std::string& name) { return test_support::FixturePath("disc/" + name); }

class DiscServerProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();  // the waits pump its event loop
    // Held for the whole test; the server later picks up this process's environment through
    // systemEnvironment, and the vdrive tool runs as a child of this process.
    drivesIni_ = std::make_unique<test_support::ScopedEnv>("MORVANE_DRIVES", (sandbox_.Root() / "drives.ini").string());
    // Declares four empty drive letters, E to H, one for each disc the first test inserts.
    std::ofstream(sandbox_.Root() / "drives.ini") << "[Drives]\nE=\nF=\nG=\nH=\n";
  }
  void TearDown() override {
    // Kills either process still running, so a failed assertion leaves no child running into the
    // next test.
    for (QProcess* process : {&server_, &second_}) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
      }
    }
  }

  // The program with the stubs as its program folder.
  void StartServer(QProcess& process) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The server takes its player folder from this variable, so the stubs' logs record what it
    // launches.
    env.insert("MORVANE_PROGRAM_DIR", QString::fromStdString(stubs_.Folder().string()));
    process.setProcessEnvironment(env);
    // The child's output goes to the test's own console for diagnosis.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(DISCSPRITE_PROGRAM, {});
  }

  static int Vdrive(const std::vector<std::string>& args) {
    QStringList list;
    for (const auto& arg : args) list << QString::fromStdString(arg);
    // Runs the vdrive tool to completion; the tests treat exit code 0 as success.
    return QProcess::execute(QString::fromStdString(test_support::ProgramPath("vdrive").string()), list);
  }

  test_support::XdgSandbox sandbox_;
  std::unique_ptr<test_support::ScopedEnv> drivesIni_;
  StubPrograms stubs_;
  QProcess server_, second_;
};

TEST_F(DiscServerProgramTest, VideoDiscsInVirtualDrivesStartTheVideoPlayer) {
  StartServer(server_);
  // Waits for the server's window under its caption, so that discs inserted afterwards are
  // watched.
  ASSERT_TRUE(WaitUntilPumped([] { return platform::ui::FindInstanceWindow(kServerCaption).has_value(); }, 60s));

  ASSERT_EQ(Vdrive({"insert", "E:", DiscFixture("vcd.cue").string()}), 0);
  // Waiting here keeps E's start first in the log before the other drives are filled.
  ASSERT_TRUE(stubs_.WaitForStarts("varnplayer", 1));
  // An audio CD and a data disc start nothing; the DVD after them does.
  ASSERT_EQ(Vdrive({"insert", "F:", DiscFixture("audio.cue").string()}), 0);
  ASSERT_EQ(Vdrive({"insert", "G:", DiscFixture("data.iso").string()}), 0);
  ASSERT_EQ(Vdrive({"insert", "H:", DiscFixture("dvd.iso").string()}), 0);
  ASSERT_TRUE(stubs_.WaitForStarts("varnplayer", 2));
  // Drive roots end with a backslash, so DiscAddress gives "disk:E:\"; the audio CD and the data
  // disc add no lines.
  EXPECT_EQ(stubs_.Starts("varnplayer"), (std::vector<std::string>{"disk:E:\\", "disk:H:\\"}));
  // The server keeps running after serving discs.
  EXPECT_EQ(server_.state(), QProcess::Running);
}

TEST_F(DiscServerProgramTest, SecondStartShowsTheRunningInstancesIconAndEnds) {
  // The running instance is this process's window, holding the program's mutex.
  platform::ui::RegisterProgramResources(Resources());
  int trayRequests = 0;
  // Counts tray requests through the desktop hook; the comma expression increments the counter and
  // then returns true.
  platform::ui::Desktop().notifyIcon = [&](DWORD, const platform::ui::NotifyIconData&) { return ++trayRequests, true; };
  platform::ui::NamedMutex mutex("VarnPlayer DiscSprite");
  // The mutex has to be new here; if it already existed, another server would be running and the
  // test would be meaningless.
  ASSERT_FALSE(mutex.AlreadyExists());
  CDiscServerWnd running(stubs_.Folder(), sandbox_.SettingsFolder() / "video.ini", "/opt/morvane/discsprite");
  // A failing engine factory is enough, since the window still registers under its caption and
  // shows its tray icon.
  ASSERT_TRUE(running.Create([](IVMPlayer**) -> HRESULT { return E_FAIL; }));
  // Requests made while creating the window are left out of the count.
  const int before = trayRequests;

  StartServer(second_);
  // The second start has to end on its own rather than be killed by TearDown.
  ASSERT_TRUE(WaitUntilPumped([&] { return second_.state() == QProcess::NotRunning; }, 60s));
  EXPECT_EQ(second_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second_.exitCode(), 0);
  // The running window asks the tray again only when the second process's command reaches it.
  EXPECT_TRUE(WaitUntilPumped([&] { return trayRequests > before; }, 2s)) << "command 1524 did not arrive";
  // Drops the hook, which holds trayRequests by reference, before the locals it captured are
  // destroyed.
  platform::ui::ResetDesktop();
}

}  // namespace
