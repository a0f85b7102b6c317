// The encoder library's C interface on generated WAVE files.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mp3_probe.h"
#include "platform/base/tests/log_capture.h"
#include "ripper/encoder/mpge_api.h"
#include "tests/support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;
using ripper_test::ProbeMp3;

// Fixture paths sit in the ripper subfolder of the folder named by the MORVANE_FIXTURES
// environment variable.
std::string Fixture(const char* name) {
  return std::string(std::getenv("MORVANE_FIXTURES")) + "/ripper/" + name;
}

// One MPGE_setConfigure call: item number, value and third argument, passed unchanged; the
// variable bit rate test puts the upper bound of its range in the third argument.
struct Item { unsigned item; uintptr_t value; uintptr_t pointer; };

// Outcome of Encode. detect stays -1 and last stays -1 when the call that would set them never
// ran. frames is the count the library reported, and calls counts MPGE_processFrame calls.
struct EncodeRun {
  int detect = -1;
  uint32_t frames = 0;
  uint32_t calls = 0;
  int last = -1;
};

class EncoderLibrary : public ::testing::Test {
 protected:
  // Each test gets its own folder, named from the process id and the test name, so runs and tests
  // never share an output file.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("varndec_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    output_ = (folder_ / "out.mp3").string();
  }
  // Removes the output with the folder, so one test's file is never probed by the next.
  void TearDown() override { fs::remove_all(folder_); }

  // Configures, then processes until the library reports the end (or `stopAfter` calls).
  EncodeRun Encode(const std::string& input, const std::vector<Item>& items,
                   uint32_t stopAfter = 0xFFFFFFFF) {
    // The calls go in the order the library needs: initialize, input and output, the caller's
    // items, detect, frame count, frames, then close and end.
    EncodeRun run;
    EXPECT_EQ(MPGE_initializeWork(), 0);
    MPGE_setConfigure(kMpgeInput, kMpgeInputFile, reinterpret_cast<uintptr_t>(input.c_str()));
    MPGE_setConfigure(kMpgeOutput, 0, reinterpret_cast<uintptr_t>(output_.c_str()));
    for (const auto& item : items) EXPECT_EQ(MPGE_setConfigure(item.item, item.value, item.pointer), 0);
    run.detect = MPGE_detectConfigure();
    // A refused detect returns before close and end, so the caller must release the coder itself,
    // as the streamed-WAVE test does for its float file.
    if (run.detect != 0) return run;
    EXPECT_EQ(MPGE_getConfigure(kMpgeFrameCount, &run.frames), 0);
    // do-while, so at least one frame is processed even when stopAfter is 0.
    do {
      run.last = MPGE_processFrame();
      ++run.calls;
    } while (run.last == 0 && run.calls < stopAfter && run.calls < 100000);
    // Closing after an early stop still finishes the file; the early-close test probes what is
    // left.
    EXPECT_EQ(MPGE_closeCoder(), 0);
    EXPECT_EQ(MPGE_endCoder(), 0);
    return run;
  }

  fs::path folder_;
  std::string output_;
};

struct Case {
  const char* file;
  int64_t samples;  // per channel, as the fixture generator made them
  long rate;
  int mode;         // kMpgeMode value
  int bitRate;
  // Channel mode bits of the MP3 header: 0 stereo, 1 joint stereo, 2 dual channel, 3 mono. The
  // table pairs kMpgeMode 1, 2, 4 and 0 with these in that order.
  int headerMode;   // expected header mode bits
  int channels;
  bool infoFrame;   // frames big enough for the info frame that makes decoding gapless
};

TEST_F(EncoderLibrary, EncodesEveryPcmLayoutToTheRightLengthModeAndRate) {
  // st44_16.wav holds 132300 samples per channel, three seconds at 44100 Hz; odd_chunks.wav holds
  // only 1001.
  const Case cases[] = {
      {"st44_16.wav", 132300, 44100, 1, 128, 0, 2, true},
      {"st44_16.wav", 132300, 44100, 2, 192, 1, 2, true},
      {"st44_16.wav", 132300, 44100, 4, 160, 2, 2, true},
      {"st44_16.wav", 132300, 44100, 0, 96, 3, 1, true},
      {"mono22_16.wav", 55125, 22050, 0, 64, 3, 1, true},
      {"st44_8.wav", 44100, 44100, 2, 128, 1, 2, true},
      {"mono22_8.wav", 33075, 22050, 0, 32, 3, 1, false},
      {"odd_chunks.wav", 1001, 22050, 0, 48, 3, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " mode " << c.mode << " " << c.bitRate);
    const EncodeRun run = Encode(Fixture(c.file), {{kMpgeMode, uintptr_t(c.mode), 0},
                                                   {kMpgeBitRate, uintptr_t(c.bitRate), 0}});
    ASSERT_EQ(run.detect, 0);
    // The frame count is samples divided by 1152, rounded up: 132300 gives 115 frames, because 114
    // frames cover 131328 samples and 972 remain; 1001 gives 1 frame.
    EXPECT_EQ(run.frames, (c.samples + 1151) / 1152);
    // The call that encodes the last frame already returns kMpgeFinished, so the number of calls
    // equals the number of frames with no extra call.
    EXPECT_EQ(run.calls, run.frames);
    EXPECT_EQ(run.last, kMpgeFinished);
    const auto facts = ProbeMp3(output_);
    ASSERT_TRUE(facts.decoded);
    EXPECT_EQ(facts.rate, c.rate);
    EXPECT_EQ(facts.channels, c.channels);
    EXPECT_EQ(facts.mode, c.headerMode);
    EXPECT_EQ(facts.bitRate, c.bitRate);
    // Setting a mode and bit rate without a VBR level gives a constant bit rate stream.
    EXPECT_FALSE(facts.vbr);
    if (c.infoFrame) {
      // The info frame written back lets a gapless decoder trim the encoder delay exactly.
      EXPECT_NEAR(facts.samples, c.samples, 1);
    } else {
      // Too small for an info frame: the encoder delay and the last frame's padding remain.
      EXPECT_GE(facts.samples, c.samples);
      // For odd_chunks.wav the decoded length must lie from 1001 up to, but not including, 1001 +
      // 3456 = 4457 samples.
      EXPECT_LT(facts.samples, c.samples + 3 * 1152);
    }
  }
}

// Headers written by streaming programs and the extensible format: the whole second of sound
// is encoded, never an empty file reported as a success.
TEST_F(EncoderLibrary, StreamedAndExtensibleWavesEncodeAllTheirSound) {
  for (const char* file : {"streamed.wav", "extensible.wav"}) {
    SCOPED_TRACE(file);
    const std::string input = std::string(std::getenv("MORVANE_FIXTURES")) + "/robust/" + file;
    const EncodeRun run = Encode(input, {{kMpgeBitRate, 128, 0}});
    ASSERT_EQ(run.detect, 0);
    // One second at 44100 Hz: 38 frames cover 43776 samples and 324 remain, so 39 frames.
    EXPECT_EQ(run.frames, (44100u + 1151) / 1152);
    EXPECT_EQ(run.last, kMpgeFinished);
    const auto facts = ProbeMp3(output_);
    ASSERT_TRUE(facts.decoded);
    EXPECT_EQ(facts.channels, 2);
    EXPECT_NEAR(facts.samples, 44100, 1);
  }
  const std::string floats = std::string(std::getenv("MORVANE_FIXTURES")) + "/robust/extensible-float.wav";
  // Floating-point extensible data is refused at detect. Encode returns early, so the coder is
  // closed and ended below.
  EXPECT_EQ(Encode(floats, {}).detect, kMpgeBadInput);
  MPGE_closeCoder();
  MPGE_endCoder();
}

TEST_F(EncoderLibrary, VariableBitRateStaysWithinItsRangeAndEmphasisIsMarked) {
  const EncodeRun run = Encode(Fixture("st44_16.wav"),
                               {{kMpgeVbrLevel, 2, 0}, {kMpgeVbrRange, 112, 192}, {kMpgeEmphasis, 1, 0}});
  ASSERT_EQ(run.detect, 0);
  const auto facts = ProbeMp3(output_);
  ASSERT_TRUE(facts.decoded);
  EXPECT_TRUE(facts.vbr);
  // The probe's bit rate must stay within the 112 to 192 range that was set.
  EXPECT_GE(facts.bitRate, 112);
  EXPECT_LE(facts.bitRate, 192);
  EXPECT_EQ(facts.emphasis, 1);
  EXPECT_NEAR(facts.samples, 132300, 1);
}

TEST_F(EncoderLibrary, RefusesInputItCannotEncode) {
  struct Refusal { std::string input; std::string output; int result; };
  // Each input is refused at detect with its own code: an unsupported WAVE encoding, a file that
  // is not WAVE, a missing file, or an output folder that does not exist.
  const Refusal cases[] = {
      {Fixture("alaw.wav"), output_, kMpgeBadInput},
      {Fixture("lame128.mp3"), output_, kMpgeBadInput},
      {(folder_ / "missing.wav").string(), output_, kMpgeNoInput},
      {Fixture("st44_16.wav"), (folder_ / "no/such/dir/out.mp3").string(), kMpgeNoOutput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    ASSERT_EQ(MPGE_initializeWork(), 0);
    MPGE_setConfigure(kMpgeInput, kMpgeInputFile, reinterpret_cast<uintptr_t>(c.input.c_str()));
    MPGE_setConfigure(kMpgeOutput, 0, reinterpret_cast<uintptr_t>(c.output.c_str()));
    EXPECT_EQ(MPGE_detectConfigure(), c.result);
    // After a refused detect, MPGE_processFrame answers kMpgeNotConfigured and encodes nothing.
    EXPECT_EQ(MPGE_processFrame(), kMpgeNotConfigured);
    MPGE_closeCoder();
    MPGE_endCoder();
  }
  // Mode 5 is refused while 0, 1, 2 and 4 are accepted above. Item 99 is unknown and is refused as
  // well.
  EXPECT_EQ(MPGE_setConfigure(kMpgeMode, 5, 0), kMpgeBadSetting);
  EXPECT_EQ(MPGE_setConfigure(kMpgeVbrLevel, 10, 0), kMpgeBadSetting);
  EXPECT_EQ(MPGE_setConfigure(99, 0, 0), kMpgeBadSetting);
}

// A refused encode logs the file and the reason in the "ripper" log, only when asked.
TEST_F(EncoderLibrary, RefusalsLogTheFileAndTheReason) {
  struct Refusal { std::string input; std::string output; std::string expected; };
  const std::string missing = (folder_ / "missing.wav").string();
  const std::string noFolder = (folder_ / "no/such/dir/out.mp3").string();
  const Refusal cases[] = {
      {Fixture("alaw.wav"), output_, "WAVE input " + Fixture("alaw.wav") + ": refused: not PCM"},
      {Fixture("lame128.mp3"), output_, "WAVE input " + Fixture("lame128.mp3") + ": refused: not a RIFF WAVE file"},
      {missing, output_, "WAVE input " + missing + ": cannot open it: No such file or directory"},
      {Fixture("st44_16.wav"), noFolder, "MP3 output " + noFolder + ": cannot create it: No such file or directory"},
  };
  // Only MPGE_endCoder follows the refused detect, because nothing was opened to close.
  const auto detect = [](const Refusal& c) {
    EXPECT_EQ(MPGE_initializeWork(), 0);
    MPGE_setConfigure(kMpgeInput, kMpgeInputFile, reinterpret_cast<uintptr_t>(c.input.c_str()));
    MPGE_setConfigure(kMpgeOutput, 0, reinterpret_cast<uintptr_t>(c.output.c_str()));
    EXPECT_NE(MPGE_detectConfigure(), 0);
    MPGE_endCoder();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    {
      // Each refusal runs twice: first under a capture that does not name the ripper log, where no
      // text may appear, then under one that names it.
      LogCapture off("");
      detect(c);
      EXPECT_EQ(off.Text(), "");
    }
    LogCapture capture("ripper");
    detect(c);
    // Logged lines carry the prefix "morvane[ripper] error: " before the file and the reason.
    EXPECT_NE(capture.Text().find("morvane[ripper] error: " + c.expected), std::string::npos) << capture.Text();
  }
}

// A disc that fills up during the encode: the write's reason is logged, once.
TEST_F(EncoderLibrary, AWriteFailureLogsTheSystemsReason) {
  const std::string input = Fixture("long44.wav");
  // "File too large" is the system's text for a write past the size limit set below.
  const std::string expected = "MP3 output " + output_ + ": cannot write: File too large";
  // The encode runs with output files limited to 4096 bytes, so a long input soon fails to write.
  // The lambda's return value reports which outcome happened, as the message below spells out.
  const int logged = test_support::RunWithFileSizeLimit(4096, [&] {
    LogCapture capture("ripper");
    if (MPGE_initializeWork() != 0) return 3;
    MPGE_setConfigure(kMpgeInput, kMpgeInputFile, reinterpret_cast<uintptr_t>(input.c_str()));
    MPGE_setConfigure(kMpgeOutput, 0, reinterpret_cast<uintptr_t>(output_.c_str()));
    if (MPGE_detectConfigure() != 0) return 3;
    int last = 0;
    // Runs until the first nonzero result, capped at 100000 calls.
    for (int calls = 0; last == 0 && calls < 100000; ++calls) last = MPGE_processFrame();
    const int closed = MPGE_closeCoder();
    MPGE_endCoder();
    // The failure may surface from a frame or from the final write in MPGE_closeCoder, so either
    // result counts.
    if (last != kMpgeWriteError && closed != kMpgeWriteError) return 2;
    const std::string text = capture.Text();
    const std::size_t first = text.find(expected);
    // Returns 1 only when the reason appears exactly once: a second search starting one byte past
    // the first match must fail.
    return first != std::string::npos && text.find(expected, first + 1) == std::string::npos ? 1 : 0;
  });
  EXPECT_EQ(logged, 1) << "0: no single line with the reason, 2: the encode did not fail, 3: it did not start";
}

TEST_F(EncoderLibrary, AnEncodeClosedEarlyLeavesAShorterFile) {
  // Stops after 50 frames of a long input and then closes the file normally.
  const EncodeRun run = Encode(Fixture("long44.wav"), {}, 50);
  ASSERT_EQ(run.detect, 0);
  EXPECT_EQ(run.calls, 50u);
  // A result of 0 means the library was still encoding when the loop stopped.
  EXPECT_EQ(run.last, 0);
  const auto facts = ProbeMp3(output_);
  // 50 frames leave a file of more than 46080 and fewer than 69120 samples once delay and padding
  // are allowed for.
  EXPECT_GT(facts.samples, 40 * 1152);
  EXPECT_LT(facts.samples, 60 * 1152);
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// Reads a little-endian 32-bit value. The top byte is widened to uint32_t before the 24-bit shift,
// so a byte of 0x80 or more does not overflow a signed int.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

TEST_F(EncoderLibrary, RiffContainersWrapTheStreamWithConsistentSizes) {
  struct Format { int format; const char* type; std::size_t dataAt; };
  // Output format 1 is a RIFF WAVE file whose data begins at byte 70; format 2 is an RMP3 file
  // whose data begins at byte 20.
  for (const Format f : {Format{1, "WAVE", 70}, Format{2, "RMP3", 20}}) {
    SCOPED_TRACE(f.type);
    ASSERT_EQ(Encode(Fixture("st44_16.wav"), {{kMpgeOutputFormat, uintptr_t(f.format), 0}}).detect, 0);
    const auto bytes = ReadAll(output_);
    ASSERT_GT(bytes.size(), f.dataAt + 4);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    // The RIFF size field counts every byte after the first eight.
    EXPECT_EQ(Le32(&bytes[4]) + 8, bytes.size());
    EXPECT_EQ(std::memcmp(&bytes[8], f.type, 4), 0);
    // The "data" chunk id sits eight bytes before the payload, and its size four bytes before it.
    EXPECT_EQ(std::memcmp(&bytes[f.dataAt - 8], "data", 4), 0);
    const uint32_t dataBytes = Le32(&bytes[f.dataAt - 4]);
    // RIFF pads a chunk of odd length with one byte, so 1001 data bytes would be followed by 1002
    // file bytes of chunk.
    EXPECT_EQ(f.dataAt + dataBytes + (dataBytes & 1), bytes.size());
    // The payload must open with an MP3 frame sync: 0xFF, then a byte whose top three bits are
    // set.
    EXPECT_EQ(bytes[f.dataAt], 0xFF);
    EXPECT_EQ(bytes[f.dataAt + 1] & 0xE0, 0xE0);
    if (f.format == 1) {
      // The WAVE format tag at byte 20 must be 0x55, the MPEG Layer III tag.
      EXPECT_EQ(bytes[20] | bytes[21] << 8, 0x55);
    }
  }
}

// Serves interleaved 16-bit samples to the library's memory input, from a buffer the test fills
// beforehand.
struct Tone {
  std::vector<int16_t> pcm;
  std::size_t position = 0;
  // Length is in bytes. The callback copies at most that many bytes, advances position in samples
  // (bytes / 2), returns 0 while data remained, and returns 1 once nothing is left.
  static int Read(void* context, void* buffer, unsigned long length) {
    auto* self = static_cast<Tone*>(context);
    const std::size_t left = (self->pcm.size() - self->position) * 2;
    if (left == 0) return 1;
    const std::size_t take = std::min<std::size_t>(left, length);
    std::memcpy(buffer, self->pcm.data() + self->position, take);
    self->position += take / 2;
    return 0;
  }
};

TEST_F(EncoderLibrary, MemoryInputIsPulledThroughTheCallersFunction) {
  Tone tone;
  // 88200 values are 44100 stereo sample pairs of a sawtooth that rises from -15000 in steps of
  // 300 and repeats every 100 values.
  for (int i = 0; i < 44100 * 2; ++i) tone.pcm.push_back(static_cast<int16_t>((i % 100) * 300 - 15000));
  MpgeMemoryInput input{&Tone::Read, -1, 16, 44100, 2, &tone};
  ASSERT_EQ(MPGE_initializeWork(), 0);
  MPGE_setConfigure(kMpgeInput, kMpgeInputMemory, reinterpret_cast<uintptr_t>(&input));
  MPGE_setConfigure(kMpgeOutput, 0, reinterpret_cast<uintptr_t>(output_.c_str()));
  ASSERT_EQ(MPGE_detectConfigure(), 0);
  uint32_t frames = 0;
  MPGE_getConfigure(kMpgeFrameCount, &frames);
  // With memory input the length is unknown, so the frame count reads 0xFFFFFFFF.
  EXPECT_EQ(frames, 0xFFFFFFFFu);
  int result = 0;
  int calls = 0;
  while ((result = MPGE_processFrame()) == 0 && calls < 1000) ++calls;
  EXPECT_EQ(result, kMpgeFinished);
  MPGE_closeCoder();
  MPGE_endCoder();
  // Position at the end shows the library pulled every sample through the callback.
  EXPECT_EQ(tone.position, tone.pcm.size());
  const auto facts = ProbeMp3(output_);
  ASSERT_TRUE(facts.decoded);
  EXPECT_EQ(facts.channels, 2);
  EXPECT_NEAR(facts.samples, 44100, 1152);
}

TEST_F(EncoderLibrary, VersionAndUnits) {
  unsigned code = 0;
  char text[kMpgeVersionTextBytes] = {};
  ASSERT_EQ(MPGE_getVersion(&code, text), 0);
  // The high byte is the major version and the low byte the minor. Major must be at least 2, and
  // when it is exactly 2 the minor must be at least 48.
  EXPECT_GE(code >> 8, 2u);
  EXPECT_TRUE((code >> 8) > 2 || (code & 0xFF) >= 48);
  EXPECT_NE(std::string(text).find("LAME"), std::string::npos);
  unsigned units = 0xFFFFFFFF;
  ASSERT_EQ(MPGE_getUnitStates(&units), 0);
  // Only the four known unit bits may be set.
  EXPECT_EQ(units & ~(kMpgeUnitBitMmx | kMpgeUnitBit3dNow | kMpgeUnitBitSse | kMpgeUnitBitEx3dNow), 0u);
#if defined(__x86_64__)
  EXPECT_TRUE(units & kMpgeUnitBitMmx);  // every x86-64 processor has MMX and SSE
  EXPECT_TRUE(units & kMpgeUnitBitSse);
#endif
}

}  // namespace
