#include "programs/varnamp/core/media_info_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "tests/support/fake_vm_player.h"
#include "tests/support/wait.h"

namespace {
using namespace varnamp;
using namespace std::chrono_literals;

// Starts from a zero-filled MediaInfo, so strncpy with the full field size pads a short or empty
// string with zeros.
MediaInfo Info(int durationMs, const char* author, const char* title) {
  MediaInfo info{};
  info.durationMs = durationMs;
  std::strncpy(info.author, author, sizeof info.author);
  std::strncpy(info.title, title, sizeof info.title);
  return info;
}

// The engine is reference counted, so the unique_ptr's deleter calls Release instead of deleting,
// dropping only the test's own reference.
struct EngineReleaser {
  void operator()(FakeVMPlayer* engine) const { engine->Release(); }
};
using FakeEngine = std::unique_ptr<FakeVMPlayer, EngineReleaser>;

FakeEngine MakeEngine() {
  FakeEngine engine(FakeVMPlayer::Create());
  auto lock = engine->Lock();
  engine->values().mediaInfo["file:/m/at.mp3"] = Info(215000, "A", "T");
  engine->values().mediaInfo["file:/m/t.mp3"] = Info(61999, "", "T");
  engine->values().mediaInfo["file:/m/a.mp3"] = Info(1000, "A", "");
  engine->values().mediaInfo["file:/m/unknown.mp3"] = Info(-1, "", "T");
  // 128 bytes without a terminating zero.
  MediaInfo full = Info(0, "", "");
  // The title is filled to its full size with no terminating zero; the table below expects exactly
  // 128 'x', so the describer reads no further than the field.
  std::memset(full.title, 'x', sizeof full.title);
  engine->values().mediaInfo["file:/m/full.mp3"] = full;
  return engine;
}

// A gate the fake engine's GetMediaInfo waits at until the test opens it.
class Gate {
 public:
  void Close() { std::lock_guard lock(mutex_); open_ = false; }
  void Open() {
    { std::lock_guard lock(mutex_); open_ = true; }
    changed_.notify_all();
  }
  // The waiting count goes up and is announced before blocking, so SomeoneWaits reports true while
  // the worker thread sits inside GetMediaInfo; the predicate keeps a spurious wakeup from letting
  // it through.
  void Pass() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    --waiting_;
  }
  bool SomeoneWaits() { std::lock_guard lock(mutex_); return waiting_ > 0; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  // Starts open so engine calls pass freely until a test calls Close.
  bool open_ = true;
  int waiting_ = 0;
};

// Seconds are the duration in whole seconds, so 61999 ms gives 61 and 215000 ms gives 215, and -1
// is passed through. A title joins author and title with a dash ("A" and "T" give "A-T"), and a
// missing file is not described.
TEST(MediaInfoWorkerTest, DescribeTable) {
  FakeEngine engine = MakeEngine();
  struct Case {
    std::string path;
    bool described;
    std::string title;
    int seconds;
  };
  const std::vector<Case> cases = {
      {"file:///m/at.mp3", true, "A-T", 215},
      {"file:///m/t.mp3", true, "T", 61},
      {"file:///m/a.mp3", true, "", 1} /* an author alone changes no title */,
      {"file:///m/unknown.mp3", true, "T", -1} /* -1 stays unknown */,
      {"file:///m/full.mp3", true, std::string(128, 'x'), 0},
      {"file:///m/missing.mp3", false, "", -1},
      {"cda://E,3", false, "", -1},
      {"http://h/live", false, "", -1},
  };
  for (const Case& c : cases) {
    const MediaInfoResult result = DescribeItem(*engine, {7, c.path});
    EXPECT_EQ(result.id, 7u);
    EXPECT_EQ(result.path, c.path);
    EXPECT_EQ(result.described, c.described) << c.path;
    EXPECT_EQ(result.title, c.title) << c.path;
    EXPECT_EQ(result.seconds, c.seconds) << c.path;
  }
  // Six calls are the five seeded files plus the missing one; the CD track and the HTTP address
  // never reach the engine.
  EXPECT_EQ(engine->CountOf("GetMediaInfo"), 6) << "CD tracks and stream addresses are not asked";
}

TEST(MediaInfoWorkerTest, AnswersEveryQuestionOnceAndWakesTheList) {
  FakeEngine engine = MakeEngine();
  std::atomic<int> wakes{0};
  CMediaInfoWorker worker(engine.get(), [&] { ++wakes; });
  worker.Request({{1, "file:///m/at.mp3"}, {2, "file:///m/missing.mp3"}, {3, "file:///m/t.mp3"}});
  std::vector<MediaInfoResult> results;
  // TakeResults drains what is ready, so the answers are gathered over several polls until all
  // three have arrived; the index checks below expect request order.
  ASSERT_TRUE(test_support::WaitUntil(
      [&] {
        for (MediaInfoResult& r : worker.TakeResults()) results.push_back(std::move(r));
        return results.size() == 3;
      },
      5000ms));
  EXPECT_EQ(results[0].title, "A-T");
  EXPECT_FALSE(results[1].described);
  EXPECT_EQ(results[2].seconds, 61);
  EXPECT_GE(wakes.load(), 1);
  EXPECT_EQ(worker.Pending(), 0u);
  // The missing file counts as answered with described false, so three calls cover all three
  // items.
  EXPECT_EQ(engine->CountOf("GetMediaInfo"), 3) << "a failure is not asked again by the worker";
}

TEST(MediaInfoWorkerTest, StopEndsThePassBeforeTheNextItemAndAllowGoesOn) {
  FakeEngine engine = MakeEngine();
  Gate gate;
  // The hook runs on the worker's thread, so Pass parks the worker inside its first engine call
  // while the gate is closed.
  engine->OnCall("GetMediaInfo", [&](const FakeVMPlayer::Call&) {
    gate.Pass();
    return kPlayerOk;
  });
  CMediaInfoWorker worker(engine.get(), {});
  gate.Close();
  worker.Request({{1, "file:///m/at.mp3"}, {2, "file:///m/t.mp3"}, {3, "file:///m/a.mp3"}});
  ASSERT_TRUE(test_support::WaitUntil([&] { return gate.SomeoneWaits(); }, 5000ms));
  worker.Stop();
  gate.Open();
  // Stopping during the call lets that item finish, so Pending falls from 3 to 2. The 50 ms sleep
  // gives a worker that ignored Stop time to make a second call.
  ASSERT_TRUE(test_support::WaitUntil([&] { return worker.Pending() == 2; }, 5000ms));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(engine->CountOf("GetMediaInfo"), 1) << "nothing asked while stopped";
  EXPECT_EQ(worker.TakeResults().size(), 1u) << "the item under way still answers";
  worker.Allow();
  ASSERT_TRUE(test_support::WaitUntil([&] { return worker.Pending() == 0; }, 5000ms));
  EXPECT_EQ(engine->CountOf("GetMediaInfo"), 3);
}

TEST(MediaInfoWorkerTest, DestroyingMidPassJoinsAndReleasesTheEngine) {
  FakeEngine engine = MakeEngine();
  Gate gate;
  engine->OnCall("GetMediaInfo", [&](const FakeVMPlayer::Call&) {
    gate.Pass();
    return kPlayerOk;
  });
  auto worker = std::make_unique<CMediaInfoWorker>(engine.get(), [] {});
  // AddRef returns the new count: the test's reference, the worker's and this probe make 3, and
  // the Release right after undoes the probe.
  EXPECT_EQ(engine->AddRef(), 3u) << "the worker holds a reference";
  engine->Release();
  gate.Close();
  worker->Request({{1, "file:///m/at.mp3"}, {2, "file:///m/t.mp3"}});
  ASSERT_TRUE(test_support::WaitUntil([&] { return gate.SomeoneWaits(); }, 5000ms));
  std::atomic<bool> destroyed{false};
  // The destructor waits for the worker thread, which is blocked at the closed gate, so it runs on
  // another thread while this one checks it has not returned and then opens the gate.
  std::thread destroyer([&] {
    worker.reset();
    destroyed = true;
  });
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(destroyed) << "waits for the engine call under way";
  gate.Open();
  destroyer.join();
  EXPECT_EQ(engine->CountOf("GetMediaInfo"), 1) << "the rest of the pass is dropped";
  // After destruction the count is the test's reference plus the probe, so the worker has released
  // its own.
  EXPECT_EQ(engine->AddRef(), 2u) << "the worker's reference is gone";
  engine->Release();
}

TEST(MediaInfoWorkerTest, CancelledQuestionsAreNotAsked) {
  FakeEngine engine = MakeEngine();
  CMediaInfoWorker worker(engine.get(), {});
  // Stopping before the request keeps anything from being asked before Cancel removes item 2 from
  // the queue.
  worker.Stop();
  worker.Request({{1, "file:///m/at.mp3"}, {2, "file:///m/t.mp3"}, {3, "file:///m/a.mp3"}});
  worker.Cancel(2);
  EXPECT_EQ(worker.Pending(), 2u);
  worker.Allow();
  ASSERT_TRUE(test_support::WaitUntil([&] { return worker.Pending() == 0; }, 5000ms));
  const std::vector<FakeVMPlayer::Call> calls = engine->CallsOf("GetMediaInfo");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, "file:/m/at.mp3");
  EXPECT_EQ(calls[1].text, "file:/m/a.mp3");
  worker.Stop();
  worker.Request({{4, "file:///m/t.mp3"}});
  // CancelAll empties a queue that was never started, so Pending drops to zero without an engine
  // call.
  worker.CancelAll();
  EXPECT_EQ(worker.Pending(), 0u);
}

}  // namespace
