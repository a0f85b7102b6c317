/*
 * Drives the waveOut calls end to end on the null back end, and at the end on ALSA's null device.
 * PCM capture records the frames the output heard. Each fixture test starts capture and full
 * process volume in SetUp and stops and restores them in TearDown. Buffers hold counting 16-bit
 * samples, so order and gaps show in the capture. The tests cover completion order and timing,
 * reset, pause, underrun, per-channel volume, the three kinds of notification, refused misuse, an
 * unknown back end and the WAV file back end.
 */
#include "platform/audio/wave_out.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/audio/pcm_capture.h"
#include "platform/audio/wav_file_writer.h"
#include "platform/base/clock.h"
#include "platform/base/messages.h"
#include "tests/support/scheduling_probe.h"

namespace {

using namespace std::chrono_literals;
using platform::audio::CapturedStream;

// Makes block align and byte rate agree with rate, channels and bits, as waveOutOpen demands. For
// example, 2 channels of 16 bits give 4 bytes per frame and 44100 * 4 bytes per second.
WAVEFORMATEX Format(unsigned rate, unsigned channels, unsigned bits) {
  WAVEFORMATEX f;
  f.nChannels = static_cast<WORD>(channels);
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = static_cast<WORD>(bits);
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// A buffer of 16-bit mono samples counting up from `first`, so order and gaps show.
struct Buffer {
  std::vector<std::int16_t> samples;
  WAVEHDR header;
  Buffer(std::size_t count, int first) : samples(count) {
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(first + static_cast<int>(i));
    header.lpData = reinterpret_cast<char*>(samples.data());
    // The length is in bytes, two per 16-bit sample.
    header.dwBufferLength = static_cast<DWORD>(count * 2);
  }
  // Reads the flags through WaveHeaderFlags' acquire load, not the plain field, since the test
  // polls while the output changes them.
  bool Done() const { return WaveHeaderFlags(&header) & WHDR_DONE; }
};

// Polls every millisecond and returns false once the limit has passed without the condition
// holding. A condition already true returns true at once.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::vector<std::int16_t> Samples16(const CapturedStream& s) {
  // Reads the captured bytes as 16-bit samples; an odd trailing byte is dropped.
  std::vector<std::int16_t> out(s.pcm.size() / 2);
  std::memcpy(out.data(), s.pcm.data(), out.size() * 2);
  return out;
}

class WaveOutTest : public ::testing::Test {
 protected:
  // The process volume is shared by all outputs, so each test starts at full volume whatever an
  // earlier test set.
  void SetUp() override {
    setenv("MORVANE_AUDIO", "null", 1);
    platform::audio::StartPcmCapture();
    waveOutSetVolume(nullptr, 0xFFFFFFFF);
  }
  // Tests that already stopped capture call StopPcmCapture a second time here.
  void TearDown() override {
    platform::audio::StopPcmCapture();
    waveOutSetVolume(nullptr, 0xFFFFFFFF);
  }
  HWAVEOUT Open(unsigned rate = 8000, unsigned channels = 1, unsigned bits = 16) {
    const WAVEFORMATEX f = Format(rate, channels, bits);
    HWAVEOUT h = nullptr;
    // EXPECT rather than ASSERT because the helper returns a value; on failure the handle stays
    // null.
    EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    return h;
  }
  // waveOutWrite refuses headers that were not prepared first.
  void Queue(HWAVEOUT h, Buffer& b) {
    ASSERT_EQ(waveOutPrepareHeader(h, &b.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(h, &b.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
};

TEST_F(WaveOutTest, BuffersAreDoneWhenHeardInOrderAndWithoutGaps) {
  test_support::SchedulingProbe probe;
  HWAVEOUT h = Open();
  Buffer a(800, 0), b(800, 800), c(800, 1600);  // 100 ms each at 8 kHz
  // Queued while paused, so that a slow test thread cannot leave a gap between the buffers.
  ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
  Queue(h, a);
  Queue(h, b);
  Queue(h, c);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
  // Right after the restart the buffer is handed over but not yet heard, so it must not be done.
  EXPECT_FALSE(a.Done()) << "handed over is not heard";
  std::vector<std::chrono::milliseconds> doneAt(3);
  Buffer* buffers[] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(WaitUntil([&] { return buffers[i]->Done(); }, 3000ms));
    doneAt[i] = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // While a buffer has just become done, the later ones must not be: completion follows playing
    // order.
    for (int later = i + 1; later < 3; ++later) EXPECT_FALSE(buffers[later]->Done()) << later;
  }
  // Each buffer lasts 100 ms, so the first is done at about 100 ms and the third at about 300 ms,
  // each with 5 ms of slack.
  EXPECT_GE(doneAt[0].count(), 95);
  EXPECT_GE(doneAt[2].count(), 295);
  EXPECT_LT(doneAt[2].count(), 1000);
  MMTIME t;
  t.wType = TIME_BYTES;
  ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
  // 2400 frames of two bytes each give 4800 bytes.
  EXPECT_EQ(t.u.cb, 4800u);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);

  auto streams = platform::audio::StopPcmCapture();
  ASSERT_EQ(streams.size(), 1u);
  const auto heard = Samples16(streams[0]);
  ASSERT_EQ(heard.size(), 2400u);
  // The counting samples 0..2399 must come out in order, none lost or repeated.
  for (int i = 0; i < 2400; ++i) ASSERT_EQ(heard[i], i);
  // Heard times run on without gaps: frame 1600 comes 200 ms after frame 0 (or as much later as
  // a thread of this process waited for the processor: the output's refill waits as long).
  const auto t0 = streams[0].HeardAtMs(0), t1600 = streams[0].HeardAtMs(1600);
  // 200 ms nominal, with 15 ms of slack below and above, plus the worst scheduling delay the probe
  // saw.
  EXPECT_GE(static_cast<double>(t1600 - t0), 185.0);
  EXPECT_LE(static_cast<double>(t1600 - t0), 215.0 + static_cast<double>(probe.WorstLatenessMs()));
}

TEST_F(WaveOutTest, ResetReturnsEverythingAtOnceAndRestartsThePosition) {
  HWAVEOUT h = Open();
  Buffer a(8000, 0), b(8000, 8000);  // 1 s each
  Queue(h, a);
  Queue(h, b);
  // Lets about 150 ms of the first buffer play before the reset.
  std::this_thread::sleep_for(150ms);
  const auto before = std::chrono::steady_clock::now();
  ASSERT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
  // The reset must not wait for the two seconds still queued.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 100ms);
  EXPECT_TRUE(a.Done());
  EXPECT_TRUE(b.Done());
  EXPECT_FALSE(WaveHeaderFlags(&a.header) & WHDR_INQUEUE);
  // Starts at 99 so the call must overwrite it with the reset position.
  std::uint64_t frames = 99;
  ASSERT_EQ(waveOutGetPositionFrames(h, &frames), MMSYSERR_NOERROR);
  EXPECT_EQ(frames, 0u);
  EXPECT_EQ(waveOutUnprepareHeader(h, &a.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);

  // Only what was heard stays in the capture (about 150 ms), not the 2 s handed over.
  const auto streams = platform::audio::SnapshotPcmCapture();
  ASSERT_EQ(streams.size(), 1u);
  const auto heard = Samples16(streams[0]);
  // 800 to 4000 frames is 100 to 500 ms at 8 kHz, around the 150 ms slept.
  EXPECT_GT(heard.size(), 800u);
  EXPECT_LT(heard.size(), 4000u);

  // The output plays on after a reset.
  Buffer c(400, 100);
  // 400 frames, 50 ms: the same handle must still complete buffers after the reset.
  Queue(h, c);
  ASSERT_TRUE(WaitUntil([&] { return c.Done(); }, 2000ms));
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}

TEST_F(WaveOutTest, PauseHoldsThePositionAndRestartGoesOn) {
  HWAVEOUT h = Open();
  Buffer a(4000, 0);  // 500 ms
  Queue(h, a);
  // About 100 ms of the 500 ms buffer plays before the pause, so more than 400 frames (50 ms) are
  // expected.
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
  std::uint64_t p1 = 0, p2 = 0;
  waveOutGetPositionFrames(h, &p1);
  // Paused longer than the whole buffer, so a pause that did not hold would finish it and move the
  // position.
  std::this_thread::sleep_for(600ms);
  waveOutGetPositionFrames(h, &p2);
  EXPECT_EQ(p1, p2);
  EXPECT_FALSE(a.Done());
  EXPECT_GT(p1, 400u);
  ASSERT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
  ASSERT_TRUE(WaitUntil([&] { return a.Done(); }, 2000ms));
  waveOutGetPositionFrames(h, &p2);
  // After the restart the position reaches the full 4000 frames.
  EXPECT_EQ(p2, 4000u);
  waveOutClose(h);
}

TEST_F(WaveOutTest, AnUnderrunRecoversOnTheNextWrite) {
  HWAVEOUT h = Open();
  Buffer a(400, 0), b(400, 400);
  Queue(h, a);
  ASSERT_TRUE(WaitUntil([&] { return a.Done(); }, 2000ms));
  // Nothing is queued for 200 ms, so the output runs dry.
  std::this_thread::sleep_for(200ms);  // starved
  Queue(h, b);
  EXPECT_FALSE(b.Done());
  ASSERT_TRUE(WaitUntil([&] { return b.Done(); }, 2000ms));
  std::uint64_t frames = 0;
  waveOutGetPositionFrames(h, &frames);
  // The starved time adds no frames: only the 800 frames of the two buffers count.
  EXPECT_EQ(frames, 800u);
  waveOutClose(h);
  const auto heard = Samples16(platform::audio::StopPcmCapture().at(0));
  ASSERT_EQ(heard.size(), 800u);
  // The last heard sample is 799, so b follows a in the capture with nothing in between.
  EXPECT_EQ(heard[799], 799);
}

TEST_F(WaveOutTest, ProcessVolumeScalesEachChannel) {
  // Low word 0xFFFF keeps the left full; high word 0x4000 scales the right.
  ASSERT_EQ(waveOutSetVolume(nullptr, 0x4000FFFF), MMSYSERR_NOERROR);  // left full, right quarter
  DWORD v = 0;
  ASSERT_EQ(waveOutGetVolume(nullptr, &v), MMSYSERR_NOERROR);
  EXPECT_EQ(v, 0x4000FFFFu);
  HWAVEOUT h = Open(8000, 2, 16);
  Buffer b(200, 0);
  // Interleaved stereo: even indexes are left and odd ones right, so 200 samples make 100 frames.
  for (std::size_t i = 0; i < b.samples.size(); i += 2) {
    b.samples[i] = 20000;
    b.samples[i + 1] = -20000;
  }
  Queue(h, b);
  ASSERT_TRUE(WaitUntil([&] { return b.Done(); }, 2000ms));
  waveOutClose(h);
  const auto heard = Samples16(platform::audio::StopPcmCapture().at(0));
  ASSERT_EQ(heard.size(), 200u);
  EXPECT_EQ(heard[0], 20000);
  // -20000 * 0x4000 / 0xFFFF is -5000.07, truncated toward zero to -5000, as the library scales.
  EXPECT_EQ(heard[1], -20000 * 0x4000 / 0xFFFF);
}

TEST_F(WaveOutTest, CallbacksReportOpenEachDoneBufferAndClose) {
  struct Log {
    std::mutex m;
    std::vector<std::pair<UINT, DWORD_PTR>> messages;
  } log;
  // The unary plus turns the captureless lambda into a plain function pointer for the callback.
  // The instance value carries the Log pointer back in.
  auto proc = [](HWAVEOUT, UINT msg, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR) {
    auto* l = reinterpret_cast<Log*>(instance);
    // Messages are recorded under the mutex, which the test also takes before reading them.
    std::lock_guard lock(l->m);
    l->messages.emplace_back(msg, p1);
  };
  const WAVEFORMATEX f = Format(8000, 1, 16);
  HWAVEOUT h = nullptr;
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(+proc), reinterpret_cast<DWORD_PTR>(&log),
                        CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  Buffer a(80, 0), b(80, 80);
  Queue(h, a);
  Queue(h, b);
  ASSERT_TRUE(WaitUntil([&] { return b.Done(); }, 2000ms));
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  std::lock_guard lock(log.m);
  // Exactly four messages, in order: open, a done, b done, close.
  ASSERT_EQ(log.messages.size(), 4u);
  EXPECT_EQ(log.messages[0].first, WOM_OPEN);
  EXPECT_EQ(log.messages[1], std::make_pair(WOM_DONE, reinterpret_cast<DWORD_PTR>(&a.header)));
  EXPECT_EQ(log.messages[2], std::make_pair(WOM_DONE, reinterpret_cast<DWORD_PTR>(&b.header)));
  EXPECT_EQ(log.messages[3].first, WOM_CLOSE);
}

TEST_F(WaveOutTest, EventAndWindowNotificationsArrive) {
  const WAVEFORMATEX f = Format(8000, 1, 16);
  CEvent event(false, false);
  HWAVEOUT h = nullptr;
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(&event), 0, CALLBACK_EVENT), MMSYSERR_NOERROR);
  // waveOutOpen sends WOM_OPEN before it returns, so a zero wait already finds the event set.
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0) << "WOM_OPEN";
  Buffer a(80, 0);
  Queue(h, a);
  EXPECT_EQ(event.Wait(2000), WAIT_OBJECT_0);
  EXPECT_TRUE(a.Done());
  waveOutClose(h);

  auto target = std::make_shared<platform::MessageQueueTarget>();
  // Messages sent to this window handle are queued on target, where Take reads them.
  HWND window = platform::RegisterWindowTarget(target);
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
  Buffer b(80, 0);
  Queue(h, b);
  platform::Message m;
  ASSERT_TRUE(target->Take(&m, 2000));
  EXPECT_EQ(m.message, MM_WOM_OPEN);
  ASSERT_TRUE(target->Take(&m, 2000));
  EXPECT_EQ(m.message, MM_WOM_DONE);
  // For MM_WOM_DONE, wParam carries the output handle and lParam the finished header.
  EXPECT_EQ(m.wParam, reinterpret_cast<WPARAM>(h));
  EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(&b.header));
  waveOutClose(h);
  ASSERT_TRUE(target->Take(&m, 2000));
  EXPECT_EQ(m.message, MM_WOM_CLOSE);
  platform::UnregisterWindowTarget(window);
}

TEST_F(WaveOutTest, MisuseIsRefused) {
  WAVEFORMATEX bad = Format(44100, 2, 16);
  // 3 disagrees with 2 * 16 / 8 = 4, so the format is refused.
  bad.nBlockAlign = 3;
  HWAVEOUT h = nullptr;
  EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &bad, 0, 0, 0), WAVERR_BADFORMAT);
  WAVEFORMATEX nineChannels = Format(44100, 9, 16);
  EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &nineChannels, 0, 0, 0), WAVERR_BADFORMAT);
  WAVEFORMATEX twelveBits = Format(44100, 2, 12);
  EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &twelveBits, 0, 0, 0), WAVERR_BADFORMAT);
  WAVEFORMATEX float16 = Format(44100, 2, 16);
  float16.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
  // A float format with 16-bit samples is refused, while 32-bit float is accepted below.
  EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &float16, 0, 0, 0), WAVERR_BADFORMAT);
  for (unsigned bits : {8u, 16u, 24u, 32u}) {
    const WAVEFORMATEX f = Format(48000, 6, bits);
    // WAVE_FORMAT_QUERY only checks the format and returns before the handle pointer is looked at,
    // so null is allowed.
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &f, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR) << bits;
  }
  WAVEFORMATEX float32 = Format(48000, 2, 32);
  float32.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
  EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &float32, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
  const WAVEFORMATEX good = Format(44100, 2, 16);
  EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &good, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
  // Only WAVE_MAPPER and device 0 are accepted.
  EXPECT_EQ(waveOutOpen(&h, 7, &good, 0, 0, 0), MMSYSERR_BADDEVICEID);

  h = Open();
  Buffer a(8000, 0);
  EXPECT_EQ(waveOutWrite(h, &a.header, sizeof(WAVEHDR)), WAVERR_UNPREPARED);
  Queue(h, a);
  // While the header is queued, it can be neither unprepared nor written again.
  EXPECT_EQ(waveOutUnprepareHeader(h, &a.header, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutWrite(h, &a.header, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  // Closing the output marks a still-queued buffer done.
  EXPECT_TRUE(a.Done());
  // The closed handle is gone from the device table, so further calls on it are refused.
  EXPECT_EQ(waveOutClose(h), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutReset(h), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveOutTest, AnUnknownBackEndFailsToOpen) {
  // Overrides the fixture's null back end with a name no sink opens, which waveOutOpen reports as
  // no driver.
  setenv("MORVANE_AUDIO", "carrier-pigeon", 1);
  const WAVEFORMATEX f = Format(8000, 1, 16);
  HWAVEOUT h = nullptr;
  EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, 0), MMSYSERR_NODRIVER);
}

TEST(WavFileWriter, LaterOutputsOfAProcessGetNumberedFiles) {
  // The first output keeps the path. Later ones insert "-n" before the extension, and a name
  // without an extension just gets "-n" appended.
  EXPECT_EQ(platform::audio::NumberedWavPath("/tmp/out.wav", 1), "/tmp/out.wav");
  EXPECT_EQ(platform::audio::NumberedWavPath("/tmp/out.wav", 3), "/tmp/out-3.wav");
  EXPECT_EQ(platform::audio::NumberedWavPath("heard", 2), "heard-2");
}

TEST_F(WaveOutTest, WavBackEndWritesWhatWasHeard) {
  const std::string dir = ::testing::TempDir();
  const std::string path = dir + "/heard.wav";
  // The "wav:" prefix followed by a path selects the WAV file back end.
  setenv("MORVANE_AUDIO", ("wav:" + path).c_str(), 1);
  HWAVEOUT h = Open(8000, 1, 16);
  Buffer a(800, 0), b(8000, 800);
  Queue(h, a);
  ASSERT_TRUE(WaitUntil([&] { return a.Done(); }, 2000ms));
  Queue(h, b);
  std::this_thread::sleep_for(100ms);
  waveOutReset(h);  // most of b is never heard and must not be in the file
  std::uint64_t heardFrames = 0;
  waveOutClose(h);
  const auto captured = platform::audio::StopPcmCapture();
  ASSERT_EQ(captured.size(), 1u);
  // Mono 16-bit: two bytes per heard frame.
  heardFrames = captured[0].pcm.size() / 2;

  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  // Reads a little-endian 32-bit field: offset 24 is the rate, 40 the data size and 4 the RIFF
  // size, which is 36 plus the data size.
  auto le32 = [&](std::size_t o) { return bytes[o] | bytes[o + 1] << 8 | bytes[o + 2] << 16 | bytes[o + 3] << 24; };
  EXPECT_EQ(le32(24), 8000);
  const std::uint32_t dataBytes = le32(40);
  EXPECT_EQ(dataBytes, bytes.size() - 44);
  EXPECT_EQ(le32(4), 36 + dataBytes);
  EXPECT_EQ(dataBytes / 2, heardFrames);
  EXPECT_GT(heardFrames, 800u);
  EXPECT_LT(heardFrames, 4000u);
  // The file's data must equal the captured PCM byte for byte, so the unheard part of b is absent.
  EXPECT_EQ(std::memcmp(bytes.data() + 44, captured[0].pcm.data(), dataBytes), 0);
}

}  // namespace

namespace {
// The ALSA code path, on ALSA's own "null" device (no sound card needed).
TEST(WaveOutAlsa, PlaysThroughAnAlsaDevice) {
  // These tests do not use the fixture, so each selects its back end itself.
  setenv("MORVANE_AUDIO", "alsa:null", 1);
  const WAVEFORMATEX f = Format(44100, 2, 16);
  HWAVEOUT h = nullptr;
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  Buffer a(4410 * 2, 0), b(441 * 2, 0);  // 100 ms, then a 10 ms tail below the start threshold
  for (Buffer* buf : {&a, &b}) {
    ASSERT_EQ(waveOutPrepareHeader(h, &buf->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(h, &buf->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  EXPECT_TRUE(WaitUntil([&] { return b.Done(); }, 3000ms));
  // The first buffer was queued before the tail, so it must be done as well.
  EXPECT_TRUE(a.Done());
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}

TEST(WaveOutAlsa, OpensWideAndManyChannelFormats) {
  setenv("MORVANE_AUDIO", "alsa:null", 1);
  for (unsigned bits : {8u, 24u, 32u}) {
    for (unsigned channels : {1u, 6u}) {
      const WAVEFORMATEX f = Format(48000, channels, bits);
      HWAVEOUT h = nullptr;
      ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR) << bits << "/" << channels;
      // 480 frames of silence, 10 ms at 48 kHz, for each depth and channel count.
      std::vector<char> data(480 * f.nBlockAlign, 0);
      WAVEHDR hdr;
      hdr.lpData = data.data();
      hdr.dwBufferLength = static_cast<DWORD>(data.size());
      ASSERT_EQ(waveOutPrepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
      ASSERT_EQ(waveOutWrite(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
      EXPECT_TRUE(WaitUntil([&] { return (WaveHeaderFlags(&hdr) & WHDR_DONE) != 0; }, 3000ms));
      EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    }
  }
}
}  // namespace
