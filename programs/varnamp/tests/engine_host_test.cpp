/*
 * These tests drive CAudioEngineHost against a FakeVMPlayer and a RecordingSite that logs each
 * hook it calls as a string. Each test queues events on the fake engine and then calls
 * OnEngineEvent to drain them, or calls OnNextItemTimer by hand in place of a real timer. It then
 * compares the whole log, so both the order and the count of hook calls are checked. Playback
 * errors start a 1000 ms step. BeginClose and Shutdown end the host's work, and a late event or
 * tick must then change nothing.
 */
#include "programs/varnamp/core/audio_engine_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_vm_player.h"

namespace {
using namespace varnamp;

// Appends one entry per hook, in call order. StopNextItemTimer only clears timerRunning and adds
// no entry, so the log shows timer starts but never timer stops.
class RecordingSite : public IAudioEngineSite {
 public:
  void ResetPlayModes(int) override { log.push_back("ResetPlayModes"); }
  void OnMediaChanged() override { log.push_back("OnMediaChanged"); }
  void UpdateControlStates() override { log.push_back("UpdateControlStates"); }
  void OnPlayStateChanged(int rate) override { log.push_back("OnPlayStateChanged " + std::to_string(rate)); }
  void OnItemEnded() override { log.push_back("OnItemEnded"); }
  void StartNextItemTimer(int ms) override {
    log.push_back("StartTimer " + std::to_string(ms));
    timerRunning = true;
  }
  void StopNextItemTimer() override { timerRunning = false; }

  std::vector<std::string> log;
  bool timerRunning = false;
};

class AudioEngineHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = FakeVMPlayer::Create();
    // TearDown shuts the host down before it releases the engine. The test's own reference
    // therefore outlives the host's, so engine_ can still be queried after host_.Shutdown(), as
    // ShutdownClosesAndReleasesOnce does.
    engine_->AddRef();  // one for the host, one for the test
    ASSERT_TRUE(host_.AttachEngine(engine_));
  }
  void TearDown() override {
    host_.Shutdown();
    engine_->Release();
  }
  // Writes the fake's state while holding its lock, the same guard the fake uses around its
  // values.
  void SetState(int state) {
    const auto lock = engine_->Lock();
    engine_->values().state = state;
  }

  RecordingSite site_;
  CAudioEngineHost host_{site_};
  FakeVMPlayer* engine_ = nullptr;
};

TEST_F(AudioEngineHostTest, NotificationsReachTheirHooksAndDiscEventsAreIgnored) {
  engine_->RaiseEvent(kEventCategoryNotify, kEventMediaChanged);
  engine_->RaiseTextEvent(kEventCategoryNotify, kEventDiscInserted, "D:\\");
  engine_->RaiseEvent(kEventCategoryNotify, kEventRateChanged, kRatePaused);
  engine_->RaiseEvent(kEventCategoryNotify, kEventStateChanged, kStatePaused);
  engine_->RaiseTextEvent(kEventCategoryNotify, kEventDiscRemoved, "D:\\");
  engine_->RaiseEvent(kEventCategoryError, kEventAuthenticationRequest);
  engine_->RaiseEvent(kEventCategoryNotify, kEventEndOfMedia);
  // A single call drains all seven queued events. The two disc events and the authentication
  // request add nothing to the log. The rate and state events together add the "OnPlayStateChanged
  // 5" and "UpdateControlStates" entries.
  host_.OnEngineEvent();
  EXPECT_EQ(site_.log, (std::vector<std::string>{"OnMediaChanged", "OnPlayStateChanged 5", "UpdateControlStates",
                                                 "OnItemEnded"}));
  int category = 0, code = 0;
  std::intptr_t param = 0;
  // A zero-timeout GetEvent that returns nonzero means the queue is empty, so the ignored events
  // were consumed as well.
  EXPECT_NE(engine_->GetEvent(&category, &code, &param, 0), 0) << "everything drained";
}

TEST_F(AudioEngineHostTest, TwoErrorsWithinTheSecondStartOneStep) {
  SetState(kStateStopped);
  engine_->RaiseEvent(kEventCategoryError, kEventPlaybackError);
  host_.OnEngineEvent();
  engine_->RaiseEvent(kEventCategoryError, kEventPlaybackError);
  host_.OnEngineEvent();
  // Each error closes its item at once, but the second error, arriving while a step is pending,
  // starts no second timer.
  EXPECT_EQ(engine_->CountOf("Close"), 2) << "both items closed at once";
  EXPECT_EQ(site_.log, (std::vector<std::string>{"StartTimer 1000"}));
  EXPECT_TRUE(host_.NextItemPending());

  // The tick stops the timer and logs ResetPlayModes and then OnItemEnded, which finishes the
  // step.
  host_.OnNextItemTimer();
  EXPECT_EQ(site_.log, (std::vector<std::string>{"StartTimer 1000", "ResetPlayModes", "OnItemEnded"}));
  EXPECT_FALSE(site_.timerRunning);
  host_.OnNextItemTimer();  // a late tick does nothing more
  EXPECT_EQ(site_.log.size(), 3u);

  engine_->RaiseEvent(kEventCategoryError, kEventPlaybackError);
  host_.OnEngineEvent();
  EXPECT_EQ(site_.log.back(), "StartTimer 1000") << "a later error starts a new step";
}

TEST_F(AudioEngineHostTest, ItemPlayingAgainAfterTheSecondIsNotLeft) {
  engine_->RaiseEvent(kEventCategoryError, kEventPlaybackError);
  host_.OnEngineEvent();
  SetState(kStatePlaying);
  // The state is playing when the tick arrives, so only ResetPlayModes is logged and OnItemEnded
  // is skipped.
  host_.OnNextItemTimer();
  EXPECT_EQ(site_.log, (std::vector<std::string>{"StartTimer 1000", "ResetPlayModes"}));
}

TEST_F(AudioEngineHostTest, CloseWithinTheSecondCancelsTheStep) {
  engine_->RaiseEvent(kEventCategoryError, kEventPlaybackError);
  host_.OnEngineEvent();
  // BeginClose stops the pending timer. After it, both the tick and a new error leave the log
  // unchanged.
  host_.BeginClose();
  EXPECT_FALSE(site_.timerRunning);
  host_.OnNextItemTimer();
  engine_->RaiseEvent(kEventCategoryError, kEventPlaybackError);
  host_.OnEngineEvent();
  EXPECT_EQ(site_.log, (std::vector<std::string>{"StartTimer 1000"})) << "no step after the close began";
}

TEST_F(AudioEngineHostTest, ShutdownClosesAndReleasesOnce) {
  host_.Shutdown();
  EXPECT_EQ(host_.Engine(), nullptr);
  EXPECT_EQ(engine_->CountOf("Close"), 1);
  // A second Shutdown finds no engine attached, so Close is not called again.
  host_.Shutdown();
  EXPECT_EQ(engine_->CountOf("Close"), 1);
}

TEST(AudioEngineHostNoEngineTest, NullEngineIsRefused) {
  RecordingSite site;
  CAudioEngineHost host(site);
  // With no engine attached, the event and timer handlers return without calling any hook.
  EXPECT_FALSE(host.AttachEngine(nullptr));
  host.OnEngineEvent();
  host.OnNextItemTimer();
  EXPECT_TRUE(site.log.empty());
}

}  // namespace
