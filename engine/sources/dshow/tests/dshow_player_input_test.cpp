// The file player against inputs that once hung, crashed or misled it. The Qt application
// comes from the environment of dshow_player_test.cpp (one per test program).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/sources/dshow/dshow_player.h"
#include "platform/audio/pcm_capture.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Robust(const std::string& name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::string(root ? root : "fixtures") + "/robust/" + name;
}

struct InputPlayer {
  ComPtr<IVMPlayer> player = ComPtr<IVMPlayer>::Attach(CreateDShowPlayer());
  IVMPlayer* operator->() { return player.Get(); }

  // Waits for EndOfMedia or PlaybackError, pumping Qt meanwhile; the code seen, or 0.
  int WaitForEnd(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
      int category = 0, code = 0;
      std::intptr_t param = 0;
      while (player->GetEvent(&category, &code, &param, 0) == 0)
        if (code == kEventEndOfMedia || code == kEventPlaybackError) return code;
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }
};

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }
// CPU time of every thread of the process so far (user and system).
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Pictures of small and odd widths are converted (for the capture graph cued at Open, and
// for grabbing) without writing past their buffers: a process that survives this has heap
// blocks intact, and the grabbed picture has the file's size.
TEST(DShowPlayerInput, SmallAndOddWidthVideosPlayAndGrab) {
  const struct { const char* file; int width, height; } cases[] = {
      {"video-2x2.mkv", 2, 2}, {"video-3x5.mkv", 3, 5}, {"video-17x9.mkv", 17, 9},
      {"video-66x31.mkv", 66, 31}, {"video-190x7.mkv", 190, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    InputPlayer p;
    ASSERT_EQ(p->Open(("file:" + Robust(c.file)).c_str()), 0);
    int w = 0, h = 0;
    ASSERT_EQ(p->GetVideoSize(&w, &h), 0);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    IVMFrame* raw = nullptr;
    ASSERT_EQ(p->GrabFrame(0, 500, &raw), 0);
    ComPtr<IVMFrame> frame = ComPtr<IVMFrame>::Attach(raw);
    int bytes = 0;
    ASSERT_EQ(frame->GetImageSize(0, &bytes), 0);
    EXPECT_EQ(bytes, ((c.width * 3 + 3) & ~3) * c.height);
    ASSERT_EQ(p->Play(0), 0);
    EXPECT_EQ(p.WaitForEnd(5000), kEventEndOfMedia);
  }
}

// One video and one audio packet claim a time five minutes past the end of a 4-second file.
TEST(DShowPlayerInput, AFarFutureTimeStampDoesNotHoldBackTheEnd) {
  InputPlayer p;
  ASSERT_EQ(p->Open(("file:" + Robust("far-timestamp.flv")).c_str()), 0);
  int ms = 0;
  ASSERT_EQ(p->GetDuration(&ms), 0);
  EXPECT_NEAR(ms, 4000, 200);
  const auto start = Clock::now();
  ASSERT_EQ(p->Play(0), 0);
  EXPECT_EQ(p.WaitForEnd(15000), kEventEndOfMedia);
  EXPECT_LT(SecondsSince(start), ms / 1000.0 + 1.0);
}

// 4 s files whose duration FFmpeg estimates wrongly: a raw MPEG-1 video stream (from the
// largest bit rate its header declares: 13 ms) and a transport stream whose first video time
// stamp is 91 s late (from first to last stamp: 91 s). Both have their real duration and end
// when their packets end.
TEST(DShowPlayerInput, EstimatedDurationsAreMeasured) {
  for (const char* file : {"video.m1v", "first-stamp-late.ts"}) {
    SCOPED_TRACE(file);
    InputPlayer p;
    ASSERT_EQ(p->Open(("file:" + Robust(file)).c_str()), 0);
    int ms = 0;
    ASSERT_EQ(p->GetDuration(&ms), 0);
    EXPECT_NEAR(ms, 4000, 150);
    const auto start = Clock::now();
    ASSERT_EQ(p->Play(0), 0);
    EXPECT_EQ(p.WaitForEnd(15000), kEventEndOfMedia);
    EXPECT_LT(SecondsSince(start), 6.0);
  }
}

long MaxResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// MIDI songs are described from their events and synthesised as they play: opening a long
// song or one with an absurd delta time is quick and takes little memory.
TEST(DShowPlayerInput, MidiOpensWithoutSynthesisingTheSong) {
  const struct { const char* file; int durationMs; } cases[] = {
      {"song-4min.mid", 241000},         // 240 s of notes and a second to die away
      {"huge-delta.mid", 30 * 60 * 1000},  // capped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string address = "file:" + Robust(c.file);
    const long residentBefore = MaxResidentKiB();
    InputPlayer p;
    MediaInfo info{};
    // The work done, not the time taken: on a busy machine a quick open can take long.
    double start = ProcessCpuSeconds();
    ASSERT_EQ(p->GetMediaInfo(address.c_str(), &info), 1) << "no content names in MIDI";
    EXPECT_NEAR(info.durationMs, c.durationMs, 50);
    EXPECT_LT(ProcessCpuSeconds() - start, 1.5);
    start = ProcessCpuSeconds();
    ASSERT_EQ(p->Open(address.c_str()), 0);
    EXPECT_LT(ProcessCpuSeconds() - start, 1.5);
    int ms = 0;
    ASSERT_EQ(p->GetDuration(&ms), 0);
    EXPECT_NEAR(ms, c.durationMs, 50);
    EXPECT_LT(MaxResidentKiB() - residentBefore, 100 * 1024) << "KiB more at the peak";
  }
}

// Synthesis follows a seek: the last seconds of the long song sound, to its end.
TEST(DShowPlayerInput, MidiPlaysToTheEndAfterASeek) {
  platform::audio::StartPcmCapture();
  {
    InputPlayer p;
    ASSERT_EQ(p->Open(("file:" + Robust("song-4min.mid")).c_str()), 0);
    ASSERT_EQ(p->SetPosition(0, 238000), 0);
    ASSERT_EQ(p->Play(0), 0);
    EXPECT_EQ(p.WaitForEnd(10000), kEventEndOfMedia);
  }
  const auto streams = platform::audio::StopPcmCapture();
  ASSERT_FALSE(streams.empty());
  const auto& s = streams.back();
  ASSERT_EQ(s.format.channels, 2u);
  const std::size_t frames = s.pcm.size() / 4;
  EXPECT_NEAR(static_cast<double>(frames) / 44100, 3.0, 0.2);  // 238 s to 241 s
  // The notes of the last two seconds are heard.
  double sum = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(frames, 88200); ++i) {
    std::int16_t v;
    std::memcpy(&v, s.pcm.data() + i * 4, 2);
    sum += std::abs(static_cast<int>(v));
  }
  EXPECT_GT(sum / 88200, 100.0) << "mean level of the first two seconds";
}

// Only regular files (and drives and files on discs) are opened; a FIFO blocked for ever.
TEST(DShowPlayerInput, SpecialFilesAreRefusedAtOnce) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(::testing::TempDir()) / "special-files";
  fs::create_directories(folder);
  const fs::path fifo = folder / "fifo.mpg";
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path link = folder / "link-to-fifo.avi";
  fs::remove(link);
  fs::create_symlink(fifo, link);
  for (const std::string& path : {fifo.string(), link.string(), folder.string(), std::string("/dev/zero"),
                                 std::string("Q:\\MPEGAV\\AVSEQ01.DAT")}) {
    SCOPED_TRACE(path);
    InputPlayer p;
    MediaInfo info{};
    EXPECT_EQ(p->GetMediaInfo(("file:" + path).c_str(), &info), 1);
    EXPECT_EQ(p->Open(("file:" + path).c_str()), 1);
  }
  fs::remove_all(folder);
}

// Ogg keeps its comments on the stream, not in the container.
TEST(DShowPlayerInput, OggStreamCommentsNameAuthorAndTitle) {
  const struct { const char* file; const char* author; const char* title; } cases[] = {
      {"comments.ogg", "Vorbis Artist", "Vorbis Title"},  // no author: the artist
      {"comments.opus", "Opus Author", "Opus Title"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    InputPlayer p;
    MediaInfo info{};
    ASSERT_EQ(p->GetMediaInfo(("file:" + Robust(c.file)).c_str(), &info), 0);
    EXPECT_STREQ(info.author, c.author);
    EXPECT_STREQ(info.title, c.title);
    EXPECT_NEAR(info.durationMs, 1000, 60);
  }
}

}  // namespace
