// The MP3 source player through the engine object, from Open to the end of the file, heard
// through the null sound output and compared with the reference decoder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/spectrum.h"
#include "engine/interface/ivm_player.h"
#include "engine/interface/ivm_spectrum_rows.h"
#include "engine/sources/mp3/mp3_player.h"
#include "engine/mpeg/tests/reference_decoder.h"
#include "platform/audio/pcm_capture.h"
#include "platform/base/clock.h"
#include "platform/base/messages.h"
#include "tests/support/scheduling_probe.h"
#include "tests/support/wait.h"

namespace {

using namespace std::chrono_literals;
using vplayer::mpeg_testing::CompareSnr;
using vplayer::mpeg_testing::DecodeWithReference;
using vplayer::mpeg_testing::Pcm;
using vplayer::mpeg_testing::ReadFileBytes;

constexpr UINT kNotifyMessage = WM_USER + 5;

std::string Fixture(const std::string& name) {
  const char* dir = std::getenv("MORVANE_FIXTURES");
  return std::string(dir ? dir : ".") + "/mp3player/" + name;
}

struct Event {
  int category, code;
  std::intptr_t param;
};

class Mp3EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("MORVANE_AUDIO", "null", 1);
    platform::audio::StartPcmCapture();
    ASSERT_EQ(CreateVMPlayer(&player_), S_OK);
    target_ = std::make_shared<platform::MessageQueueTarget>();
    window_ = platform::RegisterWindowTarget(target_);
    ASSERT_EQ(player_->SetNotifyWindow(window_, kNotifyMessage, 77), 0);
  }
  void TearDown() override {
    if (player_) {
      player_->Close(0);
      player_->Release();
    }
    platform::UnregisterWindowTarget(window_);
    platform::audio::StopPcmCapture();
  }

  std::vector<Event> DrainEvents() {
    std::vector<Event> events;
    Event e{};
    while (player_->GetEvent(&e.category, &e.code, &e.param, 0) == 0) events.push_back(e);
    return events;
  }

  // Collects events until `code` arrives or the time is up.
  std::vector<Event> EventsUntil(int code, std::chrono::milliseconds limit) {
    std::vector<Event> events;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      Event e{};
      if (player_->GetEvent(&e.category, &e.code, &e.param, 20) == 0) {
        events.push_back(e);
        if (e.code == code) break;
      }
    }
    return events;
  }

  static int Count(const std::vector<Event>& events, int code) {
    int n = 0;
    for (const Event& e : events) n += e.code == code;
    return n;
  }

  Pcm HeardPcm() {
    const auto streams = platform::audio::SnapshotPcmCapture();
    Pcm pcm;
    if (streams.empty()) return pcm;
    const auto& s = streams.back();
    pcm.rate = static_cast<int>(s.format.rate);
    pcm.channels = static_cast<int>(s.format.channels);
    pcm.samples.resize(s.pcm.size() / 2);
    for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
      int16_t v;
      std::memcpy(&v, s.pcm.data() + 2 * i, 2);
      pcm.samples[i] = v;
    }
    return pcm;
  }

  IVMPlayer* player_ = nullptr;
  std::shared_ptr<platform::MessageQueueTarget> target_;
  HWND window_ = nullptr;
};

struct FileCase {
  const char* name;
  int durationMs;
  int durationSlackMs;
};

class Mp3PlaysWholeFiles : public Mp3EndToEnd, public ::testing::WithParamInterface<FileCase> {};

TEST_P(Mp3PlaysWholeFiles, HeardAudioMatchesTheReferenceDecoder) {
  const FileCase c = GetParam();
  const std::string path = Fixture(c.name);
  ASSERT_EQ(player_->Open(("file:" + path).c_str()), 0);
  ASSERT_EQ(player_->Play(0), 0);
  int state = 0;
  player_->GetState(&state);
  EXPECT_EQ(state, 3);
  int duration = 0;
  ASSERT_EQ(player_->GetDuration(&duration), 0);
  EXPECT_NEAR(duration, c.durationMs, c.durationSlackMs);

  const auto events = EventsUntil(0x20007, 10000ms);
  EXPECT_EQ(Count(events, 0x20007), 1) << "EndOfMedia";
  EXPECT_TRUE(DrainEvents().empty()) << "each end is reported once";
  player_->GetState(&state);
  EXPECT_EQ(state, 1);
  EXPECT_GT(target_->Pending(), 3u) << "every event posts the notification";

  Pcm reference;
  ASSERT_TRUE(DecodeWithReference(ReadFileBytes(path), &reference));
  const Pcm heard = HeardPcm();
  EXPECT_EQ(heard.rate, reference.rate);
  EXPECT_EQ(heard.channels, reference.channels);
  // Every frame of the file is heard, and nothing more (no tag frame, no tail).
  EXPECT_EQ(heard.samples.size(), reference.samples.size());
  const auto snr = CompareSnr(reference, heard);
  EXPECT_GE(snr.overallDb, 60.0);
  EXPECT_GE(snr.worstBlockDb, 45.0) << "block " << snr.worstBlock;
}

INSTANTIATE_TEST_SUITE_P(Files, Mp3PlaysWholeFiles,
                         ::testing::Values(FileCase{"sweep.mp3", 3000, 100}, FileCase{"tagged.mp3", 3000, 100},
                                           FileCase{"vbr.mp3", 3000, 100}, FileCase{"mpeg2.mp3", 3000, 100},
                                           FileCase{"layer2.mp2", 3000, 100}, FileCase{"short.mp3", 500, 100}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

TEST_F(Mp3EndToEnd, AShortFileStartsAtOnce) {
  ASSERT_EQ(player_->Open(("file:" + Fixture("short.mp3")).c_str()), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(player_->Play(0), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
  int duration = 0;
  ASSERT_EQ(player_->GetDuration(&duration), 0);
  EXPECT_GT(duration, 400);
  EXPECT_LT(duration, 600);
}

// The players call GetEvent only when a notification message arrives and ask for the
// position once a second; the end of the file must reach them that way too.
TEST_F(Mp3EndToEnd, AClientThatPollsOnlyThePositionLearnsOfTheEnd) {
  ASSERT_EQ(player_->Open(("file:" + Fixture("short.mp3")).c_str()), 0);
  ASSERT_EQ(player_->Play(0), 0);
  platform::Message message;
  bool ended = false;
  int stateAfterEnd = 0;
  int position = 0;
  const auto end = std::chrono::steady_clock::now() + 5000ms;
  while (!ended && std::chrono::steady_clock::now() < end) {
    ASSERT_EQ(player_->GetPosition(&position), 0);
    while (target_->Take(&message, 0)) {
      for (const Event& e : DrainEvents()) ended |= e.code == 0x20007;
    }
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(ended) << "EndOfMedia never announced";
  EXPECT_GT(position, 200) << "the call that found the end still gives the last position";
  player_->GetState(&stateAfterEnd);
  EXPECT_EQ(stateAfterEnd, 1);
}

TEST_F(Mp3EndToEnd, PauseHoldsPlayResumesAndSeeksMove) {
  ASSERT_EQ(player_->Open(("file:" + Fixture("long.mp3")).c_str()), 0);
  ASSERT_EQ(player_->Play(0), 0);
  // Positions are waited for, not slept to: a busy machine may start the sound late.
  const auto positionPasses = [&](int milliseconds, int* position) {
    return test_support::WaitUntil(
        [&] {
          player_->GetPosition(position);
          return *position > milliseconds;
        },
        10s);
  };
  int p1 = 0, p2 = 0;
  ASSERT_TRUE(positionPasses(300, &p1));
  ASSERT_EQ(player_->Pause(0), 0);
  int state = 0;
  player_->GetState(&state);
  EXPECT_EQ(state, 4);
  std::this_thread::sleep_for(100ms);
  player_->GetPosition(&p1);
  std::this_thread::sleep_for(400ms);
  player_->GetPosition(&p2);
  EXPECT_EQ(p1, p2);
  EXPECT_GT(p1, 300);

  ASSERT_EQ(player_->Play(0), 0);  // resumes
  player_->GetState(&state);
  EXPECT_EQ(state, 3);
  EXPECT_TRUE(positionPasses(p1 + 200, &p2));

  ASSERT_EQ(player_->SetPosition(0, 8000), 0);
  int p3 = 0;
  player_->GetPosition(&p3);
  EXPECT_GE(p3, 8000);
  EXPECT_TRUE(positionPasses(8099, &p3));
  EXPECT_LT(p3, 9500);

  ASSERT_EQ(player_->SeekForward(0, 60), 0);  // past the end: the player stops
  const auto events = EventsUntil(0x20007, 3000ms);
  EXPECT_EQ(Count(events, 0x20007), 1);
  EXPECT_TRUE(DrainEvents().empty());
}

// A 3-second file whose Xing header counts one frame: its length comes from the bit rate, and
// a seek inside the file moves the position instead of ending playback.
TEST_F(Mp3EndToEnd, ADamagedXingFrameCountNeitherShortensTheFileNorEndsItAtASeek) {
  const char* dir = std::getenv("MORVANE_FIXTURES");
  const std::string path = std::string(dir ? dir : ".") + "/robust/xing-too-few.mp3";
  ASSERT_EQ(player_->Open(("file:" + path).c_str()), 0);
  ASSERT_EQ(player_->Play(0), 0);
  int duration = 0;
  ASSERT_EQ(player_->GetDuration(&duration), 0);
  EXPECT_GT(duration, 1500);
  EXPECT_LT(duration, 4500);
  ASSERT_EQ(player_->SetPosition(0, 1200), 0);
  std::this_thread::sleep_for(300ms);
  int state = 0, position = 0;
  player_->GetState(&state);
  EXPECT_EQ(state, 3);
  ASSERT_EQ(player_->GetPosition(&position), 0);
  EXPECT_GE(position, 1200);
  EXPECT_EQ(Count(DrainEvents(), 0x20007), 0);
}

TEST_F(Mp3EndToEnd, AFileThatIsNotAudioFailsToPlayAndSaysSoOnce) {
  ASSERT_EQ(player_->Open(("file:" + Fixture("not-audio.mp3")).c_str()), 0);
  EXPECT_EQ(player_->Play(0), 1);
  const auto events = EventsUntil(0x40001, 1000ms);
  EXPECT_EQ(Count(events, 0x40001), 1);
  EXPECT_TRUE(DrainEvents().empty());
  EXPECT_TRUE(DrainEvents().empty());
}

TEST(Mp3Player, OpenRefusesWhatItCannotPlay) {
  IVMPlayer* mp3 = vplayer::CreateMp3Player();
  ASSERT_NE(mp3, nullptr);
  const std::string fits = "file:/" + std::string(590, 'a') + ".mp3";  // 595 bytes and a zero
  const std::string tooLong = "file:/" + std::string(700, 'a') + ".mp3";
  struct Case {
    const char* address;
    int result;
  } cases[] = {
      {nullptr, 4}, {"file:", 4}, {"disk:D:\\", 4}, {"file:/music/a.wav", 4}, {"file:/music/a.mp4", 4},
      {tooLong.c_str(), 4}, {fits.c_str(), 0}, {"FILE:/music/A.MP2", 0}, {"file:/music/a.mp1", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mp3->Open(c.address), c.result) << (c.address ? c.address : "null");
  }
  MediaInfo info;
  EXPECT_EQ(mp3->GetMediaInfo(nullptr, &info), 4);
  EXPECT_EQ(mp3->Release(), 0u);
}

TEST_F(Mp3EndToEnd, MediaInformationComesFromTheTags) {
  MediaInfo info;
  ASSERT_EQ(player_->GetMediaInfo(("file:" + Fixture("tagged.mp3")).c_str(), &info), 0);
  EXPECT_EQ(info.flags, 7);
  EXPECT_STREQ(info.title, "Sweep Title");
  EXPECT_STREQ(info.author, "Sweep Artist");
  EXPECT_NEAR(info.durationMs, 3000, 150);
}

// While an MP3 file is open, a playlist still learns the length of a WAVE file.
TEST_F(Mp3EndToEnd, WhileAnMp3PlaysOtherKindsOfFilesAreStillDescribed) {
  ASSERT_EQ(player_->Open(("file:" + Fixture("short.mp3")).c_str()), 0);
  const char* dir = std::getenv("MORVANE_FIXTURES");
  const std::string wave = std::string(dir ? dir : ".") + "/robust/extensible.wav";
  MediaInfo info{};
  ASSERT_EQ(player_->GetMediaInfo(("file:" + wave).c_str(), &info), 0);
  EXPECT_NEAR(info.durationMs, 1000, 50);
  ASSERT_EQ(player_->GetMediaInfo(("file:" + Fixture("tagged.mp3")).c_str(), &info), 0);
  EXPECT_EQ(info.flags, 7);  // MP3 files are still described by the MP3 player
}

TEST_F(Mp3EndToEnd, OlderTagTextsAreConvertedToUtf8) {
  MediaInfo info;
  ASSERT_EQ(player_->GetMediaInfo(("file:" + Fixture("gbk-tag.mp3")).c_str(), &info), 0);
  EXPECT_STREQ(info.title, "歌曲名");
  EXPECT_STREQ(info.author, "歌手");
}

TEST_F(Mp3EndToEnd, AFileCutInAFrameEndsNormally) {
  ASSERT_EQ(player_->Open(("file:" + Fixture("truncated.mp3")).c_str()), 0);
  ASSERT_EQ(player_->Play(0), 0);
  const auto events = EventsUntil(0x20007, 5000ms);
  EXPECT_EQ(Count(events, 0x20007), 1);
  const Pcm heard = HeardPcm();
  EXPECT_GT(heard.samples.size(), 2u * 44100);  // about 1.25 s of the 3 s
}

TEST_F(Mp3EndToEnd, TheEqualizerChangesWhatIsHeard) {
  ASSERT_EQ(player_->Open(("file:" + Fixture("sweep.mp3")).c_str()), 0);
  const int cut[10] = {-20, -20, -20, -20, -20, -20, -20, -20, -20, -20};
  ASSERT_EQ(player_->SetEqualizer(0, 0, cut, 10), 0);
  ASSERT_EQ(player_->Play(0), 0);
  EventsUntil(0x20007, 10000ms);
  Pcm reference;
  ASSERT_TRUE(DecodeWithReference(ReadFileBytes(Fixture("sweep.mp3")), &reference));
  const Pcm heard = HeardPcm();
  double referenceEnergy = 0, heardEnergy = 0;
  for (float s : reference.samples) referenceEnergy += double(s) * s;
  for (float s : heard.samples) heardEnergy += double(s) * s;
  // -20 on every band is a gain of 2^(-20/10) = 1/4 everywhere: 1/16 of the energy.
  EXPECT_NEAR(10 * std::log10(heardEnergy / referenceEnergy), 10 * std::log10(1.0 / 16), 0.5);
}

// Rows of bars reach the callback within 20 ms of the moment their window is heard, with
// the audio player's settings (20 ms window, 50 ms interval, 19 bars, height 18); a row may
// also come as late as the test's own thread waited for the processor.
struct RowLog {
  std::mutex m;
  std::vector<std::pair<DWORD, std::vector<std::uint8_t>>> rows;
  static void Callback(std::uint8_t kind, std::uint8_t count, std::uint8_t, const std::uint8_t* bars, void* user) {
    auto* self = static_cast<RowLog*>(user);
    std::lock_guard lock(self->m);
    self->rows.emplace_back(timeGetTime(), std::vector<std::uint8_t>(bars, bars + count * kind));
  }
};

// Plays the sweep with its spectrum rows (19 bars, 20 a second) logged into `log`.
void PlaySweepWithRows(IVMPlayer* player, RowLog& log) {
  ASSERT_EQ(player->Open(("file:" + Fixture("sweep.mp3")).c_str()), 0);
  ASSERT_EQ(player->Play(0), 0);
  ASSERT_EQ(player->SetSpectrumCallback(0, 20, 50, 1, 19, 18, &RowLog::Callback, &log), 0);
}

// Every row (but a few a loaded machine delays) is the analysis of a window heard within 20 ms
// before its arrival, or `lateBound` after.
void ExpectRowsOfTheSoundHeard(RowLog& log, std::int32_t lateBound) {
  const auto streams = platform::audio::SnapshotPcmCapture();
  ASSERT_FALSE(streams.empty());
  const auto& heard = streams.back();
  std::lock_guard lock(log.m);
  ASSERT_GT(log.rows.size(), 40u);
  constexpr std::size_t kWindowBytes = 2048;  // 512 stereo frames
  std::size_t matched = 0;
  for (const auto& [arrived, bars] : log.rows) {
    // The row must be the analysis of a window heard within 20 ms of its arrival.
    bool found = false;
    for (std::size_t frame = 0; !found && (frame + 512) * 4 <= heard.pcm.size(); ++frame) {
      const auto at = static_cast<std::int32_t>(static_cast<DWORD>(heard.HeardAtMs(frame)) - arrived);
      if (at < -lateBound || at > 20) continue;
      std::vector<std::uint8_t> expected(19);
      engine::audio::AnalyseWindow(2, 16, heard.pcm.data() + frame * 4, kWindowBytes, 1, expected.data(), 19, 18);
      found = expected == bars;
    }
    matched += found;
  }
  // A loaded machine may delay a wake-up now and then; the rule is within 20 ms.
  EXPECT_GE(matched * 10, log.rows.size() * 9)
      << "rows matched within 20 ms (" << lateBound << " late): " << matched << " of " << log.rows.size();
}

TEST_F(Mp3EndToEnd, SpectrumRowsArriveWhenTheirSoundIsHeard) {
  RowLog log;
  test_support::SchedulingProbe probe;
  ASSERT_NO_FATAL_FAILURE(PlaySweepWithRows(player_, log));
  EventsUntil(0x20007, 10000ms);
  ExpectRowsOfTheSoundHeard(log, 20 + probe.WorstLatenessMs());
}

// The same rows, paced: a client thread takes them through the engine at the moments it is
// told, after the notice that rows wait.
TEST_F(Mp3EndToEnd, PacedSpectrumRowsTakenAtTheirMomentsAreTheSoundHeard) {
  RowLog log;
  test_support::SchedulingProbe probe;
  ASSERT_NO_FATAL_FAILURE(PlaySweepWithRows(player_, log));
  ComPtr<IVMSpectrumRows> rows;
  ASSERT_EQ(player_->QueryInterface(IID_IVMSpectrumRows, rows.PutVoid()), S_OK);
  std::atomic<int> notices{0};
  const auto notice = [](void* user) { ++*static_cast<std::atomic<int>*>(user); };
  ASSERT_EQ(rows->PaceSpectrumRows(notice, &notices), 0);
  std::atomic<bool> ended{false};
  std::thread client([&] {
    while (!ended) {
      int nextMs = -1;
      rows->TakeSpectrumRows(&nextMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(nextMs >= 0 ? nextMs + 1 : 5));
    }
  });
  EventsUntil(0x20007, 10000ms);
  ended = true;
  client.join();
  EXPECT_GE(notices.load(), 1);
  ExpectRowsOfTheSoundHeard(log, 20 + probe.WorstLatenessMs());
}

TEST_F(Mp3EndToEnd, VolumeTurnsTheLeftChannelDown) {
  ASSERT_EQ(player_->Open(("file:" + Fixture("sweep.mp3")).c_str()), 0);
  ASSERT_EQ(player_->SetVolume(0, 10400), 0);  // step 20: the left channel times (1 - 1.0)
  ASSERT_EQ(player_->Play(0), 0);
  int volume = 0;
  ASSERT_EQ(player_->GetVolume(&volume), 0);
  EXPECT_EQ(volume, 10000);
  EventsUntil(0x20007, 10000ms);
  const Pcm heard = HeardPcm();
  ASSERT_EQ(heard.channels, 2);
  double left = 0, right = 0;
  for (std::size_t i = 0; i + 1 < heard.samples.size(); i += 2) {
    left += std::fabs(heard.samples[i]);
    right += std::fabs(heard.samples[i + 1]);
  }
  EXPECT_EQ(left, 0.0);
  EXPECT_GT(right, 1e6);
}

TEST_F(Mp3EndToEnd, QuickPauseTogglesStayInStep) {
  ASSERT_EQ(player_->Open(("file:" + Fixture("long.mp3")).c_str()), 0);
  ASSERT_EQ(player_->Play(0), 0);
  int state = 0;
  for (int i = 0; i < 9; ++i) ASSERT_EQ(player_->Pause(0), 0);  // odd: paused
  player_->GetState(&state);
  EXPECT_EQ(state, 4);
  std::this_thread::sleep_for(100ms);
  int p1 = 0, p2 = 0;
  player_->GetPosition(&p1);
  std::this_thread::sleep_for(300ms);
  player_->GetPosition(&p2);
  EXPECT_EQ(p1, p2) << "the sound is really paused";
}

TEST_F(Mp3EndToEnd, PauseBeforePlayChangesNothing) {
  ASSERT_EQ(player_->Open(("file:" + Fixture("sweep.mp3")).c_str()), 0);
  EXPECT_EQ(player_->Pause(0), 0);
  int state = 0;
  player_->GetState(&state);
  EXPECT_EQ(state, 2);
  const int twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(player_->SetEqualizer(0, 0, twelve, 12), 0);  // the eleventh and twelfth are ignored
  EXPECT_EQ(player_->SetEqualizer(0, 0, nullptr, 5), 4);
  ASSERT_EQ(player_->Play(0), 0);
  player_->GetState(&state);
  EXPECT_EQ(state, 3);
}

TEST_F(Mp3EndToEnd, OpeningAgainAfterTheEndPlaysTheNewFile) {
  ASSERT_EQ(player_->Open(("file:" + Fixture("short.mp3")).c_str()), 0);
  ASSERT_EQ(player_->Play(0), 0);
  std::this_thread::sleep_for(1200ms);  // over, but nobody asked for events
  ASSERT_EQ(player_->Open(("file:" + Fixture("short.mp3")).c_str()), 0);
  ASSERT_EQ(player_->Play(0), 0);
  const auto events = EventsUntil(0x20007, 3000ms);
  EXPECT_EQ(Count(events, 0x20007), 1);
  EXPECT_TRUE(DrainEvents().empty());
  const auto streams = platform::audio::SnapshotPcmCapture();
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].pcm.size(), streams[1].pcm.size());
}

TEST_F(Mp3EndToEnd, ReleasingAPlayingEngineStopsAtOnce) {
  ASSERT_EQ(player_->Open(("file:" + Fixture("long.mp3")).c_str()), 0);
  ASSERT_EQ(player_->Play(0), 0);
  const auto start = std::chrono::steady_clock::now();
  player_->Release();
  player_ = nullptr;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
}

}  // namespace

// Frames whose headers come at odd distances (stretches of junk between them, longer than the
// junk allowed before the first frame): the player opens the file, and GetDuration answers at
// once with the length the file's information gives.
TEST_F(Mp3EndToEnd, FramesAtOddDistancesPlayAndGiveTheirLengthAtOnce) {
  const std::string address = "file:" + Fixture("odd-distances.mp3");
  MediaInfo info{};
  ASSERT_EQ(player_->GetMediaInfo(address.c_str(), &info), 0);
  EXPECT_NEAR(info.durationMs, 12000, 200);
  ASSERT_EQ(player_->Open(address.c_str()), 0);
  ASSERT_EQ(player_->Play(0), 0);
  const auto start = std::chrono::steady_clock::now();
  int duration = 0;
  ASSERT_EQ(player_->GetDuration(&duration), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  EXPECT_NEAR(duration, info.durationMs, 200);
}
