// The Video CD player on generated discs in a virtual drive, played in real time through
// the null sink; what was heard is told apart by its tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/interface/ivm_frame.h"
#include "engine/facade/source_selection.h"
#include "engine/sources/vcd/vcd_file_source.h"
#include "engine/sources/vcd/vcd_player.h"
#include "platform/audio/pcm_capture.h"
#include "platform/disc/cd_reader.h"
#include "platform/disc/disc_file_view.h"
#include "platform/disc/drive_table.h"
#include "platform/disc/tests/disc_test_env.h"

namespace {
using namespace std::chrono_literals;

// Fixture discs live in a vcd folder beside the folder that holds the common disc fixtures.
std::filesystem::path Vcd(const std::string& name) {
  return disc_test::DiscFixture("").parent_path().parent_path() / "vcd" / name;
}

struct PlayerDeleter {
  // Players are reference counted, so the pointer releases them rather than deleting them.
  void operator()(IVMPlayer* player) const { player->Release(); }
};
using PlayerPtr = std::unique_ptr<IVMPlayer, PlayerDeleter>;

// The tones heard, in order (each 0.1 s block classified; blends dropped).
std::vector<int> HeardTones() {
  std::vector<int> tones;
  for (const auto& stream : platform::audio::SnapshotPcmCapture()) {
    // Only 16-bit streams are read, and only the first channel of each frame.
    if (stream.format.bitsPerSample != 16) continue;
    const unsigned channels = stream.format.channels;
    const auto* samples = reinterpret_cast<const std::int16_t*>(stream.pcm.data());
    const std::size_t frames = stream.pcm.size() / (2 * channels);
    // A block is 0.1 s of frames, so 4410 frames at 44100 Hz. A partial block at the end is
    // skipped.
    const std::size_t block = stream.format.rate / 10;
    for (std::size_t at = 0; at + block <= frames; at += block) {
      int crossings = 0;
      for (std::size_t i = at + 1; i < at + block; ++i)
        crossings += (samples[channels * i] >= 0) != (samples[channels * (i - 1)] >= 0);
      int tone = 0;
      for (int known : {500, 1000, 2000})
        if (std::abs(crossings * 5 - known) < known / 20) tone = known;
      // Repeated blocks of one tone collapse into one entry. Silent blocks, which have no
      // crossings, match no tone and are skipped.
      if (tone != 0 && (tones.empty() || tones.back() != tone)) tones.push_back(tone);
    }
  }
  return tones;
}

// Seconds of sound written to the captured outputs so far.
double HeardSeconds() {
  double seconds = 0;
  for (const auto& stream : platform::audio::SnapshotPcmCapture()) {
    const unsigned bytesPerSecond = stream.format.rate * stream.format.channels * stream.format.bitsPerSample / 8;
    // A stream with a zero byte rate is skipped rather than divided by.
    if (bytesPerSecond != 0) seconds += static_cast<double>(stream.pcm.size()) / bytesPerSecond;
  }
  return seconds;
}

// The sectors of a track of the drive's image.
std::pair<std::int32_t, std::int32_t> TrackSectors(const std::filesystem::path& image, int number) {
  const auto layout = platform::disc::ReadDiscLayout(image);
  for (std::size_t i = 0; i < layout.tracks.size(); ++i)
    if (layout.tracks[i].number == number) return {layout.tracks[i].startSector, layout.EndOf(i)};
  return {0, 0};
}

class VcdPlayerTest : public ::testing::Test {
 protected:
  // Capture runs per test. Clearing the damaged sectors keeps one test's damage from reaching the
  // next.
  void SetUp() override { platform::audio::StartPcmCapture(); }
  void TearDown() override {
    platform::audio::StopPcmCapture();
    platform::disc::SetUnreadableDiscSectors({});
  }
  void Insert(const std::filesystem::path& disc) { ASSERT_TRUE(platform::disc::InsertVirtualDisc('E', disc)); }
  static PlayerPtr NewPlayer() { return PlayerPtr(CreateVcdPlayer()); }

  // Takes events as a client does for `time` (or until `stop` comes), keeping their codes.
  void Run(IVMPlayer* player, std::chrono::milliseconds time, int stop = 0) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
      int category = 0, code = 0;
      std::intptr_t param = 0;
      // GetEvent waits up to 20 ms. A nonzero answer means no event came, and the loop keeps going
      // until the deadline.
      if (player->GetEvent(&category, &code, &param, 20) != 0) continue;
      events_.push_back(code);
      if (code == stop) return;
    }
  }
  // Takes events until `seconds` of sound were heard (a slow start on a busy machine delays the
  // sound, not what is heard) or the media ended, then for half a second more.
  void RunUntilHeard(IVMPlayer* player, double seconds) {
    // A 60 s cap ends the wait if sound never comes.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (HeardSeconds() < seconds && Count(kEventEndOfMedia) == 0 && std::chrono::steady_clock::now() < limit)
      Run(player, std::chrono::milliseconds(50), kEventEndOfMedia);
    // After the end of media, half a second more gathers the events and sound that follow it.
    if (Count(kEventEndOfMedia) != 0) Run(player, std::chrono::milliseconds(500));
  }
  int Count(int code) const { return static_cast<int>(std::count(events_.begin(), events_.end(), code)); }
  static int Current(IVMPlayer* player) {
    int count = 0, current = -1;
    // Current answers -1 if the call fails to set the current chapter.
    EXPECT_EQ(player->GetChapterInfo(0, &count, &current), 0);
    return current;
  }

  disc_test::ScopedDriveSettings settings_;
  std::vector<int> events_;
};

TEST_F(VcdPlayerTest, TrackListAndStepsAtBothEnds) {
  Insert(Vcd("three.cue"));
  PlayerPtr player(SelectSourcePlayer("disk:E:\\"));
  ASSERT_TRUE(player);
  // Without the trailing backslash, the drive URL is a bad argument.
  EXPECT_EQ(player->Open("disk:E:"), kPlayerBadArgument);
  ASSERT_EQ(player->Open("DISK:E:\\"), 0) << "the prefix in any case";
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  int count = 0, current = -1;
  ASSERT_EQ(player->GetChapterInfo(0, &count, &current), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(current, 0);
  EXPECT_EQ(player->Previous(0), kPlayerNotNow);  // nothing before the first track
  // Tracks count from 1, so 0 and 4 are out of range on this three-track disc.
  for (int n : {0, 4}) EXPECT_EQ(player->PlayChapter(0, 0, n), kPlayerNotNow) << n;
  ASSERT_EQ(player->PlayChapter(0, 0, 1), 0);
  EXPECT_EQ(player->Previous(0), kPlayerNotNow);
  ASSERT_EQ(player->PlayChapter(0, 0, 3), 0);
  EXPECT_EQ(player->Next(0), kPlayerNotNow);
  EXPECT_EQ(Current(player.get()), 3);
  ASSERT_EQ(player->Previous(0), 0);
  EXPECT_EQ(Current(player.get()), 2);
  IVMFrame* frame = nullptr;
  ASSERT_EQ(player->GrabFrame(0, 500, &frame), 0);
  ASSERT_TRUE(frame);
  int bytes = 0;
  EXPECT_EQ(frame->GetImageSize(0, &bytes), 0);
  // The frame must hold at least 352 * 288 * 3 bytes.
  EXPECT_GE(bytes, 352 * 288 * 3);
  frame->Release();
  ASSERT_EQ(player->Close(0), 0);
  // After Close, the track list is gone and asking for it answers kPlayerNotNow.
  EXPECT_EQ(player->GetChapterInfo(0, &count, &current), kPlayerNotNow);
}

TEST_F(VcdPlayerTest, PlayModesAtTheEndOfATrack) {
  struct Case {
    int mode, track, after;
    bool endOfMedia;
    std::vector<int> tones;
  };
  // Tracks 1, 2 and 3 play 500, 1000 and 2000 Hz. Each case starts 1300 ms in and listens for 1.5
  // s, so it hears the end of its track and what the mode does next. For example, Wrap from track
  // 3 hears 2000 and then 500, ending on track 1.
  const Case cases[] = {
      {kDiscPlayNextThenStop, 2, 3, false, {1000, 2000}},
      {kDiscPlayNextThenStop, 3, 3, true, {2000}},
      {kDiscPlayRepeatTrack, 2, 2, false, {1000}},
      {kDiscPlayWrap, 3, 1, false, {2000, 500}},
      {kDiscPlayStop, 1, 1, true, {500}},
  };
  Insert(Vcd("three.cue"));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " track " << c.track);
    platform::audio::StopPcmCapture();
    // Restarting capture drops the sound of earlier cases.
    platform::audio::StartPcmCapture();
    events_.clear();
    PlayerPtr player = NewPlayer();
    ASSERT_EQ(player->Open("disk:E:\\"), 0);
    ASSERT_EQ(player->SetPlayMode(c.mode), 0);
    ASSERT_EQ(player->PlayChapter(0, 0, c.track), 0);
    ASSERT_EQ(player->SetPosition(0, 1300), 0);
    RunUntilHeard(player.get(), 1.5);
    EXPECT_EQ(Current(player.get()), c.after);
    EXPECT_EQ(Count(kEventEndOfMedia), c.endOfMedia ? 1 : 0);
    EXPECT_EQ(Count(kEventPlaybackError), 0);
    const auto tones = HeardTones();
    EXPECT_EQ(tones, c.tones);
  }
}

// A damaged stretch in the middle of a track reads as zeros: the track plays on to its end.
TEST_F(VcdPlayerTest, UnreadableSectorsDoNotStopPlayback) {
  Insert(Vcd("three.cue"));
  const auto [start, end] = TrackSectors(Vcd("three.cue"), 3);  // track 2's file
  // The track must be long enough for the damaged sectors 40 to 59 to fall inside it.
  ASSERT_GT(end - start, 100);
  std::vector<std::int32_t> damaged;
  for (std::int32_t s = start + 40; s < start + 60; ++s) damaged.push_back(s);
  platform::disc::SetUnreadableDiscSectors(damaged);
  PlayerPtr player = NewPlayer();
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  ASSERT_EQ(player->SetPlayMode(kDiscPlayStop), 0);
  ASSERT_EQ(player->PlayChapter(0, 0, 2), 0);
  Run(player.get(), 4000ms, kEventEndOfMedia);
  EXPECT_EQ(Count(kEventEndOfMedia), 1);
  EXPECT_EQ(Count(kEventPlaybackError), 0);
  // The zeros give silent blocks, which are skipped, and the two stretches of 1000 Hz on either
  // side merge into one tone.
  EXPECT_EQ(HeardTones(), std::vector<int>{1000});
}

// A track that ends at once (its data became unreadable) is not started again and again:
// it is reported once, and the client's drain loop ends.
TEST_F(VcdPlayerTest, ATrackWithoutProgressIsNotRepeated) {
  Insert(Vcd("three.cue"));
  const auto [start, end] = TrackSectors(Vcd("three.cue"), 3);
  PlayerPtr player = NewPlayer();
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  ASSERT_EQ(player->SetPlayMode(kDiscPlayRepeatTrack), 0);
  ASSERT_EQ(player->PlayChapter(0, 0, 2), 0);
  std::vector<std::int32_t> damaged;
  for (std::int32_t s = start; s < end; ++s) damaged.push_back(s);
  // The damage comes after the track starts. Seeking to 0 then makes the player reread data that
  // now fails.
  platform::disc::SetUnreadableDiscSectors(damaged);
  ASSERT_EQ(player->SetPosition(0, 0), 0);
  Run(player.get(), 1000ms);
  // In repeat mode the failure is reported once, with no end of media.
  EXPECT_EQ(Count(kEventPlaybackError), 1);
  EXPECT_EQ(Count(kEventEndOfMedia), 0);
  int category = 0, code = 0, drained = 0;
  std::intptr_t param = 0;
  while (player->GetEvent(&category, &code, &param, 0) == 0 && drained < 1000) ++drained;
  EXPECT_LT(drained, 1000);
  EXPECT_EQ(Current(player.get()), 2);
  platform::disc::SetUnreadableDiscSectors({});
  // With the damage cleared, Next moves on from the failed track.
  EXPECT_EQ(player->Next(0), 0);  // steps on
  EXPECT_EQ(Current(player.get()), 3);
}

// A track that cannot be opened is reported (1) and posts nothing more; Next steps past it.
TEST_F(VcdPlayerTest, ATrackThatCannotBeOpenedFailsAndIsSteppedPast) {
  Insert(Vcd("three.cue"));
  const auto [start, end] = TrackSectors(Vcd("three.cue"), 3);
  std::vector<std::int32_t> damaged;
  for (std::int32_t s = start; s < end; ++s) damaged.push_back(s);
  PlayerPtr player = NewPlayer();
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  ASSERT_EQ(player->PlayChapter(0, 0, 1), 0);
  platform::disc::SetUnreadableDiscSectors(damaged);
  Run(player.get(), 100ms);
  events_.clear();
  // Next fails to open track 2 but still makes it current, so the following Next can step past it.
  EXPECT_EQ(player->Next(0), kPlayerFailed);
  EXPECT_EQ(Current(player.get()), 2);
  Run(player.get(), 200ms);
  // The old track's Close events only.
  EXPECT_EQ(events_, (std::vector<int>{kEventStateChanged, kEventMediaChanged}));
  EXPECT_EQ(player->Next(0), 0);
  EXPECT_EQ(Current(player.get()), 3);
}

TEST_F(VcdPlayerTest, ATrackThatCannotBeOpenedIsReported) {
  Insert(disc_test::DiscFixture("vcd-folder"));  // AVSEQ01.DAT holds no MPEG
  PlayerPtr player = NewPlayer();
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  // Play fails, leaving track 1 current and the state at no media.
  EXPECT_EQ(player->Play(0), kPlayerFailed);
  EXPECT_EQ(Current(player.get()), 1);
  int state = 0;
  ASSERT_EQ(player->GetState(&state), 0);
  EXPECT_EQ(state, kStateNoMedia);
}

TEST_F(VcdPlayerTest, FoldersOfTracks) {
  Insert(Vcd("many"));
  PlayerPtr player = NewPlayer();
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  int count = 0;
  ASSERT_EQ(player->GetChapterInfo(0, &count, nullptr), 0);
  // The "many" disc lists 99 tracks.
  EXPECT_EQ(count, 99);

  Insert(Vcd("cdxa"));  // RIFF "CDXA" files of raw sectors
  ASSERT_EQ(player->Open("disk:E:\\"), 0);
  ASSERT_EQ(player->SetPlayMode(kDiscPlayStop), 0);
  ASSERT_EQ(player->PlayChapter(0, 0, 2), 0);
  ASSERT_EQ(player->SetPosition(0, 1300), 0);
  Run(player.get(), 1500ms, kEventEndOfMedia);
  EXPECT_EQ(Count(kEventEndOfMedia), 1);
  EXPECT_EQ(HeardTones(), std::vector<int>{1000});

  Insert(disc_test::DiscFixture("empty-folder"));
  // A disc whose folders hold no tracks cannot be opened.
  EXPECT_EQ(player->Open("disk:E:\\"), kPlayerFailed);
}

TEST_F(VcdPlayerTest, FileSourceReadsDamagedRangesAsZeros) {
  Insert(Vcd("three.cue"));
  CVcdFileSource* source = new CVcdFileSource();
  ComPtr<CVcdFileSource> held(source);
  // A null name is refused with E_POINTER. A missing file on the disc and a host path both fail.
  EXPECT_EQ(source->Load(nullptr, nullptr), E_POINTER);
  EXPECT_TRUE(FAILED(source->Load("E:\\MPEGAV\\MISSING.DAT", nullptr)));
  EXPECT_TRUE(FAILED(source->Load("/nonexistent/file.dat", nullptr)));
  ASSERT_EQ(source->Load("E:\\MPEGAV\\AVSEQ02.DAT", nullptr), S_OK);
  std::string name;
  ASSERT_EQ(source->GetCurFile(&name, nullptr), S_OK);
  EXPECT_EQ(name, "E:\\MPEGAV\\AVSEQ02.DAT");

  CVcdFileReader reader;
  ASSERT_TRUE(reader.Open("E:\\MPEGAV\\AVSEQ02.DAT"));
  const LONGLONG size = reader.Size();
  ASSERT_GT(size, 10 * 2324);
  // damaged is filled with 0xAA first, so all zeros afterwards shows the read wrote every byte.
  std::vector<BYTE> clean(4 * 2324), damaged(4 * 2324, 0xAA);
  DWORD read = 0;
  // Offsets are in 2324-byte payloads, so this reads four payloads from the second one.
  ASSERT_EQ(reader.SetPointer(2324), S_OK);
  ASSERT_EQ(reader.Read(clean.data(), static_cast<DWORD>(clean.size()), &read), S_OK);
  EXPECT_EQ(read, clean.size());
  const auto [start, end] = TrackSectors(Vcd("three.cue"), 3);
  platform::disc::SetUnreadableDiscSectors({start + 2});
  ASSERT_EQ(reader.SetPointer(2324), S_OK);
  // With one sector of the track marked unreadable, the read still succeeds at full length, and
  // every byte comes back as zero.
  ASSERT_EQ(reader.Read(damaged.data(), static_cast<DWORD>(damaged.size()), &read), S_OK);
  EXPECT_EQ(read, damaged.size());
  EXPECT_TRUE(std::all_of(damaged.begin(), damaged.end(), [](BYTE b) { return b == 0; }));
  // A position past the end or below zero answers S_FALSE.
  EXPECT_EQ(reader.SetPointer(size + 1), S_FALSE);
  EXPECT_EQ(reader.SetPointer(-1), S_FALSE);
  ASSERT_EQ(reader.SetPointer(size - 10), S_OK);
  ASSERT_EQ(reader.Read(damaged.data(), 100, &read), S_OK);
  // A read near the end stops at the end: 100 bytes asked at size - 10 give 10.
  EXPECT_EQ(read, 10u);
}

TEST_F(VcdPlayerTest, TracksAreFilesForTheFilePlayer) {
  Insert(Vcd("three.cue"));
  PlayerPtr player(SelectSourcePlayer("file:E:\\MPEGAV\\AVSEQ02.DAT"));
  ASSERT_TRUE(player);
  MediaInfo info{};
  ASSERT_EQ(player->GetMediaInfo("file:E:\\MPEGAV\\AVSEQ02.DAT", &info), 0);
  // The track lasts about 2 s, give or take 300 ms.
  EXPECT_NEAR(info.durationMs, 2000, 300);
}

}  // namespace
