// Opening an address from the application's thread: a network address opens on another
// thread while this one goes on with its timers; anything else opens where it is asked.
#include "toolkit/engine/engine_open.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/happens_before.h"
#include "platform/base/tests/log_capture.h"
#include "tests/support/fake_vm_player.h"
#include "tests/support/wait.h"

namespace {
using namespace std::chrono_literals;

QCoreApplication& Application() {
  static int argc = 1;
  static char name[] = "toolkit_engine_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  return application;
}

struct EngineOpenTest : testing::Test {
  void SetUp() override {
    Application();
    engine = FakeVMPlayer::Create();
    engine->SetResult("Open", kPlayerFailed);
  }
  void TearDown() override { engine->Release(); }
  // Open waits until `released` is set (or 5 s pass) and notes its thread.
  void OpenWaitsForRelease() {
    engine->OnCall("Open", [this](const FakeVMPlayer::Call&) {
      openThread = std::this_thread::get_id();
      test_support::WaitUntil([this] { return released.load(); }, 5000ms);
      return kPlayerFailed;
    });
  }
  FakeVMPlayer* engine = nullptr;
  toolkit::EngineOpener opener;
  std::atomic<bool> released{false};
  std::thread::id openThread;
};

// While an address that does not answer opens, the thread's timers still run (here a timer
// is what ends the open), and the failure comes back as from a plain open.
TEST_F(EngineOpenTest, ANetworkOpenLeavesTheThreadAnswering) {
  for (const char* address :
       {"http://127.0.0.1:9/a.mp3", "https://127.0.0.1:9/", "rtp://127.0.0.1:9", "file:http://127.0.0.1:9/a.mp3"}) {
    SCOPED_TRACE(address);
    OpenWaitsForRelease();
    released = false;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { released = ++ticks >= 3; });
    timer.start(10);
    EXPECT_EQ(opener.OpenAddress(engine, address), kPlayerFailed);
    EXPECT_GE(ticks, 3);
    EXPECT_NE(openThread, std::this_thread::get_id());
    ASSERT_EQ(engine->CallsOf("Open").size(), 1u);
    engine->ClearCalls();
  }
}

// A file or a disc opens on the calling thread, with the engine's result.
TEST_F(EngineOpenTest, AFileOrDiscOpensOnTheCallingThread) {
  for (const char* address : {"file:/tmp/a.mp3", "disk:D:\\", "file:/tmp/http://a.mp3"}) {
    SCOPED_TRACE(address);
    released = true;
    OpenWaitsForRelease();
    EXPECT_EQ(opener.OpenAddress(engine, address), kPlayerFailed);
    EXPECT_EQ(openThread, std::this_thread::get_id());
  }
}

// An open asked for by a timer while a network open runs is refused; the first goes on.
TEST_F(EngineOpenTest, AnOpenDuringANetworkOpenIsRefused) {
  LogCapture capture("engine");
  OpenWaitsForRelease();
  int nested = kPlayerOk;
  QTimer::singleShot(10, [&] {
    nested = opener.OpenAddress(engine, "http://127.0.0.1:9/b.mp3");
    released = true;
  });
  EXPECT_EQ(opener.OpenAddress(engine, "http://127.0.0.1:9/a.mp3"), kPlayerFailed);
  EXPECT_EQ(nested, kPlayerNotNow);
  EXPECT_EQ(engine->CallsOf("Open").size(), 1u);
  EXPECT_NE(capture.Text().find("Open http://127.0.0.1:9/b.mp3: refused while another network open is under way"),
            std::string::npos)
      << capture.Text();
}

// Notes the types of the events it gets, and whether an open was running then.
struct Recorder : QObject {
  bool event(QEvent* e) override {
    platform::TakenOver(e);
    seen.push_back({e->type(), opening != nullptr && *opening});
    ++count;
    return true;
  }
  const std::atomic<bool>* opening = nullptr;
  std::vector<std::pair<QEvent::Type, bool>> seen;  // the application thread's
  std::atomic<int> count{0};                        // read by the open's thread
};

// The user's input during a network open waits for it and then reaches its receivers in its
// order, by itself at the loop's next turn or at once when the caller asks; other events
// (here a posted user type) are not held.
TEST_F(EngineOpenTest, InputDuringANetworkOpenWaitsForItAndKeepsItsOrder) {
  for (const bool callerDelivers : {true, false}) {
    SCOPED_TRACE(callerDelivers);
    Recorder target;
    std::atomic<bool> opening{false};
    target.opening = &opening;
    engine->OnCall("Open", [&](const FakeVMPlayer::Call&) {
      opening = true;
      for (const QEvent::Type type : {QEvent::KeyPress, QEvent::User, QEvent::MouseButtonPress, QEvent::KeyRelease}) {
        auto event = std::make_unique<QEvent>(type);
        platform::HandedOver(event.get());
        QCoreApplication::postEvent(&target, event.release());
      }
      test_support::WaitUntil([&] { return target.count >= 1; }, 5000ms);  // the User event
      opening = false;
      return kPlayerFailed;
    });
    EXPECT_EQ(opener.OpenAddress(engine, "http://127.0.0.1:9/a.mp3"), kPlayerFailed);
    if (callerDelivers)
      opener.DeliverDeferredInput();
    else
      QCoreApplication::processEvents();
    const std::vector<std::pair<QEvent::Type, bool>> want{{QEvent::User, true},
                                                          {QEvent::KeyPress, false},
                                                          {QEvent::MouseButtonPress, false},
                                                          {QEvent::KeyRelease, false}};
    EXPECT_EQ(target.seen, want);
    QCoreApplication::processEvents();  // nothing is delivered twice
    EXPECT_EQ(target.seen.size(), want.size());
    engine->ClearCalls();
  }
}
}  // namespace
