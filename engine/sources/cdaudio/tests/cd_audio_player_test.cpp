// The CD audio players on generated disc images in a virtual drive, played in real time
// through the null sink; what was heard is told apart by its tone.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/facade/disc_type_probe.h"
#include "engine/facade/source_selection.h"
#include "engine/sources/cdaudio/cd_audio_player.h"
#include "platform/audio/pcm_capture.h"
#include "platform/base/com.h"
#include "platform/disc/cd_audio_device.h"
#include "platform/disc/drive_table.h"
#include "platform/disc/tests/disc_test_env.h"

namespace {
using namespace std::chrono_literals;

std::filesystem::path CdAudio(const std::string& name) {
  return disc_test::DiscFixture("").parent_path().parent_path() / "cdaudio" / name;
}

struct PlayerDeleter {
  void operator()(IVMPlayer* player) const { player->Release(); }
};
using PlayerPtr = std::unique_ptr<IVMPlayer, PlayerDeleter>;

// The tones of what was heard, one per 0.1 s (0: silence or a change of tone).
std::vector<int> HeardTones() {
  std::vector<int> tones;
  for (const auto& stream : platform::audio::SnapshotPcmCapture()) {
    const auto* samples = reinterpret_cast<const std::int16_t*>(stream.pcm.data());
    const std::size_t frames = stream.pcm.size() / 4;
    for (std::size_t block = 0; block + 4410 <= frames; block += 4410) {
      int crossings = 0;
      for (std::size_t i = block + 1; i < block + 4410; ++i)
        crossings += (samples[2 * i] >= 0) != (samples[2 * (i - 1)] >= 0);
      const int hz = crossings * 5;
      int tone = 0;
      for (int known : {400, 600, 800, 1000, 1200, 1600})
        if (std::abs(hz - known) < known / 20) tone = known;
      if (tones.empty() || tones.back() != tone) tones.push_back(tone);
    }
  }
  // Drop the blends where one tone turned into another.
  std::vector<int> clean;
  for (int tone : tones)
    if (tone != 0 && (clean.empty() || clean.back() != tone)) clean.push_back(tone);
  return clean;
}

class CdAudioPlayers : public ::testing::Test {
 protected:
  void SetUp() override { platform::audio::StartPcmCapture(); }
  void TearDown() override { platform::audio::StopPcmCapture(); }

  void Insert(const std::string& image) {
    ASSERT_TRUE(platform::disc::InsertVirtualDisc('E', CdAudio(image)));
  }
  static PlayerPtr NewPlayer(bool cda = false) {
    return PlayerPtr(cda ? CreateCdaFilePlayer() : CreateCdAudioPlayer());
  }
  // Drains the player's events, keeping their codes.
  void Drain(IVMPlayer* player) {
    int category = 0, code = 0;
    std::intptr_t param = 0;
    while (player->GetEvent(&category, &code, &param, 0) == 0) events_.push_back(code);
  }
  // Asks for the position every 20 ms (as a client's timer does) for `time`.
  void Poll(IVMPlayer* player, std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
      int ms = 0;
      player->GetPosition(&ms);
      Drain(player);
      std::this_thread::sleep_for(20ms);
    }
  }
  int Count(int code) const { return static_cast<int>(std::count(events_.begin(), events_.end(), code)); }
  static int Current(IVMPlayer* player) {
    int count = 0, current = 0;
    EXPECT_EQ(player->GetChapterInfo(0, &count, &current), 0);
    return current;
  }
  static int State(IVMPlayer* player) {
    int state = 0;
    player->GetState(&state);
    return state;
  }

  disc_test::ScopedDriveSettings settings_;
  std::vector<int> events_;
};

// Near the end of a track the play mode decides what follows.
TEST_F(CdAudioPlayers, PlayModesAtTheEndOfATrack) {
  struct Case {
    int mode, track;
    int nextTrack;  // the current track afterwards
    bool endOfMedia;
    std::vector<int> tones;
  };
  const Case cases[] = {
      {kDiscPlayNextThenStop, 1, 2, false, {400, 800}},
      {kDiscPlayNextThenStop, 3, 3, true, {1600}},
      {kDiscPlayRepeatTrack, 2, 2, false, {800}},  // and from its start again (below)
      {kDiscPlayWrap, 3, 1, false, {1600, 400}},
      {kDiscPlayStop, 1, 1, true, {400}},
  };
  Insert("three.cue");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " track " << c.track);
    platform::audio::StopPcmCapture();
    platform::audio::StartPcmCapture();
    events_.clear();
    PlayerPtr player = NewPlayer();
    ASSERT_EQ(player->Open("disk:E:\\"), 0);
    ASSERT_EQ(player->SetPlayMode(c.mode), 0);
    ASSERT_EQ(player->PlayChapter(0, 0, c.track), 0);
    ASSERT_EQ(player->SetPosition(0, 2600), 0);
    Poll(player.get(), 1100ms);
    EXPECT_EQ(Current(player.get()), c.nextTrack);
    EXPECT_EQ(Count(kEventEndOfMedia) > 0, c.endOfMedia);
    EXPECT_EQ(HeardTones(), c.tones);
    int ms = -1;
    ASSERT_EQ(player->GetPosition(&ms), 0);
    if (!c.endOfMedia) {
      EXPECT_LT(ms, 1000);  // the next (or the same) track from its start
    }
  }
}

TEST_F(CdAudioPlayers, NothingStartsAfterOpenWhilePositionIsAskedFor) {
  Insert("three.cue");
  PlayerPtr player = NewPlayer();
  ASSERT_EQ(player->SetPlayMode(kDiscPlayStop), 0);
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  Poll(player.get(), 300ms);
  EXPECT_EQ(State(player.get()), kStateStopped);
  EXPECT_EQ(Count(kEventEndOfMedia), 0);
  EXPECT_EQ(Current(player.get()), 0);
  EXPECT_TRUE(HeardTones().empty());
}

// Pause, SeekBackward, Pause again: playback goes on a second earlier and still stops at
// the end of its track.
TEST_F(CdAudioPlayers, ResumingAfterPauseKeepsTheTracksEnd) {
  Insert("three.cue");
  PlayerPtr player = NewPlayer();
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  ASSERT_EQ(player->SetPlayMode(kDiscPlayStop), 0);
  ASSERT_EQ(player->PlayChapter(0, 0, 1), 0);
  ASSERT_EQ(player->SetPosition(0, 2000), 0);
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(player->Pause(0), 0);
  EXPECT_EQ(State(player.get()), kStatePaused);
  ASSERT_EQ(player->SeekBackward(0, 1), 0);
  int ms = -1;
  ASSERT_EQ(player->GetPosition(&ms), 0);
  EXPECT_EQ(ms, 1000);
  ASSERT_EQ(player->Pause(0), 0);  // resumes at the paused position
  EXPECT_EQ(State(player.get()), kStatePlaying);
  ASSERT_EQ(player->GetPosition(&ms), 0);
  EXPECT_EQ(ms, 1000);
  Poll(player.get(), 2300ms);
  EXPECT_GT(Count(kEventEndOfMedia), 0);
  EXPECT_EQ(Current(player.get()), 1);
  EXPECT_EQ(HeardTones(), std::vector<int>{400});
}

TEST_F(CdAudioPlayers, SeeksStayInsideTheTrack) {
  Insert("long.cue");
  PlayerPtr player = NewPlayer();
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  ASSERT_EQ(player->PlayChapter(0, 0, 1), 0);
  int duration = 0;
  ASSERT_EQ(player->GetDuration(&duration), 0);
  EXPECT_EQ(duration, 12000);
  EXPECT_EQ(player->SetPosition(0, -1), kPlayerBadArgument);
  EXPECT_EQ(player->SetPosition(0, 12001), kPlayerBadArgument);
  ASSERT_EQ(player->SetPosition(0, 2000), 0);
  ASSERT_EQ(player->SeekBackward(0, 30), 0);
  int ms = -1;
  ASSERT_EQ(player->GetPosition(&ms), 0);
  EXPECT_EQ(ms, 0);
  ASSERT_EQ(player->SetPosition(0, 2000), 0);
  ASSERT_EQ(player->SeekForward(0, 30), 0);  // lands on the end: the only track is over
  Poll(player.get(), 300ms);
  EXPECT_GT(Count(kEventEndOfMedia), 0);
  ASSERT_EQ(player->GetPosition(&ms), 0);
  EXPECT_EQ(ms, 12000);
}

// A second player of the same drive, or a disc-type probe, does not pause the first.
TEST_F(CdAudioPlayers, OtherUsersOfTheDriveDoNotDisturbPlayback) {
  Insert("long.cue");
  PlayerPtr first = NewPlayer();
  ASSERT_EQ(first->Open("disk:E:\\"), 0);
  ASSERT_EQ(first->PlayChapter(0, 0, 1), 0);
  PlayerPtr second = NewPlayer();
  ASSERT_EQ(second->Open("disk:E:\\"), 0);  // adopts what plays
  EXPECT_EQ(Current(second.get()), 1);
  ASSERT_EQ(second->Close(0), 0);
  second.reset();
  int type = 0;
  ASSERT_EQ(ProbeDiscType("E:\\", &type), 0);
  EXPECT_EQ(type, kDiscAudioCd);
  int before = 0, after = 0;
  std::this_thread::sleep_for(1100ms);
  ASSERT_EQ(first->GetPosition(&before), 0);
  std::this_thread::sleep_for(1100ms);
  ASSERT_EQ(first->GetPosition(&after), 0);
  EXPECT_EQ(State(first.get()), kStatePlaying);
  EXPECT_GE(after, before + 1000);
}

// The drive moving to another track counts only from 1001 ms after a track start.
TEST_F(CdAudioPlayers, TrackChangesFromOutsideAreAdoptedAfterTheGuard) {
  Insert("three.cue");
  PlayerPtr player = NewPlayer();
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  ASSERT_EQ(player->PlayChapter(0, 0, 1), 0);
  const auto drive = platform::disc::FindDrive('E');
  ASSERT_TRUE(drive);
  auto shared = platform::disc::CdAudioDevice::OpenShared(*drive);
  ASSERT_TRUE(shared);
  const int other = 0;
  ASSERT_TRUE(shared->Play(225, 675, &other));  // track 2 onwards
  Poll(player.get(), 600ms);
  EXPECT_EQ(Current(player.get()), 1);
  EXPECT_EQ(Count(kEventMediaChanged), 2);  // Open's and PlayChapter's
  Poll(player.get(), 600ms);
  EXPECT_EQ(Current(player.get()), 2);
  EXPECT_EQ(Count(kEventMediaChanged), 3);  // Open's, PlayChapter's, the adoption's
  shared->Stop();
}

TEST_F(CdAudioPlayers, CdaAddresses) {
  Insert("enhanced.cue");
  const struct {
    const char* address;
    int result;
  } cases[] = {
      {"file:", kPlayerBadArgument},
      {"file:E:\\Trackxx.cda", kPlayerBadArgument},
      {"file:E:\\Track00.cda", kPlayerBadArgument},
      {"file:E:\\Track02.wav", kPlayerNotNow},
      {"disk:E:\\Track02.cda", kPlayerNotNow},
      {"file:E:\\Track09.cda", kPlayerFailed},  // no such track
      {"file:E:\\Track03.cda", kPlayerFailed},  // the data track
      {"file:Q:\\Track01.cda", kPlayerFailed},  // no such drive
      {"file:E:\\TRACK02.CDA", kPlayerOk},
      {"FILE:E:\\Track02.cda", kPlayerOk},  // the prefix in any case
  };
  for (const auto& c : cases) {
    PlayerPtr player = NewPlayer(true);
    EXPECT_EQ(player->Open(c.address), c.result) << c.address;
    EXPECT_EQ(State(player.get()), c.result == kPlayerOk ? kStateStopped : kStateNoMedia) << c.address;
  }
}

TEST_F(CdAudioPlayers, DiskPrefixInAnyCase) {
  Insert("three.cue");
  for (const char* address : {"DISK:E:\\", "Disk:E:\\"}) {
    PlayerPtr player = NewPlayer();
    EXPECT_EQ(player->Open(address), 0) << address;
  }
}

TEST_F(CdAudioPlayers, CdaPlaysItsTrackToItsEnd) {
  Insert("enhanced.cue");
  PlayerPtr player = NewPlayer(true);
  ASSERT_EQ(player->Open("file:E:\\Track02.cda"), 0);
  EXPECT_EQ(player->Next(0), kPlayerNotSupported);
  EXPECT_EQ(player->SetPlayMode(kDiscPlayWrap), kPlayerNotSupported);
  ASSERT_EQ(player->Play(0), 0);
  ASSERT_EQ(player->SetPosition(0, 1500), 0);
  Poll(player.get(), 900ms);
  EXPECT_GT(Count(kEventEndOfMedia), 0);
  EXPECT_EQ(HeardTones(), std::vector<int>{1200});
}

// The last audio track of an Enhanced CD ends before the data; the data is never played.
TEST_F(CdAudioPlayers, DataTracksAreNeverPlayed) {
  Insert("enhanced.cue");
  PlayerPtr player = NewPlayer();
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  int count = 0;
  ASSERT_EQ(player->GetChapterInfo(0, &count, nullptr), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(player->PlayChapter(0, 0, 3), kPlayerFailed);
  ASSERT_EQ(player->PlayChapter(0, 0, 2), 0);
  // Next from the last audio track answers as at the last track; the data never becomes current.
  EXPECT_EQ(player->Next(1), kPlayerNotNow);
  EXPECT_EQ(player->Next(0), kPlayerNotNow);
  EXPECT_EQ(player->PlayChapter(0, 0, 3), kPlayerFailed);
  EXPECT_EQ(Current(player.get()), 2);
  const auto heardBytes = [] {
    std::size_t heard = 0;
    for (const auto& stream : platform::audio::SnapshotPcmCapture()) heard += stream.pcm.size();
    return heard;
  };
  ASSERT_EQ(player->SetPosition(0, 1500), 0);
  const std::size_t heardBeforeTheSeek = heardBytes();  // the start of track 2, as long as the calls above took
  Poll(player.get(), 900ms);
  EXPECT_GT(Count(kEventEndOfMedia), 0);
  EXPECT_EQ(Current(player.get()), 2);
  EXPECT_LE(heardBytes() - heardBeforeTheSeek, std::size_t{75 / 2 + 1} * 2352);  // the last half second of track 2
  EXPECT_EQ(HeardTones(), std::vector<int>{1200});
}

// A disc whose first track holds data: Play starts the first audio track, and the wrap
// after the last track comes back to it.
TEST_F(CdAudioPlayers, DataFirstDiscPlaysFromItsFirstAudioTrack) {
  ASSERT_TRUE(platform::disc::InsertVirtualDisc('E', disc_test::DiscFixture("mixed.cue")));
  PlayerPtr player = NewPlayer();
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  ASSERT_EQ(player->Play(0), 0);
  EXPECT_EQ(State(player.get()), kStatePlaying);
  EXPECT_EQ(Current(player.get()), 2);
  EXPECT_EQ(player->Previous(1), kPlayerNotNow);  // nothing to go back to
  EXPECT_EQ(player->Previous(0), kPlayerNotNow);
  EXPECT_EQ(Current(player.get()), 2);
  ASSERT_EQ(player->SetPlayMode(kDiscPlayWrap), 0);
  ASSERT_EQ(player->PlayChapter(0, 0, 3), 0);  // one second long
  Poll(player.get(), 1500ms);
  EXPECT_EQ(Count(kEventEndOfMedia), 0);
  EXPECT_EQ(Current(player.get()), 2);
  EXPECT_EQ(State(player.get()), kStatePlaying);
}

// A disc taken out while it plays is heard no more: the track ends there and the player
// cannot go on with a disc that is not in the drive.
TEST_F(CdAudioPlayers, DiscTakenOutWhilePlayingStopsTheSound) {
  Insert("three.cue");
  PlayerPtr player = NewPlayer();
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  ASSERT_EQ(player->PlayChapter(0, 0, 1), 0);
  ASSERT_EQ(player->SetPosition(0, 2000), 0);
  Poll(player.get(), 300ms);
  ASSERT_TRUE(platform::disc::EjectVirtualDisc('E'));
  Poll(player.get(), 1500ms);  // past the end of track 1
  EXPECT_GT(Count(kEventEndOfMedia), 0);
  EXPECT_EQ(Current(player.get()), 1);
  EXPECT_EQ(HeardTones(), std::vector<int>{400});
  EXPECT_NE(player->Play(0), 0);
  EXPECT_NE(player->PlayChapter(0, 0, 2), 0);
}

// While a stretch plays, its heard position never runs past it: at the end of track 1 the
// device reports track 1 until it has stopped, so a player polling it does not take the
// end of a track for the drive moving on to the next one.
TEST_F(CdAudioPlayers, PositionStaysInThePlayedTrackWhilePlaying) {
  Insert("three.cue");
  const auto drive = platform::disc::FindDrive('E');
  ASSERT_TRUE(drive);
  const auto device = platform::disc::CdAudioDevice::OpenShared(*drive);
  ASSERT_TRUE(device);
  const std::int32_t end = device->Layout().EndOf(0);
  using platform::disc::CdAudioMode;
  int readWhilePlaying = 0;
  std::vector<int> tracks;
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(device->Play(end - 8, end, this));  // the last tenth of a second of track 1
    for (;;) {
      const CdAudioMode before = device->Mode();
      const auto position = device->Position();
      if (before != CdAudioMode::Playing || device->Mode() != CdAudioMode::Playing) break;
      ++readWhilePlaying;
      if (position && position->track != 1) tracks.push_back(position->track);
    }
  }
  EXPECT_GT(readWhilePlaying, 0);
  EXPECT_TRUE(tracks.empty()) << tracks.size() << " positions in track " << tracks.front();
}

TEST_F(CdAudioPlayers, CloseEndsTheMedia) {
  Insert("three.cue");
  PlayerPtr player(static_cast<IVMPlayer*>(SelectSourcePlayer("disk:E:\\")));
  ASSERT_TRUE(player);
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  ASSERT_EQ(player->Play(0), 0);
  Drain(player.get());
  events_.clear();
  ASSERT_EQ(player->Close(0), 0);
  Drain(player.get());
  EXPECT_EQ(events_, (std::vector<int>{kEventStateChanged, kEventMediaChanged}));
  EXPECT_EQ(State(player.get()), kStateNoMedia);
  int ms = 0;
  EXPECT_EQ(player->Play(0), kPlayerNotNow);
  EXPECT_EQ(player->GetPosition(&ms), kPlayerNotNow);
  EXPECT_EQ(player->Open("disk:"), kPlayerBadArgument);
  EXPECT_EQ(player->Open("file:E:\\"), kPlayerBadArgument);
  EXPECT_EQ(player->Open("disk:Q:\\"), kPlayerFailed);
}

}  // namespace
