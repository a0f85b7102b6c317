/*
 * Checks the FakeVMPlayer test double. Raised events must each post the notify message and come
 * back in order through GetEvent. Calls must move the state or leave it as their results say, and
 * each call must be recorded. A call handler must run without the fake's lock. CD drives must fill
 * four-byte slots, and spectrum frames must reach only a callback that was set. Each test makes
 * its own fake, which a unique_ptr gives back through Release.
 */
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/messages.h"
#include "tests/support/fake_vm_player.h"

namespace {

struct FakeDeleter {
  // Given back through Release rather than deleted.
  void operator()(FakeVMPlayer* player) const { player->Release(); }
};
using FakePtr = std::unique_ptr<FakeVMPlayer, FakeDeleter>;
FakePtr MakeFake() { return FakePtr(FakeVMPlayer::Create()); }

TEST(FakeVMPlayer, EventsPostTheNotifyMessageAndComeBackInOrderThroughGetEvent) {
  auto fake = MakeFake();
  auto target = std::make_shared<platform::MessageQueueTarget>();
  const HWND hwnd = platform::RegisterWindowTarget(target);
  constexpr UINT kNotify = WM_USER + 101;
  // The last argument, 7, comes back as the lParam of every posted message.
  ASSERT_EQ(fake->SetNotifyWindow(hwnd, kNotify, 7), kPlayerOk);

  EXPECT_TRUE(fake->RaiseEvent(kEventCategoryNotify, kEventStateChanged, kStatePlaying));
  EXPECT_TRUE(fake->RaiseTextEvent(kEventCategoryError, kEventPlaybackError, "无法播放"));

  platform::Message posted;
  for (int i = 0; i < 2; ++i) {
    // One posted message per raised event, each waited for up to 1000 ms.
    ASSERT_TRUE(target->Take(&posted, 1000));
    EXPECT_EQ(posted.message, kNotify);
    EXPECT_EQ(posted.lParam, 7);
  }
  int category = 0, code = 0;
  std::intptr_t param = 0;
  ASSERT_EQ(fake->GetEvent(&category, &code, &param, 0), kPlayerOk);
  EXPECT_EQ(code, kEventStateChanged);
  EXPECT_EQ(param, kStatePlaying);
  ASSERT_EQ(fake->GetEvent(&category, &code, &param, 0), kPlayerOk);
  EXPECT_EQ(category, kEventCategoryError);
  // A text event's param points at its text.
  EXPECT_STREQ(reinterpret_cast<const char*>(param), "无法播放");
  // With the queue drained, GetEvent answers kPlayerFailed.
  EXPECT_EQ(fake->GetEvent(&category, &code, &param, 0), kPlayerFailed);
  platform::UnregisterWindowTarget(hwnd);
}

TEST(FakeVMPlayer, AcceptedCallsMoveTheStateAndRefusedOnesLeaveIt) {
  auto fake = MakeFake();
  fake->values().durationMs = 90'000;
  // With Pause refused, the table expects the state to stay Playing after Pause.
  fake->SetResult("Pause", kPlayerNotNow);
  struct Step {
    std::function<int(IVMPlayer&)> call;
    int result;
    int state;
  };
  const Step steps[] = {
      {[](IVMPlayer& p) { return p.Open("/media/clip.mpg"); }, kPlayerOk, kStateStopped},
      {[](IVMPlayer& p) { return p.Play(0); }, kPlayerOk, kStatePlaying},
      {[](IVMPlayer& p) { return p.Pause(0); }, kPlayerNotNow, kStatePlaying},
      {[](IVMPlayer& p) { return p.SeekForward(0, 100); }, kPlayerOk, kStatePlaying},
      {[](IVMPlayer& p) { return p.Close(0); }, kPlayerOk, kStateStopped},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.call(*fake), step.result);
    int state = 0;
    ASSERT_EQ(fake->GetState(&state), kPlayerOk);
    EXPECT_EQ(state, step.state);
  }
  int position = -1;
  fake->GetPosition(&position);
  EXPECT_EQ(position, 90'000);  // a seek stops at the end

  const auto opens = fake->CallsOf("Open");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].text, "/media/clip.mpg");
  const auto seeks = fake->CallsOf("SeekForward");
  ASSERT_EQ(seeks.size(), 1u);
  EXPECT_EQ(seeks[0].args, (std::vector<std::intptr_t>{0, 100}));
  // Calls() keeps every call in order, so Open comes first.
  EXPECT_EQ(fake->Calls().front().name, "Open");
}

TEST(FakeVMPlayer, HandlerRunsOutsideTheFakesLockAndDecidesTheAnswer) {
  auto fake = MakeFake();
  fake->OnCall("Open", [&](const FakeVMPlayer::Call& call) {
    // Another thread using the fake while Open is in progress must not block.
    std::thread other([&] {
      int state = 0;
      fake->GetState(&state);
      fake->RaiseEvent(kEventCategoryNotify, kEventMediaChanged);
    });
    other.join();
    return call.text == "bad.mpg" ? kPlayerFailed : kPlayerOk;
  });
  EXPECT_EQ(fake->Open("bad.mpg"), kPlayerFailed);
  int state = 0;
  fake->GetState(&state);
  EXPECT_EQ(state, kStateNoMedia);  // the handler took the call: no state change
  // Two: one from the other thread, one from the test.
  EXPECT_EQ(fake->CountOf("GetState"), 2);
}

TEST(FakeVMPlayer, CdDrivesFillFourByteSlotsAsFarAsTheBufferReaches) {
  auto fake = MakeFake();
  fake->values().cdDrives = {"D:\\", "E:\\"};
  struct Case {
    int bufferSize;
    int bytes;
    std::string expected;
  };
  // Two drives of "X:\" plus NUL, 4 bytes each: a 12-byte buffer takes 8 bytes and the rest is
  // zeroed; a 6-byte buffer fits one slot, 4 bytes and 2 zeros, while the count stays 2.
  const Case cases[] = {
      {12, 8, std::string("D:\\\0E:\\\0\0\0\0\0", 12)},
      {6, 4, std::string("D:\\\0\0\0", 6)},
  };
  for (const Case& c : cases) {
    std::string buffer(static_cast<std::size_t>(c.bufferSize), 'x');
    int count = 0, bytes = 0;
    ASSERT_EQ(fake->EnumCdDrives(&count, buffer.data(), c.bufferSize, &bytes), kPlayerOk);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(buffer, c.expected);
  }
}

TEST(FakeVMPlayer, SpectrumGoesToTheCallbackTheProgramSet) {
  auto fake = MakeFake();
  // Before any callback is set, a frame is refused.
  EXPECT_FALSE(fake->FeedSpectrum(1, {1, 2, 3}, 16));
  struct Seen {
    int barCount = 0;
    int last = 0;
  } seen;
  fake->SetSpectrumCallback(0, 50, 40, 1, 3, 16,
                            [](std::uint8_t, std::uint8_t barCount, std::uint8_t, const std::uint8_t* bars, void* user) {
                              auto* s = static_cast<Seen*>(user);
                              s->barCount = barCount;
                              // For {4, 5, 9}, bars[2] is 9.
                              s->last = bars[barCount - 1];
                            },
                            &seen);
  EXPECT_TRUE(fake->FeedSpectrum(1, {4, 5, 9}, 16));
  EXPECT_EQ(seen.barCount, 3);
  EXPECT_EQ(seen.last, 9);
}

}  // namespace
