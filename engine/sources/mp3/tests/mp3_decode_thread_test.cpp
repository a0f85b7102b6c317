/*
 * Runs RunMp3DecodeThread on a thread of its own with a fake decoding that plays raw PCM, the wave
 * output going to the null device and being captured, and drives it through Mp3ThreadBlock the way
 * the player's client does. Start builds a fresh context that the thread keeps alive, Post retries
 * until the one-slot mailbox is free, PlayAndWait waits for Playing or an error, and WaitForEnd
 * joins once running drops. Counting samples make any lost, repeated or swapped sample visible in
 * what was heard. On Linux the thread's voluntary context switches show how often it slept.
 */
#include "engine/sources/mp3/mp3_decode_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

#include "engine/sources/mp3/tests/raw_pcm_decoding.h"
#include "platform/audio/pcm_capture.h"

namespace {

using namespace std::chrono_literals;
using vplayer::Mp3ThreadBlock;
using vplayer::Mp3ThreadContext;
using vplayer::mpeg_testing::RawDecodingLog;
using vplayer::mpeg_testing::RawPcmDecoding;

// Stereo samples whose left values are even and right values odd, counting up per frame.
std::vector<int16_t> CountingStereo(std::size_t frames) {
  std::vector<int16_t> s(frames * 2);
  for (std::size_t f = 0; f < frames; ++f) {
    // Values wrap at 30000 to fit an int16 while keeping left even and right odd: frame 15001
    // gives 30002 % 30000 = 2 and 3.
    s[2 * f] = static_cast<int16_t>((f * 2) % 30000);
    s[2 * f + 1] = static_cast<int16_t>((f * 2) % 30000 + 1);
  }
  return s;
}

std::vector<int16_t> Heard(const platform::audio::CapturedStream& s) {
  // The capture is bytes, two per sample; an odd last byte is dropped.
  std::vector<int16_t> out(s.pcm.size() / 2);
  std::memcpy(out.data(), s.pcm.data(), out.size() * 2);
  return out;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The condition is tried at least once even with a zero limit, then every millisecond until it
  // holds or the limit passes.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class Mp3DecodeThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the capture starts; the thread's wave output looks the device up by this name,
    // and the error test changes it per case.
    setenv("MORVANE_AUDIO", "null", 1);
    platform::audio::StartPcmCapture();
    dir_ = ::testing::TempDir();
  }
  void TearDown() override {
    if (context_) {
      // Abandon wakes the thread, so the join does not wait out the rest of the file.
      context_->Abandon();
      if (thread_.joinable()) thread_.join();
    }
    platform::audio::StopPcmCapture();
  }

  std::string WriteFile(const std::string& name, const std::vector<char>& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  void Start(const std::string& path, int layer = 2) {
    context_ = std::make_shared<Mp3ThreadContext>();
    context_->path = path;
    context_->tap = std::make_shared<CPcmTap>();
    // Every decoding built in one test writes to the same log, so runs in a loop add up there.
    context_->makeDecoding = [log = log_, layer] { return std::make_unique<RawPcmDecoding>(log, layer); };
    // Set before the thread starts; WaitForEnd waits for the thread to clear it.
    context_->running = true;
    thread_ = std::thread([this, context = context_] {
      // Written on the new thread and read from the test's, hence atomic.
      tid_ = ::gettid();
      vplayer::RunMp3DecodeThread(context);
    });
  }

  // Times the decoder thread gave up the processor of its own accord (it slept).
  long ThreadSleeps() const {
    std::ifstream status("/proc/self/task/" + std::to_string(tid_.load()) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    // -1 when the file or line is missing, which ASSERT_GE then rejects.
    return -1;
  }

  void Post(int command, int argument = 0, const vplayer::Mp3EqualizerRecord* eq = nullptr) {
    // PostCommand fails while a command is still pending, so it is retried for up to five seconds.
    ASSERT_TRUE(WaitUntil([&] { return context_->block.PostCommand(command, argument, eq); }, 5000ms));
  }

  // Posts Play and waits for the thread's answer: the reply 1, or an error.
  int PlayAndWait() {
    Post(vplayer::kMp3Play);
    int error = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
          // Taking the error reply clears it; the loop ends on an error or once the status says
          // Playing.
          error = context_->block.TakeReply(Mp3ThreadBlock::kErrorReply);
          return error != 0 || context_->block.ReadStatus().state == vplayer::kMp3Playing;
        },
        5000ms));
    return error;
  }

  bool WaitForEnd(std::chrono::milliseconds limit) {
    // Joined only after an end; otherwise TearDown abandons the thread first and then joins.
    const bool ended = WaitUntil([&] { return !context_->running.load(); }, limit);
    if (ended) thread_.join();
    return ended;
  }

  std::string dir_;
  std::shared_ptr<RawDecodingLog> log_ = std::make_shared<RawDecodingLog>();
  std::shared_ptr<Mp3ThreadContext> context_;
  std::thread thread_;
  std::atomic<pid_t> tid_{0};
};

TEST_F(Mp3DecodeThreadTest, PlaysTheWholeFileIncludingItsLastPartialBlockThenEnds) {
  // 11358 frames at 44100 Hz: integer division gives 257 ms, the duration expected below.
  const auto pcm = CountingStereo(11025 + 333);  // 0.26 s: no whole number of blocks or buffers
  Start(WriteFile("a.mp3", vplayer::mpeg_testing::RawPcmFile(44100, 2, pcm)));
  ASSERT_EQ(PlayAndWait(), 0);
  const auto status = context_->block.ReadStatus();
  EXPECT_EQ(status.durationMs, (11025 + 333) * 1000 / 44100) << "milliseconds, not whole seconds";
  EXPECT_EQ(status.sampleRate, 44100);
  EXPECT_EQ(status.stereo, 1);
  ASSERT_TRUE(WaitForEnd(3000ms));
  EXPECT_TRUE(context_->started.load());
  const auto ended = context_->block.ReadStatus();
  // After the end the status is back to its cleared values and the last reply is Stop.
  EXPECT_EQ(ended.state, vplayer::kMp3Idle) << "the status is cleared when the thread ends";
  EXPECT_EQ(ended.positionMs, 0);
  EXPECT_EQ(ended.durationMs, 0);
  EXPECT_EQ(context_->block.TakeReply(Mp3ThreadBlock::kLastCommandReply), vplayer::kMp3Stop);
  const auto streams = platform::audio::StopPcmCapture();
  ASSERT_EQ(streams.size(), 1u);
  // The heard samples must equal the file's exactly, so the final partial block is played and
  // nothing else.
  EXPECT_EQ(Heard(streams[0]), pcm);
}

TEST_F(Mp3DecodeThreadTest, ATrailingId3v1TagAfterAnId3v2TagIsNotPlayed) {
  // Size bytes 0, 0, 0, 20 give a 20-byte body, 30 bytes in all before the audio.
  std::vector<char> bytes(30, 0);  // a 10-byte ID3v2 header and its 20 bytes of tag
  const char header[] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
  std::copy(std::begin(header), std::end(header), bytes.begin());
  const auto pcm = CountingStereo(4000);
  const auto audio = vplayer::mpeg_testing::RawPcmFile(44100, 2, pcm);
  bytes.insert(bytes.end(), audio.begin(), audio.end());
  std::vector<char> tag(128, 0x55);
  tag[0] = 'T';
  tag[1] = 'A';
  tag[2] = 'G';
  bytes.insert(bytes.end(), tag.begin(), tag.end());
  Start(WriteFile("tagged.mp3", bytes));
  ASSERT_EQ(PlayAndWait(), 0);
  ASSERT_TRUE(WaitForEnd(3000ms));
  EXPECT_EQ(Heard(platform::audio::StopPcmCapture().at(0)), pcm);
}

TEST_F(Mp3DecodeThreadTest, PauseHoldsThePositionAndPlayResumes) {
  Start(WriteFile("p.mp3", vplayer::mpeg_testing::RawPcmFile(44100, 2, CountingStereo(44100 * 3))));
  ASSERT_EQ(PlayAndWait(), 0);
  std::this_thread::sleep_for(300ms);
  // Bytes captured so far.
  const auto heardBeforePause = platform::audio::SnapshotPcmCapture().at(0).pcm.size();
  Post(vplayer::kMp3PauseToggle);
  ASSERT_TRUE(WaitUntil([&] { return context_->block.ReadStatus().state == vplayer::kMp3Paused; }, 2000ms));
  EXPECT_EQ(context_->block.TakeReply(Mp3ThreadBlock::kLastCommandReply), vplayer::kMp3Paused);
  const int held = context_->block.ReadStatus().positionMs;
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(context_->block.ReadStatus().positionMs, held);
  // After about 300 ms of play the held position must fall between 200 and 500 ms.
  EXPECT_GT(held, 200);
  EXPECT_LT(held, 500) << "the pause holds at once";
  const auto heardWhilePaused = platform::audio::SnapshotPcmCapture().at(0).pcm.size();
  // 44100 frames of 4 bytes is 176400 bytes a second, so a tenth is 100 ms of sound allowed after
  // the snapshot.
  EXPECT_LT(heardWhilePaused, heardBeforePause + 176400 / 10) << "nothing more was heard while paused";
  Post(vplayer::kMp3Play);  // Play while paused resumes
  ASSERT_TRUE(WaitUntil([&] { return context_->block.ReadStatus().state == vplayer::kMp3Playing; }, 2000ms));
  ASSERT_TRUE(WaitUntil([&] { return context_->block.ReadStatus().positionMs > held + 200; }, 2000ms));
  Post(vplayer::kMp3Stop);
  ASSERT_TRUE(WaitForEnd(2000ms));
  // Paused and resumed without losing or repeating a sample.
  const auto heard = Heard(platform::audio::StopPcmCapture().at(0));
  const auto pcm = CountingStereo(44100 * 3);
  ASSERT_GT(heard.size() * sizeof(int16_t), heardWhilePaused) << "more was heard after the resume";
  // The heard samples are compared with the start of the file, so a dropped or repeated stretch
  // around the pause fails.
  EXPECT_TRUE(std::equal(heard.begin(), heard.end(), pcm.begin()));
}

// With every output buffer queued the thread sleeps until one is done (about ten a second
// here) or a command comes; it used to look every 5 ms. Commands are answered at once, and the
// position read between two buffers still moves on.
TEST_F(Mp3DecodeThreadTest, SleepsUntilABufferIsDoneOrACommandComes) {
  Start(WriteFile("w.mp3", vplayer::mpeg_testing::RawPcmFile(44100, 2, CountingStereo(44100 * 4))));
  ASSERT_EQ(PlayAndWait(), 0);
  std::this_thread::sleep_for(200ms);
  const long sleepsBefore = ThreadSleeps();
  ASSERT_GE(sleepsBefore, 0);
  int lastPosition = context_->block.ReadStatus().positionMs;
  int positionSteps = 0;
  // Each read goes through ReadStatus, whose clock extrapolation is what lets the position move
  // between buffers.
  for (int i = 0; i < 20; ++i) {  // 1 s in 50 ms steps, shorter than one output buffer
    std::this_thread::sleep_for(50ms);
    const int position = context_->block.ReadStatus().positionMs;
    EXPECT_GE(position, lastPosition);
    positionSteps += position > lastPosition;
    lastPosition = position;
  }
  const long wakes = ThreadSleeps() - sleepsBefore;
  // Fewer than 60 voluntary sleeps in the second means the thread waits for events instead of
  // looping on a short timer.
  EXPECT_LT(wakes, 60) << "the thread polls";
  EXPECT_GE(positionSteps, 15) << "the position stood still between buffers";

  // Pause and resume a few times: the median answer is far below one buffer's 104 ms.
  std::vector<std::chrono::steady_clock::duration> answers;
  for (int i = 0; i < 6; ++i) {
    const auto posted = std::chrono::steady_clock::now();
    Post(vplayer::kMp3PauseToggle);
    // Taking the reply clears it, so each round waits for the reply to its own toggle; toggles
    // alternate pause and resume.
    ASSERT_TRUE(WaitUntil([&] { return context_->block.TakeReply(Mp3ThreadBlock::kLastCommandReply) != 0; }, 1000ms));
    answers.push_back(std::chrono::steady_clock::now() - posted);
    if (i == 0) {
      // After the first toggle the thread is paused; its sleeps are counted for 300 ms once the
      // last buffers are done.
      std::this_thread::sleep_for(100ms);  // buffers done just before the pause
      const long pausedBefore = ThreadSleeps();
      std::this_thread::sleep_for(300ms);
      EXPECT_LE(ThreadSleeps() - pausedBefore, 6) << "the paused thread polls";  // it used to 60 times
    }
  }
  std::sort(answers.begin(), answers.end());
  // Sorted six answers; index 3 is taken as the median.
  EXPECT_LT(answers[answers.size() / 2], 30ms) << "commands wait for a buffer";
}

TEST_F(Mp3DecodeThreadTest, SeeksLandOnWholeFramesAndShowTheTarget) {
  Start(WriteFile("s.mp3", vplayer::mpeg_testing::RawPcmFile(44100, 2, CountingStereo(44100 * 4))));
  ASSERT_EQ(PlayAndWait(), 0);
  // 2003 ms times 176400 bytes a second over 1000 truncates to 353329, and rounding down to whole
  // 4-byte frames gives 353328, the seek the log must show.
  Post(vplayer::kMp3Seek, 2003);  // 2003 ms = 353329.2 bytes: not a whole frame
  ASSERT_TRUE(WaitUntil([&] { return !context_->block.CommandPending(); }, 2000ms));
  // The shown position is the target, not the rounded-down byte position.
  EXPECT_EQ(context_->block.ReadStatus().positionMs >= 2003, true);
  {
    std::lock_guard lock(log_->m);
    ASSERT_EQ(log_->seeks.size(), 1u);
    EXPECT_EQ(log_->seeks[0] % 4, 0);
    EXPECT_EQ(log_->seeks[0], 2003LL * 176400 / 1000 / 4 * 4);
  }
  std::this_thread::sleep_for(300ms);
  Post(vplayer::kMp3Stop);
  ASSERT_TRUE(WaitForEnd(2000ms));
  const auto heard = Heard(platform::audio::StopPcmCapture().at(0));
  ASSERT_FALSE(heard.empty());
  // After the seek every pair still reads even then even plus one, so the seek did not land
  // mid-frame.
  for (std::size_t i = 0; i < heard.size(); i += 2) {
    ASSERT_EQ(heard[i] % 2, 0) << "left stays left at sample " << i;
    ASSERT_EQ(heard[i + 1], heard[i] + 1);
  }
}

TEST_F(Mp3DecodeThreadTest, StopAndSeekingPastTheEndEndAtOnce) {
  // Stop, and a seek to 60000 ms in a five-second file, must both end the thread.
  for (int how : {vplayer::kMp3Stop, vplayer::kMp3Seek}) {
    Start(WriteFile("e.mp3", vplayer::mpeg_testing::RawPcmFile(44100, 2, CountingStereo(44100 * 5))));
    ASSERT_EQ(PlayAndWait(), 0);
    const auto start = std::chrono::steady_clock::now();
    Post(how, 60000);
    ASSERT_TRUE(WaitForEnd(1000ms)) << how;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 400ms) << "the queued sound is dropped";
    // The thread is already joined; the next Start makes a new context.
    context_.reset();
  }
}

TEST_F(Mp3DecodeThreadTest, ErrorsAreRepliedAndTheThreadEnds) {
  struct Case {
    const char* name;
    std::string path;
    const char* audio;
    int error;
  } cases[] = {
      {"missing file", dir_ + "/none.mp3", "null", vplayer::kMp3FileNotOpened},
      {"not audio", WriteFile("junk.mp3", std::vector<char>(5000, 'x')), "null", vplayer::kMp3DecoderNotOpened},
      {"no sound device", WriteFile("ok.mp3", vplayer::mpeg_testing::RawPcmFile(8000, 1, std::vector<int16_t>(800))),
       "nothing-here", vplayer::kMp3WaveOutNotOpened},
  };
  for (const Case& c : cases) {
    // The third case names an output device that cannot be opened.
    setenv("MORVANE_AUDIO", c.audio, 1);
    Start(c.path);
    EXPECT_EQ(PlayAndWait(), c.error) << c.name;
    ASSERT_TRUE(WaitForEnd(2000ms)) << c.name;
    // No case gets as far as starting, and each thread still ends with Stop as its last reply.
    EXPECT_FALSE(context_->started.load()) << c.name;
    EXPECT_EQ(context_->block.TakeReply(Mp3ThreadBlock::kLastCommandReply), vplayer::kMp3Stop) << c.name;
    context_.reset();
  }
}

TEST_F(Mp3DecodeThreadTest, EqualizerAndVolumeReachTheDecoderClamped) {
  // The same run with the fake set to layers 2 and 1; together they leave one line and one subband
  // equalizer in the shared log.
  for (int layer : {2, 1}) {
    Start(WriteFile("q.mp3", vplayer::mpeg_testing::RawPcmFile(44100, 2, CountingStereo(44100 * 3))), layer);
    vplayer::Mp3EqualizerRecord eq;
    // Preamp 30 is clamped to 20, as status.equalizer[0] shows, and volume -33 is clamped to -20.
    eq.preamp = 30;
    eq.bands[0] = -6;
    Post(vplayer::kMp3Equalizer, 0, &eq);  // set while idle, used once playing
    ASSERT_EQ(PlayAndWait(), 0);
    Post(vplayer::kMp3Volume, -33);
    ASSERT_TRUE(WaitUntil([&] { return context_->block.ReadStatus().volumeStep == -20; }, 2000ms));
    const auto status = context_->block.ReadStatus();
    EXPECT_EQ(status.equalizer[0], 20);
    EXPECT_EQ(status.equalizer[1], -6);
    Post(vplayer::kMp3Stop);
    ASSERT_TRUE(WaitForEnd(2000ms));
    context_.reset();
  }
  std::lock_guard lock(log_->m);
  ASSERT_EQ(log_->lineEqualizers.size(), 1u);
  ASSERT_EQ(log_->subbandEqualizers.size(), 1u);
  vplayer::Mp3EqualizerRecord used;
  used.preamp = 20;
  used.bands[0] = -6;
  EXPECT_EQ(log_->lineEqualizers[0], vplayer::EqualizerLineGains(used));
  EXPECT_EQ(log_->subbandEqualizers[0], vplayer::EqualizerSubbandGains(used));
  ASSERT_FALSE(log_->balances.empty());
  // The volume step of -20 reaches the decoder as a balance of -1.0.
  EXPECT_FLOAT_EQ(log_->balances.back(), -1.0f);
  // One neutral mix per run, two runs.
  EXPECT_EQ(log_->neutralMixes, 2);
}

TEST_F(Mp3DecodeThreadTest, AnAbandonedThreadEndsPromptly) {
  Start(WriteFile("x.mp3", vplayer::mpeg_testing::RawPcmFile(44100, 2, CountingStereo(44100 * 5))));
  ASSERT_EQ(PlayAndWait(), 0);
  context_->Abandon();
  ASSERT_TRUE(WaitForEnd(1000ms));
}

TEST(Mp3Timing, SamplesPerFrameFollowVersionAndLayer) {
  // Arguments are version then layer: layer 0 gives 384, layer 1 gives 1152, and layer 2 gives
  // 1152 only for version 0 and 576 otherwise.
  EXPECT_EQ(vplayer::Mp3SamplesPerFrame(0, 0), 384);
  EXPECT_EQ(vplayer::Mp3SamplesPerFrame(1, 0), 384);
  EXPECT_EQ(vplayer::Mp3SamplesPerFrame(0, 1), 1152);
  EXPECT_EQ(vplayer::Mp3SamplesPerFrame(1, 1), 1152);
  EXPECT_EQ(vplayer::Mp3SamplesPerFrame(0, 2), 1152);
  EXPECT_EQ(vplayer::Mp3SamplesPerFrame(1, 2), 576);
  EXPECT_EQ(vplayer::Mp3SamplesPerFrame(2, 2), 576);
  vplayer::Mp3StreamFacts facts;
  facts.version = 1;
  facts.layer = 2;
  facts.sampleRate = 22050;
  // 4000000 * 576 * 1000 is about 2.3e12, far beyond 32 bits, so the duration must be computed in
  // 64 bits.
  facts.xingFrames = 4000000;  // 29 hours: past 32 bits in the product
  EXPECT_EQ(vplayer::Mp3XingDurationMs(facts), 4000000LL * 576 * 1000 / 22050);
}

}  // namespace
