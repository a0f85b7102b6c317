// CMp3Player's client side over the raw-PCM stand-in decoder.
#include "engine/sources/mp3/mp3_player.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/sources/mp3/tests/raw_pcm_decoding.h"

namespace {

using namespace std::chrono_literals;

constexpr int kEndOfMedia = 0x20007;
constexpr int kPlaybackError = 0x40001;

std::string WriteFile(const std::string& name, const std::vector<char>& bytes) {
  const std::string path = ::testing::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Event codes seen until `code` arrives or the time is up.
std::vector<int> EventsUntil(IVMPlayer* player, int code, std::chrono::milliseconds limit) {
  std::vector<int> codes;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int category = 0, got = 0;
    std::intptr_t param = 0;
    if (player->GetEvent(&category, &got, &param, 20) != 0) continue;
    codes.push_back(got);
    if (got == code) break;
  }
  return codes;
}

// A stream with a valid header and no sound ends as soon as it starts. Play still started
// it: it succeeds and the end is reported, not a playback error.
TEST(CMp3Player, PlayOfAStreamThatEndsAtOnceSucceeds) {
  setenv("MORVANE_AUDIO", "null", 1);
  auto log = std::make_shared<vplayer::mpeg_testing::RawDecodingLog>();
  const std::string path = WriteFile("empty.mp3", vplayer::mpeg_testing::RawPcmFile(44100, 2, {}));
  for (int round = 0; round < 5; ++round) {
    IVMPlayer* player = CreatePlayerObject<vplayer::CMp3Player>(vplayer::Mp3DecodingFactory(
        [log] { return std::make_unique<vplayer::mpeg_testing::RawPcmDecoding>(log, 2); }));
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->Open(("file:" + path).c_str()), 0);
    EXPECT_EQ(player->Play(0), 0) << "round " << round;
    const auto codes = EventsUntil(player, kEndOfMedia, 2000ms);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kEndOfMedia), 1) << "round " << round;
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kPlaybackError), 0) << "round " << round;
    EXPECT_EQ(player->Release(), 0u);
  }
}

// Only regular files are opened: a FIFO would block Open and GetMediaInfo for ever, a folder
// or a device that is no drive reads nothing sensible.
TEST(CMp3Player, SpecialFilesAreRefusedAtOnce) {
  const std::string fifo = ::testing::TempDir() + "/fifo.mp3";
  std::remove(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = ::testing::TempDir() + "/folder.mp3";
  std::filesystem::create_directories(folder);
  const std::string device = ::testing::TempDir() + "/zero.mp3";
  std::filesystem::remove(device);
  std::filesystem::create_symlink("/dev/zero", device);
  auto log = std::make_shared<vplayer::mpeg_testing::RawDecodingLog>();
  for (const std::string& path : {fifo, folder, device}) {
    IVMPlayer* player = CreatePlayerObject<vplayer::CMp3Player>(vplayer::Mp3DecodingFactory(
        [log] { return std::make_unique<vplayer::mpeg_testing::RawPcmDecoding>(log, 2); }));
    ASSERT_NE(player, nullptr);
    MediaInfo info{};
    EXPECT_EQ(player->GetMediaInfo(("file:" + path).c_str(), &info), 1) << path;
    EXPECT_EQ(player->Open(("file:" + path).c_str()), 1) << path;
    EXPECT_EQ(player->Release(), 0u);
  }
  std::remove(fifo.c_str());
  std::remove(device.c_str());
}

// The position shows the target of a seek from the moment SetPosition returns, also while
// the thread is busy decoding the block it had begun before the seek.
TEST(CMp3Player, ThePositionShowsTheSeekTargetAtOnce) {
  setenv("MORVANE_AUDIO", "null", 1);
  auto log = std::make_shared<vplayer::mpeg_testing::RawDecodingLog>();
  const std::string path =
      WriteFile("long.mp3", vplayer::mpeg_testing::RawPcmFile(44100, 2, std::vector<int16_t>(44100 * 2 * 20, 100)));
  IVMPlayer* player = CreatePlayerObject<vplayer::CMp3Player>(vplayer::Mp3DecodingFactory(
      [log] { return std::make_unique<vplayer::mpeg_testing::RawPcmDecoding>(log, 2, 40ms); }));
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(player->Open(("file:" + path).c_str()), 0);
  ASSERT_EQ(player->Play(0), 0);
  std::this_thread::sleep_for(300ms);
  for (int target : {9000, 15000, 4000}) {
    ASSERT_EQ(player->SetPosition(0, target), 0);
    const auto end = std::chrono::steady_clock::now() + 150ms;
    while (std::chrono::steady_clock::now() < end) {
      int position = 0;
      ASSERT_EQ(player->GetPosition(&position), 0);
      ASSERT_GE(position, target) << "the position went back to before the seek";
      std::this_thread::sleep_for(2ms);
    }
  }
  EXPECT_EQ(player->Release(), 0u);
}

}  // namespace
