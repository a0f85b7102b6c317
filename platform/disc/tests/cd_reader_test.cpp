/*
 * Tests OpenCdReader on the cdaudio fixtures. Every form of cue sheet for one disc must give the
 * reference layout and the same audio bytes. An enhanced CD must end its audio before the data
 * track and read that track as 2048-byte sectors. Missing, short or broken images must fail to
 * open, and none may block.
 */
#include "platform/disc/cd_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <vector>

#include "platform/disc/tests/disc_test_env.h"

namespace platform::disc {
namespace {

std::filesystem::path CdAudio(const std::string& name) {
  // The cdaudio folder is found two levels up from the path DiscFixture gives for an empty name.
  return disc_test::DiscFixture("").parent_path().parent_path() / "cdaudio" / name;
}

std::vector<std::uint8_t> ReadAllAudio(CdReader& reader) {
  // Reads every sector from 0 up to the lead-out in one call: for the reference disc, 375 sectors
  // of kCdFrameBytes each.
  const std::int32_t sectors = reader.Layout().leadOutSector;
  std::vector<std::uint8_t> bytes(std::size_t(sectors) * kCdFrameBytes);
  EXPECT_TRUE(reader.ReadAudio(0, static_cast<std::uint32_t>(sectors), bytes.data()));
  return bytes;
}

// Every shape of sheet describes the same disc: the same layout and the same samples.
TEST(CdReader, EveryCueShapeReadsTheSameDisc) {
  auto reference = OpenCdReader(CdAudio("plain/disc.cue"));
  ASSERT_TRUE(reference);
  const DiscLayout& layout = reference->Layout();
  ASSERT_EQ(layout.tracks.size(), 3u);
  // At 75 sectors a second, tracks 0 and 1 each span 150 sectors (2 s) and track 2 spans 75 before
  // the lead-out at 375.
  EXPECT_EQ(layout.tracks[1].startSector, 150);
  EXPECT_EQ(layout.tracks[2].startSector, 300);
  EXPECT_EQ(layout.leadOutSector, 375);
  EXPECT_EQ(layout.tracks[1].control, kControlCopyPermitted);
  const std::vector<std::uint8_t> samples = ReadAllAudio(*reference);

  // The list includes the raw bin opened with no sheet at all, which must give the same three
  // tracks.
  for (const char* cue : {"motorola/disc.cue", "wave/disc.cue", "named/sheets/Ünïcode disc.cue",
                          "plain/disc.bin"}) {
    SCOPED_TRACE(cue);
    auto reader = OpenCdReader(CdAudio(cue));
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->Layout().tracks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(reader->Layout().tracks[i].startSector, layout.tracks[i].startSector);
      EXPECT_EQ(reader->Layout().tracks[i].control, layout.tracks[i].control);
    }
    EXPECT_EQ(reader->Layout().leadOutSector, layout.leadOutSector);
    // Compares every audio byte of the disc, not only the layout.
    EXPECT_TRUE(ReadAllAudio(*reader) == samples);
  }
}

TEST(CdReader, EnhancedCdAudioEndsBeforeItsDataTrack) {
  auto reader = OpenCdReader(CdAudio("enhanced.cue"));
  ASSERT_TRUE(reader);
  const DiscLayout& layout = reader->Layout();
  ASSERT_EQ(layout.tracks.size(), 3u);
  EXPECT_FALSE(layout.tracks[2].IsAudio());
  EXPECT_EQ(layout.EndOf(1), 300);                 // two 2 s tracks
  EXPECT_EQ(layout.tracks[2].startSector, 450);     // after a 2 s PREGAP
  std::vector<std::uint8_t> buffer(kCdFrameBytes * 2);
  EXPECT_TRUE(reader->ReadAudio(298, 2, buffer.data()));
  // Sectors 298 and 299 are the last audio; a read of 2 from 299 reaches sector 300, where audio
  // ends.
  EXPECT_FALSE(reader->ReadAudio(299, 2, buffer.data()));  // into the gap of the data track
  EXPECT_FALSE(reader->ReadAudio(450, 1, buffer.data()));
  // The data track reads as 2048-byte sectors: the ISO volume descriptor at its sector 16.
  EXPECT_TRUE(reader->ReadData(450 + 16, buffer.data()));
  // Bytes 1 to 5 of an ISO 9660 volume descriptor hold the standard identifier.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()) + 1, 5), "CD001");
  EXPECT_FALSE(reader->ReadData(10, buffer.data()));  // audio has no user data
}

TEST(CdReader, MissingOrBrokenImagesDoNotOpen) {
  disc_test::ScopedDriveSettings settings;
  const auto folder = settings.folder();
  auto write = [&](const char* name, const std::string& text) {
    std::FILE* f = std::fopen((folder / name).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  };
  // These sheets name a missing file, a track past the end of a 10-sector file (00:01:00 is sector
  // 75), and a WAVE file cut short after its header. "absent.cue" is never written.
  write("gone.cue", "FILE \"nowhere.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
  write("short.bin", std::string(2352 * 10, '\0'));
  write("short.cue", "FILE \"short.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                     "TRACK 02 AUDIO\nINDEX 01 00:01:00\n");  // track 2 after the file's end
  write("bad.wav", "RIFF\x10\0\0\0WAVEjunk");
  write("wave.cue", "FILE \"bad.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
  // A FIFO named as the image's file: opening it would wait for a writer.
  ASSERT_EQ(::mkfifo((folder / "fifo.bin").c_str(), 0600), 0);
  write("fifo.cue", "FILE \"fifo.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
  for (const char* cue : {"gone.cue", "short.cue", "wave.cue", "absent.cue", "fifo.cue"}) {
    // Each open runs on its own thread with a 10 s limit, so an open that blocks fails the test
    // instead of hanging it.
    auto opened = std::async(std::launch::async, [&] { return OpenCdReader(folder / cue) == nullptr; });
    const bool finished = opened.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Opening the FIFO's write end lets a reader blocked in open go on; closing it at once leaves
    // that reader with no data, so it must still fail.
    if (!finished) ::close(::open((folder / "fifo.bin").c_str(), O_WRONLY | O_NONBLOCK));  // release it
    EXPECT_TRUE(finished) << cue << " blocked";
    // The get waits for the open to finish, which the FIFO release above makes possible.
    EXPECT_TRUE(opened.get()) << cue;
  }
}

}  // namespace
}  // namespace platform::disc
