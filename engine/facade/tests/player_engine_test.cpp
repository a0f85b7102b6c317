/*
 * Unit tests for CPlayerEngine, the facade behind IVMPlayer, with FakeSource players supplied
 * through EngineOptions::selectSource. The engine forwards calls to a current source chosen per
 * address. Before each Open it passes that source the video owner, notify target and channel mode
 * it stored earlier. GetEvent merges the engine's own queue with the source's, and WM_DEVICECHANGE
 * volume broadcasts sent to the engine's notify window become disc events. The tests cover the
 * answers when no source is open, the setup order, closing and replacing sources, opens that run
 * or are cancelled on other threads, media info from temporary sources, and CreateVMPlayer's one
 * engine per process.
 */
#include "engine/facade/player_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/facade/source_selection.h"
#include "no_source_expectations.h"
#include "platform/base/messages.h"
#include "platform/base/device_broadcast.h"
#include "platform/disc/tests/disc_test_env.h"

namespace {
// One event as GetEvent reports it; the defaulted equality lets the tests compare whole sequences.
struct Event {
  int category = 0;
  int code = 0;
  std::intptr_t param = 0;
  bool operator==(const Event&) const = default;
};

// A source player that records what the engine asks of it.
class FakeSource : public CMediaPlayerBase {
 public:
  // State shared by every FakeSource a test creates. It is owned by the fixture so that it
  // outlives each source, and holds the call log, the destruction count, the result Open returns,
  // and hooks to block inside Open or to see cancellation.
  struct Shared {
    std::vector<std::string> calls;
    std::atomic<int> destroyed{0};
    int openResult = 0;
    bool openSourceDescribesOnlyItsFile = false;
    std::function<void()> duringOpen;  // runs inside Open
    std::atomic<int> cancelled{0};     // CancelOpen calls
  };
  explicit FakeSource(Shared* shared) : shared_(shared) {}
  ~FakeSource() override {
    // Clearing the marker lets a GetMediaInfo still running on another thread notice that its
    // object is gone.
    alive_ = 0;
    ++shared_->destroyed;
  }

  int Open(const char* address) override {
    shared_->calls.push_back(std::string("Open ") + address);
    openedAddress_ = address;
    if (shared_->duringOpen) shared_->duringOpen();
    return shared_->openResult;
  }
  int SetVideoOwner(HWND owner) override {
    shared_->calls.push_back("SetVideoOwner " + std::to_string(reinterpret_cast<std::uintptr_t>(owner)));
    return 0;
  }
  int SetNotifyWindow(HWND hwnd, UINT message, LPARAM lParam) override {
    shared_->calls.push_back("SetNotifyWindow " + std::to_string(message) + " " + std::to_string(lParam));
    EventQueue().SetNotifyTarget(hwnd, message, lParam);
    return 0;
  }
  int SetChannelMode(int q, int mode) override {
    shared_->calls.push_back("SetChannelMode " + std::to_string(q) + " " + std::to_string(mode));
    return 0;
  }
  int Play(int q) override {
    // Only the q == 0 form posts a state change, and it goes to the source's own queue.
    if (q == 0) EventQueue().Post(kEventCategoryNotify, kEventStateChanged, kStatePlaying, false);
    return 0;
  }
  void CancelOpen() override { ++shared_->cancelled; }
  int GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) override {
    // The queue's S_OK maps to 0, and anything else, such as an empty queue at timeout 0, maps to
    // 1.
    return EventQueue().Get(category, code, param, static_cast<DWORD>(timeoutMs)) == S_OK ? 0 : 1;
  }
  int GetMediaInfo(const char* address, MediaInfo* info) override {
    // Fails loudly when called in a destroyed object.
    if (alive_ != kAlive) return 99;
    // With the flag set, a source that opened one address answers 1 for any other address, and the
    // engine then turns to a temporary source of that file.
    if (shared_->openSourceDescribesOnlyItsFile && !openedAddress_.empty() && address != nullptr &&
        openedAddress_ != address)
      return 1;
    // The pause widens the window in which a concurrent Close could destroy this object mid-call;
    // the second check catches that case.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (alive_ != kAlive) return 99;
    std::memset(info, 0, sizeof *info);
    info->durationMs = 1234;
    return 0;
  }

 private:
  // alive_ is volatile so that each check reads memory again rather than a value already held.
  static constexpr int kAlive = 0x5A5A5A5A;
  Shared* shared_;
  std::string openedAddress_;
  volatile int alive_ = kAlive;
};

class PlayerEngineTest : public ::testing::Test {
 protected:
  PlayerEngineTest() {
    EngineOptions options;
    options.watchDiscs = false;
    // The selector counts its calls and records the last address. It returns a new FakeSource only
    // for addresses ChooseSourceKind accepts, with disc probing stubbed to fail with 4, and
    // returns null whenever selectNothing_ is set.
    options.selectSource = [this](const char* address) -> IVMPlayer* {
      ++selections_;
      {
        std::lock_guard lock(lastSelectedMutex_);  // a worker's GetMediaInfo selects too
        lastSelected_ = address ? address : "";
      }
      // The real choice of kind (so short addresses get none), then a fake of any kind.
      const auto noDisc = [](const char*, int*) { return 4; };
      if (selectNothing_ || !ChooseSourceKind(address, noDisc)) return nullptr;
      return CreatePlayerObject<FakeSource>(&shared_);
    };
    engine_ = static_cast<CPlayerEngine*>(CreatePlayerObject<CPlayerEngine>(std::move(options)));
  }
  ~PlayerEngineTest() override {
    if (engine_) engine_->Release();
  }

  // Takes events with timeout 0 until GetEvent reports that nothing is queued.
  std::vector<Event> Drain() {
    std::vector<Event> events;
    Event e;
    while (engine_->GetEvent(&e.category, &e.code, &e.param, 0) == 0) events.push_back(e);
    return events;
  }

  disc_test::ScopedDriveSettings settings_;
  FakeSource::Shared shared_;
  bool selectNothing_ = false;
  std::atomic<int> selections_{0};
  std::mutex lastSelectedMutex_;
  std::string lastSelected_;
  CPlayerEngine* engine_ = nullptr;
};

TEST_F(PlayerEngineTest, NoSourceAnswersEverySlot) {
  IVMPlayer* p = engine_;
  int a = -7, b = -7, c = -7;
  std::intptr_t param = 0;
  char text[16] = {};
  MediaInfo info{};
  IVMFrame* frame = nullptr;
  std::array<int, kSlotCount> results;
  results.fill(kNotAResult);
  // Open refuses "abc" with 4 before asking the selector, as the final selection count shows.
  results[3] = p->Open("abc");
  results[4] = p->Play(0);
  results[5] = p->Pause(0);
  results[6] = p->Close(0);
  results[7] = p->StepFrame(0);
  results[8] = p->Previous(0);
  results[9] = p->Next(0);
  results[10] = p->SeekBackward(0, 5);
  results[11] = p->SeekForward(0, 5);
  results[12] = p->GetDuration(&a);
  results[13] = p->GetPosition(&a);
  results[14] = p->SetPosition(0, 100);
  results[15] = p->SetVideoOwner(reinterpret_cast<HWND>(0x1234));
  results[16] = p->SetVideoRect(0, 0, 320, 240);
  results[17] = p->ShowVideo(1);
  results[18] = p->GetVideoSize(&a, &b);
  results[19] = p->HideCursor(1);
  // None of the refused getters above wrote into a.
  EXPECT_EQ(a, -7);  // nothing written by the refusals
  results[20] = p->GetState(&a);
  EXPECT_EQ(a, kStateNoMedia);
  results[21] = p->SetRate(0, kRateNormal);
  results[22] = p->GetRate(&a);
  results[23] = p->Reserved23(1, 2);
  results[24] = p->Reserved24(1);
  results[25] = p->SetVolume(0, 50);
  results[26] = p->GetVolume(&a);
  results[27] = p->HasVideo(&a);
  results[28] = p->HasAudio(&a);
  results[29] = p->GetFileTypeCounts(&a, &b);
  EXPECT_EQ(a, 20);
  EXPECT_EQ(b, 5);
  results[30] = p->GetFileTypeInfo(0, &a, text, 16, &b, nullptr, 0, nullptr);
  EXPECT_STREQ(text, "mpg");
  results[31] = p->EnumCdDrives(&a, text, 16, &b);
  results[32] = p->IsFullScreen(&a);
  results[33] = p->SetFullScreen(1);
  results[34] = p->GetTitleInfo(&a, &b);
  results[35] = p->GetChapterInfo(0, &a, &b);
  results[36] = p->PlayChapter(0, 1, 1);
  results[37] = p->GetDiscType("Q:\\", &a);
  EXPECT_EQ(a, kDiscEmpty);
  // With no source, SetChannelMode(0, ...) returns 2 yet stores the mode, which GetChannelMode
  // then reads back.
  results[38] = p->SetChannelMode(0, kChannelRightToBoth);
  results[39] = p->GetChannelMode(&a);
  EXPECT_EQ(a, kChannelRightToBoth);
  results[40] = p->SetSpectrumCallback(0, 100, 50, 1, 16, 32, nullptr, nullptr);
  results[41] = p->SetEqualizer(0, 0, nullptr, 0);
  results[42] = p->GetMediaInfo("abc", &info);
  results[43] = p->GetEvent(&a, &b, &param, 0);
  results[44] = p->SetNotifyWindow(reinterpret_cast<HWND>(0x5678), 0x465, 0);
  results[45] = p->Reserved45(1);
  results[46] = p->GrabFrame(0, -1, &frame);
  results[47] = p->SetPlayMode(1);
  results[48] = p->SelectAtPosition(1, 1);
  results[49] = p->ActivateAtPosition(1, 1);
  results[50] = p->SelectRelativeButton(0, 1);
  results[51] = p->ActivateButton(0);
  results[52] = p->GetSubpictureInfo(&a, &b, &c);
  results[53] = p->SelectSubpicture(0, 1, 1);
  results[54] = p->GetSubpictureLanguage(0, &a, text, 16);
  results[55] = p->GetAudioStreamInfo(&a, &b);
  results[56] = p->SelectAudioStream(0, 1);
  results[57] = p->GetAudioStreamLanguage(0, &a, text, 16);
  results[58] = p->GetAngleInfo(&a, &b);
  results[59] = p->SelectAngle(0, 1);
  results[60] = p->Reserved60(1, 2);
  results[61] = p->Reserved61(1);
  results[62] = p->Reserved62(1, 2, 3, 4);
  results[63] = p->SetClosedCaptions(0, 1);
  results[64] = p->GetClosedCaptions(&a);
  results[65] = p->MenuCommand(0, 1);
  // Slots 0-2 and 66 keep kNotAResult from the fill, matching the table's entries for slots that
  // are not player operations.
  for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(results[slot], kNoSourceResults[slot]) << "slot " << slot;
  EXPECT_EQ(frame, nullptr);
  // Close with q 1 only asks whether there is something to close, and answers 2 when nothing is
  // open.
  EXPECT_EQ(p->Close(1), 2);
  EXPECT_EQ(selections_, 1);  // only GetMediaInfo asked for a (temporary) source
}

TEST_F(PlayerEngineTest, QueryFlagsAndNullPointersWithoutSource) {
  EXPECT_EQ(engine_->Close(1), 2);
  EXPECT_EQ(engine_->GetState(nullptr), 4);
  EXPECT_EQ(engine_->GetChannelMode(nullptr), 4);
  EXPECT_EQ(engine_->GetDiscType(nullptr, nullptr), 4);
  int type = 0;
  // "E:" lacks the backslash of a drive root, so it gets 4 like the null pointers.
  EXPECT_EQ(engine_->GetDiscType("E:", &type), 4);
  EXPECT_EQ(engine_->Open(nullptr), 4);
  // "file:" with nothing after it is refused with 4 without any selection.
  EXPECT_EQ(engine_->Open("file:"), 4);
  EXPECT_EQ(selections_, 0);
  // SetChannelMode with q set stores nothing.
  engine_->SetChannelMode(1, kChannelMixToBoth);
  int mode = 0;
  engine_->GetChannelMode(&mode);
  EXPECT_EQ(mode, kChannelStereo);
  EXPECT_TRUE(Drain().empty());
}

// Paced spectrum rows are the current source's: none open, or one without them, says so.
TEST_F(PlayerEngineTest, SpectrumRowsGoToTheCurrentSource) {
  ComPtr<IVMSpectrumRows> rows;
  ASSERT_EQ(engine_->QueryInterface(IID_IVMSpectrumRows, rows.PutVoid()), S_OK);
  int nextMs = 7;
  // With no source both calls answer kPlayerNotNow and TakeSpectrumRows sets nextMs to -1; a null
  // nextMs is a bad argument.
  EXPECT_EQ(rows->PaceSpectrumRows(nullptr, nullptr), kPlayerNotNow);
  EXPECT_EQ(rows->TakeSpectrumRows(&nextMs), kPlayerNotNow);
  EXPECT_EQ(nextMs, -1);
  EXPECT_EQ(rows->TakeSpectrumRows(nullptr), kPlayerBadArgument);
  ASSERT_EQ(engine_->Open("file:/media/clip.mpg"), 0);
  // FakeSource has no spectrum rows, so with it open both calls answer kPlayerNotSupported.
  EXPECT_EQ(rows->PaceSpectrumRows(nullptr, nullptr), kPlayerNotSupported);
  EXPECT_EQ(rows->TakeSpectrumRows(&nextMs), kPlayerNotSupported);
  // The added interface keeps the engine's identity.
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(rows->QueryInterface(IID_IUnknown, unknown.PutVoid()), S_OK);
  EXPECT_EQ(unknown.Get(), static_cast<IUnknown*>(static_cast<IVMPlayer*>(engine_)));
}

TEST_F(PlayerEngineTest, OpenConfiguresTheSourceInOrder) {
  const HWND owner = reinterpret_cast<HWND>(0x40);
  auto window = std::make_shared<platform::MessageQueueTarget>();
  const HWND client = platform::RegisterWindowTarget(window);
  EXPECT_EQ(engine_->SetVideoOwner(owner), 0);
  EXPECT_EQ(engine_->SetNotifyWindow(client, 0x465, 9), 0);
  // The call returns 2 but the mode is stored, and the expected calls show it reaching the source.
  EXPECT_EQ(engine_->SetChannelMode(0, kChannelLeftToBoth), 2);
  EXPECT_EQ(engine_->Open("file:/media/clip.mpg"), 0);
  EXPECT_EQ(lastSelected_, "file:/media/clip.mpg");
  // The stored settings reach the new source before its Open, in this order; 64 is the owner 0x40
  // and 1125 is the message 0x465.
  const std::vector<std::string> expected = {"SetVideoOwner 64", "SetNotifyWindow 1125 9", "SetChannelMode 0 2",
                                             "Open file:/media/clip.mpg"};
  EXPECT_EQ(shared_.calls, expected);
  // Opening the first medium posts nothing of the engine's own.
  EXPECT_TRUE(Drain().empty());
  // The source got the target: its events reach the client window.
  EXPECT_EQ(engine_->Play(0), 0);
  platform::Message m;
  // FakeSource posts through the target it was given, so the client window receives the message
  // with lParam 9.
  ASSERT_TRUE(window->Take(&m, 0));
  EXPECT_EQ(m.message, 0x465u);
  EXPECT_EQ(m.lParam, 9);
  EXPECT_EQ(Drain(), (std::vector<Event>{{kEventCategoryNotify, kEventStateChanged, kStatePlaying}}));
  platform::UnregisterWindowTarget(client);
}

TEST_F(PlayerEngineTest, FailedOpenKeepsTheSourceUntilClose) {
  shared_.openResult = 1;
  // The source's Open result 1 is returned unchanged, and the source stays current even though its
  // open failed.
  EXPECT_EQ(engine_->Open("file:/media/a.rm"), 1);
  EXPECT_EQ(shared_.destroyed, 0);
  int state = 0;
  EXPECT_EQ(engine_->GetState(&state), 3);   // forwarded: the source does not implement it
  EXPECT_EQ(engine_->Reserved23(1, 2), 3);  // a slot the source leaves alone answers 3
  // Close(1) only asks, so the source survives it; Close(0) destroys it and queues media changed,
  // rate paused and state no-media, in that order.
  EXPECT_EQ(engine_->Close(1), 0);
  EXPECT_EQ(shared_.destroyed, 0);
  EXPECT_EQ(engine_->Close(0), 0);
  EXPECT_EQ(shared_.destroyed, 1);
  EXPECT_EQ(Drain(), (std::vector<Event>{{kEventCategoryNotify, kEventMediaChanged, 0},
                                          {kEventCategoryNotify, kEventRateChanged, kRatePaused},
                                          {kEventCategoryNotify, kEventStateChanged, kStateNoMedia}}));
  // A second Close(0) finds nothing and returns 2, and the engine itself then answers GetState
  // with no media.
  EXPECT_EQ(engine_->Close(0), 2);
  EXPECT_EQ(engine_->GetState(&state), 0);
  EXPECT_EQ(state, kStateNoMedia);
}

TEST_F(PlayerEngineTest, OpenClosesWhatWasOpen) {
  ASSERT_EQ(engine_->Open("file:/a.mpg"), 0);
  ASSERT_EQ(engine_->Open("file:/b.mpg"), 0);
  EXPECT_EQ(shared_.destroyed, 1);
  // Opening b.mpg closed a.mpg, which queued the three close events.
  EXPECT_EQ(Drain().size(), 3u);
  selectNothing_ = true;
  EXPECT_EQ(engine_->Open("file:/c.mpg"), 1);  // no source for it: the old one is closed anyway
  EXPECT_EQ(shared_.destroyed, 2);
  // With no source current, Play is refused with 2.
  EXPECT_EQ(engine_->Play(0), 2);
}

// A client may open (a network address) on another thread: until that open ends, its other
// calls see no medium, neither the one closed nor the one half opened.
TEST_F(PlayerEngineTest, ASourceOpeningOnAnotherThreadIsCurrentOnlyWhenItsOpenEnds) {
  ASSERT_EQ(engine_->Open("file:/a.mpg"), 0);
  // opening shows that the second Open is inside the source; release lets that Open return.
  std::atomic<bool> opening{false}, release{false};
  shared_.duringOpen = [&] {
    opening = true;
    while (!release) std::this_thread::yield();
  };
  int opened = -1;
  std::thread client([&] { opened = engine_->Open("http://127.0.0.1/b.mp3"); });
  while (!opening) std::this_thread::yield();
  int state = -1;
  // While the network open is blocked, the previous source is already closed and the new one is
  // not yet current, so the engine reports no media and refuses Play.
  EXPECT_EQ(engine_->GetState(&state), 0);
  EXPECT_EQ(state, kStateNoMedia);
  EXPECT_EQ(engine_->Play(0), 2);
  // Settings the engine keeps itself are still accepted while the open is blocked.
  EXPECT_EQ(engine_->SetVideoOwner(reinterpret_cast<HWND>(0x40)), 0);
  release = true;
  client.join();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(engine_->Play(0), 0);
}

// A Close from another thread ends an open under way at once: the source is told to give up,
// the open fails when it ends, and nothing it opened becomes current.
TEST_F(PlayerEngineTest, CloseCancelsAnOpenUnderWayOnAnotherThread) {
  std::atomic<bool> opening{false};
  shared_.duringOpen = [&] {
    // The source's Open spins until the engine calls CancelOpen on it, which only a Close can
    // cause here.
    opening = true;
    while (shared_.cancelled == 0) std::this_thread::yield();
  };
  int opened = -1;
  std::thread client([&] { opened = engine_->Open("http://127.0.0.1/b.mp3"); });
  while (!opening) std::this_thread::yield();
  // Whatever was queued before the close is discarded, so the sequence compared at the end starts
  // with the close.
  Drain();
  EXPECT_EQ(engine_->Close(1), 0) << "an open under way can be closed";
  EXPECT_EQ(engine_->Close(0), 0);
  client.join();
  EXPECT_EQ(shared_.cancelled, 1);
  // The cancelled Open returns the source's result 1, and that source is destroyed rather than
  // made current.
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(shared_.destroyed, 1) << "the cancelled source is dropped";
  int state = -1;
  EXPECT_EQ(engine_->GetState(&state), 0);
  EXPECT_EQ(state, kStateNoMedia);
  EXPECT_EQ(engine_->Play(0), 2);
  EXPECT_EQ(engine_->Close(0), 2) << "nothing is open any more";
  const std::vector<Event> closed = {{kEventCategoryNotify, kEventMediaChanged, 0},
                                     {kEventCategoryNotify, kEventRateChanged, kRatePaused},
                                     {kEventCategoryNotify, kEventStateChanged, kStateNoMedia}};
  EXPECT_EQ(Drain(), closed);

  // The next open is not affected.
  shared_.duringOpen = nullptr;
  EXPECT_EQ(engine_->Open("file:/c.mpg"), 0);
  EXPECT_EQ(engine_->Play(0), 0);
}

// A second open cancels the first one under way; only the second becomes current.
TEST_F(PlayerEngineTest, ASecondOpenCancelsTheFirstUnderWay) {
  std::atomic<bool> opening{false};
  shared_.duringOpen = [&] {
    // exchange makes only the first call block; the second source's Open returns at once.
    if (opening.exchange(true)) return;  // the second open passes
    while (shared_.cancelled == 0) std::this_thread::yield();
  };
  int first = -1;
  std::thread client([&] { first = engine_->Open("http://127.0.0.1/a.mp3"); });
  while (!opening) std::this_thread::yield();
  // Opening b.mpg on this thread cancels the blocked open, so the first open fails with 1 and its
  // source is the only one destroyed.
  EXPECT_EQ(engine_->Open("file:/b.mpg"), 0);
  client.join();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(engine_->Play(0), 0) << "the second source stays current";
  EXPECT_EQ(shared_.destroyed, 1);
}

// Fills a DEV_BROADCAST_VOLUME and sends it with SendMessage, which returns only after the window
// has handled it. Bit 0 of unitMask is drive A, so 1u << ('E' - 'A') selects E.
LRESULT SendDiscBroadcast(HWND window, WPARAM event, DWORD unitMask, WORD flags = DBTF_MEDIA,
                          DWORD deviceType = DBT_DEVTYP_VOLUME) {
  DEV_BROADCAST_VOLUME volume{};
  volume.dbcv_size = sizeof volume;
  volume.dbcv_devicetype = deviceType;
  volume.dbcv_unitmask = unitMask;
  volume.dbcv_flags = flags;
  return SendMessage(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume));
}

// A disc event's param points at the text of its drive root.
std::string Text(std::intptr_t param) { return reinterpret_cast<const char*>(param); }

TEST_F(PlayerEngineTest, GetEventAsksItsOwnQueueFirst) {
  ASSERT_EQ(engine_->Open("file:/a.mpg"), 0);
  ASSERT_EQ(engine_->Play(0), 0);  // the source's event
  // The disc event is queued after the source's state event yet comes out first, because GetEvent
  // reads the engine's queue before the source's.
  SendDiscBroadcast(engine_->NotifyWindowHandle(), DBT_DEVICEARRIVAL, 1u << ('E' - 'A'));
  Event e;
  ASSERT_EQ(engine_->GetEvent(&e.category, &e.code, &e.param, 0), 0);
  EXPECT_EQ(e.code, kEventDiscInserted);
  EXPECT_EQ(Text(e.param), "E:\\");
  ASSERT_EQ(engine_->GetEvent(&e.category, &e.code, &e.param, 0), 0);
  EXPECT_EQ(e.code, kEventStateChanged);
  EXPECT_EQ(engine_->GetEvent(&e.category, &e.code, &e.param, 0), 1);
}

TEST_F(PlayerEngineTest, EveryDriveOfABroadcastGetsAnEvent) {
  const HWND window = engine_->NotifyWindowHandle();
  // One arrival with three bits set gives one inserted event per drive, in letter order D, F, Z.
  SendDiscBroadcast(window, DBT_DEVICEARRIVAL, (1u << ('D' - 'A')) | (1u << ('F' - 'A')) | (1u << ('Z' - 'A')));
  SendDiscBroadcast(window, DBT_DEVICEREMOVECOMPLETE, 1u << ('F' - 'A'));
  // Not a media volume broadcast, or another event: ignored.
  SendDiscBroadcast(window, DBT_DEVICEARRIVAL, 1u << ('G' - 'A'), 0);
  // Flags 0 lack DBTF_MEDIA and device type 5 is not DBT_DEVTYP_VOLUME. Event 0x8001 is neither an
  // arrival nor a removal, and the last message has no volume at all, so none of these four adds
  // an event.
  SendDiscBroadcast(window, DBT_DEVICEARRIVAL, 1u << ('G' - 'A'), DBTF_MEDIA, 5);
  SendDiscBroadcast(window, 0x8001, 1u << ('G' - 'A'));
  SendMessage(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
  std::vector<std::pair<int, std::string>> seen;
  Event e;
  while (engine_->GetEvent(&e.category, &e.code, &e.param, 0) == 0) {
    EXPECT_EQ(e.category, kEventCategoryNotify);
    seen.emplace_back(e.code, Text(e.param));
  }
  const std::vector<std::pair<int, std::string>> expected = {{kEventDiscInserted, "D:\\"},
                                                             {kEventDiscInserted, "F:\\"},
                                                             {kEventDiscInserted, "Z:\\"},
                                                             {kEventDiscRemoved, "F:\\"}};
  EXPECT_EQ(seen, expected);
}

TEST_F(PlayerEngineTest, RefusedDiscEventsAreDropped) {
  // Fill the engine's queue with the events of many closes (3 each).
  for (int i = 0; i < 342; ++i) {
    ASSERT_EQ(engine_->Open("file:/a.mpg"), 0);
    ASSERT_EQ(engine_->Close(0), 0);
  }
  // 1026 queued: a broadcast now is refused, and its drive texts are freed by the poster
  // (the sanitizer build reports a leak otherwise).
  SendDiscBroadcast(engine_->NotifyWindowHandle(), DBT_DEVICEARRIVAL, 0x3FFFFF8);
  int count = 0;
  Event e;
  while (engine_->GetEvent(&e.category, &e.code, &e.param, 0) == 0) {
    EXPECT_NE(e.code, kEventDiscInserted);
    ++count;
  }
  EXPECT_EQ(count, 1025);
}

TEST_F(PlayerEngineTest, MediaInfoWithoutSourceUsesATemporaryOne) {
  MediaInfo info{};
  // The selector builds a FakeSource for the address, the engine asks it and then releases it,
  // which is the one destruction.
  EXPECT_EQ(engine_->GetMediaInfo("file:/m/a.mp3", &info), 0);
  EXPECT_EQ(info.durationMs, 1234);
  EXPECT_EQ(shared_.destroyed, 1);  // asked and released
  selectNothing_ = true;
  // Both when no source can be chosen and when the address is null, the answer is 1.
  EXPECT_EQ(engine_->GetMediaInfo("file:/m/a.mp3", &info), 1);
  EXPECT_EQ(engine_->GetMediaInfo(nullptr, &info), 1);
}

// An open source that cannot describe a file of another kind (as the MP3 player cannot
// describe a WAVE file) leaves it to a temporary source of the file's kind.
TEST_F(PlayerEngineTest, MediaInfoTheOpenSourceCannotGiveComesFromASourceOfTheFile) {
  shared_.openSourceDescribesOnlyItsFile = true;
  ASSERT_EQ(engine_->Open("file:/m/a.mp3"), 0);
  MediaInfo info{};
  // The open source answers 1 for b.wav, so the engine asks a temporary source and destroys it
  // afterwards.
  EXPECT_EQ(engine_->GetMediaInfo("file:/m/b.wav", &info), 0);
  EXPECT_EQ(info.durationMs, 1234);
  EXPECT_EQ(shared_.destroyed, 1);  // the temporary source; the open one stays
  EXPECT_EQ(engine_->GetMediaInfo("file:/m/a.mp3", &info), 0);
  EXPECT_EQ(shared_.destroyed, 1);  // the open source described its own file
  selectNothing_ = true;            // no source for the address: the open source's answer
  EXPECT_EQ(engine_->GetMediaInfo("file:/m/c.wav", &info), 1);
}

TEST_F(PlayerEngineTest, MediaInfoFromAWorkerNeverRunsInADestroyedSource) {
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0}, calls{0};
  std::thread worker([&] {
    MediaInfo info{};
    while (!stop) {
      // Every call must return 0: with a.mp3 open the open source answers, and otherwise a
      // temporary one does. A 99 would mean the call ran in a source that Close destroyed.
      const int result = engine_->GetMediaInfo("file:/m/b.mp3", &info);
      if (result != 0) ++bad;
      ++calls;
    }
  });
  for (int i = 0; i < 300; ++i) {
    engine_->Open("file:/m/a.mp3");
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    engine_->Close(0);
  }
  while (calls < 50) std::this_thread::yield();
  stop = true;
  worker.join();
  EXPECT_EQ(bad, 0);
}

TEST(CreateVMPlayer, OneEnginePerProcessAndANewOneAfterTheLastRelease) {
  disc_test::ScopedDriveSettings settings;
  IVMPlayer* first = nullptr;
  ASSERT_EQ(CreateVMPlayer(&first), S_OK);
  ASSERT_NE(first, nullptr);
  IVMPlayer* again = nullptr;
  ASSERT_EQ(CreateVMPlayer(&again), S_OK);
  // The second CreateVMPlayer returns the same engine without taking a reference, so the count
  // stays 1 until the AddRef.
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->AddRef(), 2u);  // the second call added no reference
  EXPECT_EQ(first->Release(), 1u);
  const HWND firstWindow = static_cast<CPlayerEngine*>(first)->NotifyWindowHandle();
  EXPECT_TRUE(IsWindow(firstWindow));
  EXPECT_EQ(first->Release(), 0u);
  // The last Release destroys the engine together with its notify window; the next CreateVMPlayer
  // builds a new engine with a new window.
  EXPECT_FALSE(IsWindow(firstWindow));

  IVMPlayer* second = nullptr;
  ASSERT_EQ(CreateVMPlayer(&second), S_OK);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(static_cast<CPlayerEngine*>(second)->NotifyWindowHandle(), firstWindow);
  EXPECT_EQ(second->AddRef(), 2u);
  second->Release();
  int state = 0;
  EXPECT_EQ(second->GetState(&state), 0);
  EXPECT_EQ(state, kStateNoMedia);
  EXPECT_EQ(second->Release(), 0u);
  // A null out pointer gives E_POINTER.
  EXPECT_EQ(CreateVMPlayer(nullptr), E_POINTER);
}

TEST(CreateVMPlayer, QueryInterface) {
  disc_test::ScopedDriveSettings settings;
  IVMPlayer* engine = nullptr;
  ASSERT_EQ(CreateVMPlayer(&engine), S_OK);
  void* out = nullptr;
  EXPECT_EQ(engine->QueryInterface(IID_IVMPlayer, &out), S_OK);
  EXPECT_EQ(out, engine);
  EXPECT_EQ(engine->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, engine);
  out = engine;
  // For an unsupported interface QueryInterface clears out and returns E_NOINTERFACE.
  EXPECT_EQ(engine->QueryInterface(IID_IVMFrame, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // Each successful QueryInterface above added a reference, so three releases bring the count to
  // 0.
  EXPECT_EQ(engine->Release(), 2u);
  EXPECT_EQ(engine->Release(), 1u);
  EXPECT_EQ(engine->Release(), 0u);
}
}  // namespace
