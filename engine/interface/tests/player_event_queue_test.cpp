/*
 * Exercises CPlayerEventQueue against a registered message target. The queue is a bounded FIFO of
 * 1025 events that sends one notification message per accepted Post, and refuses an event without
 * a message when full. Get returns S_OK, or E_ABORT after its timeout. Texts posted with the last
 * Post argument true are owned by the queue: they stay readable after their Get until the next
 * successful Get, and are freed by Clear or destruction. Each test builds its own queue and
 * window, so none depends on another.
 */
#include "engine/interface/player_event_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "engine/interface/player_types.h"
#include "platform/base/messages.h"

namespace {
// Gives the tests a window handle whose posted messages collect in a MessageQueueTarget, so
// Pending and Take can count and read what the queue sent.
class Window {
 public:
  // target_ is declared before hwnd_, so it is already built when RegisterWindowTarget receives
  // it; swapping the field order would register an empty pointer.
  Window() : target_(std::make_shared<platform::MessageQueueTarget>()),
             hwnd_(platform::RegisterWindowTarget(target_)) {}
  // The handle is unregistered in the body, before target_ is released by the member destructors
  // that run afterwards.
  ~Window() { platform::UnregisterWindowTarget(hwnd_); }
  HWND hwnd() const { return hwnd_; }
  platform::MessageQueueTarget& target() { return *target_; }

 private:
  std::shared_ptr<platform::MessageQueueTarget> target_;
  HWND hwnd_;
};

TEST(PlayerEventQueue, Accepts1025AndRefuses1026thWithoutMessage) {
  CPlayerEventQueue queue;
  Window window;
  // 0x465 becomes each message's id and 77 its lParam, as the Take below checks.
  ASSERT_EQ(queue.SetNotifyTarget(window.hwnd(), 0x465, 77), 0);
  for (int i = 0; i < 1025; ++i) ASSERT_EQ(queue.Post(kEventCategoryNotify, kEventStateChanged, i, false), 0) << i;
  EXPECT_EQ(window.target().Pending(), 1025u);
  // The 1026th Post returns 1, and neither the message count nor Count moves.
  EXPECT_EQ(queue.Post(kEventCategoryNotify, kEventStateChanged, 9999, false), 1);
  EXPECT_EQ(window.target().Pending(), 1025u);
  EXPECT_EQ(queue.Count(), 1025);

  platform::Message m;
  ASSERT_TRUE(window.target().Take(&m, 0));
  EXPECT_EQ(m.message, 0x465u);
  EXPECT_EQ(m.wParam, 0u);
  EXPECT_EQ(m.lParam, 77);

  // FIFO order, and room again after one is taken.
  int category = 0, code = 0;
  std::intptr_t param = -1;
  // Taking the oldest event (param 0) frees one place, so the next Post succeeds and the remaining
  // 1025 come out as params 1 to 1025.
  ASSERT_EQ(queue.Get(&category, &code, &param, 0), S_OK);
  EXPECT_EQ(param, 0);
  EXPECT_EQ(queue.Post(kEventCategoryNotify, kEventStateChanged, 1025, false), 0);
  for (int i = 1; i <= 1025; ++i) {
    ASSERT_EQ(queue.Get(&category, &code, &param, 0), S_OK);
    EXPECT_EQ(param, i);
  }
  // All 1026 accepted events have been taken, so a zero-timeout Get reports E_ABORT.
  EXPECT_EQ(queue.Get(&category, &code, &param, 0), E_ABORT);
}

TEST(PlayerEventQueue, GetOnEmptyQueueAbortsAtOnce) {
  CPlayerEventQueue queue;
  int category = 0, code = 0;
  std::intptr_t param = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(queue.Get(&category, &code, &param, 0), E_ABORT);
  // A timeout of 50 waits before aborting; the 45 ms lower bound leaves the timer 5 ms of slack,
  // and the upper bound catches a wait that hangs.
  EXPECT_EQ(queue.Get(&category, &code, &param, 50), E_ABORT);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(45));
  EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
}

TEST(PlayerEventQueue, PendingParameterLivesUntilNextSignalledGet) {
  CPlayerEventQueue queue;
  char* text = DuplicateEventText("E:\\");
  // Passing true hands the DuplicateEventText copy to the queue, which frees it itself.
  ASSERT_EQ(queue.Post(kEventCategoryNotify, kEventDiscInserted, reinterpret_cast<std::intptr_t>(text), true), 0);
  int category = 0, code = 0;
  std::intptr_t param = 0;
  ASSERT_EQ(queue.Get(&category, &code, &param, 0), S_OK);
  EXPECT_EQ(category, kEventCategoryNotify);
  EXPECT_EQ(code, kEventDiscInserted);
  ASSERT_EQ(param, reinterpret_cast<std::intptr_t>(text));
  // A Get that times out leaves the text valid (the sanitizer build catches a free).
  EXPECT_EQ(queue.Get(&category, &code, &param, 0), E_ABORT);
  EXPECT_STREQ(text, "E:\\");
  // The next event frees it; the new one is returned.
  ASSERT_EQ(queue.Post(kEventCategoryNotify, kEventMediaChanged, 0, false), 0);
  ASSERT_EQ(queue.Get(&category, &code, &param, 0), S_OK);
  EXPECT_EQ(code, kEventMediaChanged);
}

TEST(PlayerEventQueue, ClearDropsEventsAndFreesOwnedTexts) {
  CPlayerEventQueue queue;
  // Three owned texts are left queued and never taken, so only Clear can free them.
  for (const char* drive : {"D:\\", "E:\\", "F:\\"})
    ASSERT_EQ(queue.Post(kEventCategoryNotify, kEventDiscRemoved,
                         reinterpret_cast<std::intptr_t>(DuplicateEventText(drive)), true), 0);
  queue.Clear();  // leak-checked in the sanitizer build
  EXPECT_EQ(queue.Count(), 0);
  int category = 0, code = 0;
  std::intptr_t param = 0;
  EXPECT_EQ(queue.Get(&category, &code, &param, 0), E_ABORT);
  // Usable again after Clear.
  ASSERT_EQ(queue.Post(kEventCategoryError, kEventPlaybackError, 0, false), 0);
  EXPECT_EQ(queue.Get(&category, &code, &param, 0), S_OK);
  EXPECT_EQ(category, kEventCategoryError);
}

TEST(PlayerEventQueue, NullTargetIsRefusedAndOldTargetKept) {
  CPlayerEventQueue queue;
  Window first;
  ASSERT_EQ(queue.SetNotifyTarget(first.hwnd(), 0x464, 5), 0);
  EXPECT_EQ(queue.SetNotifyTarget(nullptr, 0x465, 6), 1);
  ASSERT_EQ(queue.Post(kEventCategoryNotify, kEventEndOfMedia, 0, false), 0);
  platform::Message m;
  ASSERT_TRUE(first.target().Take(&m, 0));
  EXPECT_EQ(m.message, 0x464u);
  EXPECT_EQ(m.lParam, 5);
}

TEST(PlayerEventQueue, NoTargetStillQueues) {
  CPlayerEventQueue queue;
  EXPECT_EQ(queue.Post(kEventCategoryNotify, kEventEndOfMedia, 0, false), 0);
  EXPECT_EQ(queue.Count(), 1);
}

TEST(PlayerEventQueue, DestructorFreesQueuedAndPendingTexts) {
  auto queue = std::make_unique<CPlayerEventQueue>();
  queue->Post(kEventCategoryNotify, kEventDiscInserted,
              reinterpret_cast<std::intptr_t>(DuplicateEventText("D:\\")), true);
  queue->Post(kEventCategoryNotify, kEventDiscInserted,
              reinterpret_cast<std::intptr_t>(DuplicateEventText("E:\\")), true);
  int category = 0, code = 0;
  std::intptr_t param = 0;
  ASSERT_EQ(queue->Get(&category, &code, &param, 0), S_OK);
  EXPECT_STREQ(reinterpret_cast<const char*>(param), "D:\\");
  queue.reset();  // leak-checked in the sanitizer build
  SUCCEED();
}
}  // namespace
