// The host's own parts: options, sound sources and the audio block builder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "platform/base/tests/temp_folder.h"
#include "visualizations/host/audio_source.h"
#include "visualizations/host/host_options.h"
#include "visualizations/host/host_session.h"
#include "visualizations/host/vis_data_builder.h"
#include "visualizations/tests/host_test_paths.h"

namespace vishost {
namespace {
namespace fs = std::filesystem;

// Fixture files are looked up in a "vis" subfolder of the fixtures folder, which MORVANE_FIXTURES
// can replace.
fs::path Fixture(const char* name) { return testing::FixturesFolder() / "vis" / name; }

// The test treats a sine with N whole cycles per 512-sample block as belonging to spectrum bin N.
// A full-scale sine must reach at least 254 in its own bin and stay under 100 at bin 40. The right
// channel, fed zeros, must stay 0 in both the spectrum and the waveform.
TEST(VisDataBuilder, FullScaleSineAtABinCentrePeaksAt255InItsBin) {
  const CVisDataBuilder builder;
  float left[512], right[512];
  for (int i = 0; i < 512; ++i) {
    left[i] = static_cast<float>(std::sin(6.283185307179586 * 20 * i / 512.0));  // bin 20
    right[i] = 0.0f;
  }
  const VisData d = builder.Build(left, right);
  EXPECT_GE(d.spectrum[0][20], 254);
  EXPECT_LT(d.spectrum[0][40], 100);
  EXPECT_EQ(d.spectrum[1][20], 0);
  // sin(0) is 0, so the first waveform byte must be exactly 0; any offset added to the samples
  // would show here.
  EXPECT_EQ(d.waveform[0][0], 0);
  // sample 6 is near the crest of a 20-cycle sine (quarter period 6.4 samples)
  EXPECT_GE(d.waveform[0][6], 125);
  EXPECT_EQ(d.waveform[1][6], 0);
}

// Samples of plus and minus 3.0 lie three times beyond full scale. The expected bytes show that
// both signs clip to a magnitude of 127, so -128 is never produced. They also show that sample 0
// is the negative one.
TEST(VisDataBuilder, ClipsWaveformsToTheSignedByteRange) {
  const CVisDataBuilder builder;
  float loud[512], quiet[512];
  for (int i = 0; i < 512; ++i) {
    loud[i] = i % 2 ? 3.0f : -3.0f;
    quiet[i] = 0;
  }
  const VisData d = builder.Build(loud, quiet);
  EXPECT_EQ(d.waveform[0][0], -127);
  EXPECT_EQ(d.waveform[0][1], 127);
}

TEST(VisDataBuilder, SamplesThatAreNotNumbersCountAsSilence) {
  // Float sound files can hold NaN or infinity; such a sample must not spoil the block.
  const CVisDataBuilder builder;
  float broken[512], clean[512];
  // Both arrays start as the same half-amplitude sine with 9 cycles per block. At positions 100,
  // 150 and 200 the broken array then gets NaN, +infinity and -infinity, while the clean one gets
  // 0.0 there. Blocks that match byte for byte therefore prove that each bad sample is handled
  // exactly like a zero.
  for (int i = 0; i < 512; ++i) broken[i] = clean[i] = static_cast<float>(0.5 * std::sin(6.283185307179586 * 9 * i / 512.0));
  const float bad[] = {std::nanf(""), INFINITY, -INFINITY};
  for (int n = 0; n < 3; ++n) {
    broken[100 + n * 50] = bad[n];
    clean[100 + n * 50] = 0.0f;
  }
  const VisData got = builder.Build(broken, broken);
  const VisData expected = builder.Build(clean, clean);
  // memcmp covers the whole VisData, so both channels of both the spectrum and the waveform must
  // agree.
  EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
  EXPECT_GE(got.spectrum[0][9], 200) << "the sine still shows in its bin";
}

TEST(SoundFile, ReadsStereoAndMonoFilesByPosition) {
  std::string error;
  // The checks below expect the tones fixture to hold a 44100 Hz recording at half scale, with a
  // lower tone on the left channel and one twice as high on the right.
  auto tones = OpenSoundFile(Fixture("tones.wav").string(), error);
  ASSERT_TRUE(tones) << error;
  EXPECT_EQ(tones->SampleRate(), 44100);
  float l[512], r[512];
  tones->Read(1000, 512, l, r);
  // Count zero crossings: 440 Hz and 880 Hz over 512 samples (11.6 ms): about 10 and 20.
  auto crossings = [](const float* s) {
    int n = 0;
    // A sample counts as negative only below 0, so a zero sample counts with the positive ones.
    // For example, 440 Hz over 512 / 44100 s is about 5.1 cycles, and at two sign changes per
    // cycle that gives about 10.
    for (int i = 1; i < 512; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
  };
  EXPECT_NEAR(crossings(l), 10, 1);
  EXPECT_NEAR(crossings(r), 20, 1);
  float peak = 0;
  for (float v : l) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 0.5, 0.02);
  // Reading from 100 samples before the end, the first 100 outputs still come from the file, and
  // everything read past the end is 0.
  tones->Read(44100 - 100, 512, l, r);  // runs past the end
  EXPECT_NE(l[50], 0.0f);
  EXPECT_EQ(l[200], 0.0f);
  // The 256 positions before sample 0 read as silence.
  tones->Read(-256, 512, l, r);  // starts before the beginning
  EXPECT_EQ(l[0], 0.0f);
  auto mono = OpenSoundFile(Fixture("sweep-mono.wav").string(), error);
  ASSERT_TRUE(mono) << error;
  EXPECT_EQ(mono->SampleRate(), 22050);
  mono->Read(2000, 512, l, r);
  // A mono file must give both outputs identical samples.
  for (int i = 0; i < 512; ++i) ASSERT_EQ(l[i], r[i]);
}

TEST(SoundFile, BrokenAndMissingFilesAreReported) {
  std::string error;
  // A file that cannot be decoded and a path that does not exist both give a null result and a
  // non-empty error text. For the missing path, the text must contain the file name.
  EXPECT_FALSE(OpenSoundFile(Fixture("broken.wav").string(), error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(OpenSoundFile("/nonexistent/none.wav", error));
  EXPECT_NE(error.find("none.wav"), std::string::npos);
}

TEST(SyntheticSignal, KindsSoundAsNamed) {
  float l[512], r[512];
  // Each call makes a fresh signal, so every measurement depends only on the kind and the start
  // position. A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354.
  auto rms = [&](SignalKind kind, std::int64_t at) {
    auto s = MakeSignal(kind);
    s->Read(at, 512, l, r);
    double sum = 0;
    for (float v : l) sum += v * v;
    return std::sqrt(sum / 512);
  };
  EXPECT_EQ(rms(SignalKind::Silence, 5000), 0.0);
  EXPECT_NEAR(rms(SignalKind::Sine, 5000), 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_GT(rms(SignalKind::Beats, 0), 0.2) << "a kick on the first beat";
  EXPECT_GT(rms(SignalKind::Music, 44100), 0.2);
  // The same window reads the same samples again.
  auto music = MakeSignal(SignalKind::Music);
  float again[512];
  // Reading the same window twice from one source gives the same samples, so Read is placed by its
  // start index and not by a running cursor.
  music->Read(12345, 512, l, r);
  music->Read(12345, 512, again, r);
  EXPECT_EQ(std::memcmp(l, again, sizeof l), 0);
  SignalKind kind;
  // Signal names are parsed from lower-case words, and a name with no matching kind is refused.
  EXPECT_TRUE(ParseSignalKind("sweep", kind));
  EXPECT_EQ(kind, SignalKind::Sweep);
  EXPECT_FALSE(ParseSignalKind("noise", kind));
}

TEST(HostOptions, ParsesTheCommandLine) {
  HostOptions o;
  std::string error;
  // --size is split at the x, --save becomes a list of frame numbers, and --bottom-up is a flag
  // that takes no value.
  ASSERT_TRUE(ParseHostOptions({"--plugin", "quendrix", "--size", "1280x720", "--save", "1,100,400", "--bottom-up",
                                "--signal", "beats", "--seed", "9", "--frame-ms", "20", "--out", "/tmp/x"},
                               o, error))
      << error;
  EXPECT_EQ(o.plugin, "quendrix");
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 720);
  EXPECT_EQ(o.saveFrames, (std::vector<int>{1, 100, 400}));
  EXPECT_TRUE(o.bottomUp);
  EXPECT_EQ(o.signal, SignalKind::Beats);
  EXPECT_EQ(o.seed, 9u);
  EXPECT_EQ(o.frameMs, 20u);
  EXPECT_EQ(o.outFolder, "/tmp/x");
}

TEST(HostOptions, RefusesBadArguments) {
  // Each list breaks one rule: no --plugin at all, a zero height, a size with no x, a height that
  // is too large, an empty item in the save list, frame 0, an unknown signal, a negative fps, a
  // zero frame time, and --frames or --colour given with nothing after them.
  const std::vector<std::vector<std::string>> bad = {
      {},                                          // no plug-in
      {"--plugin", "z", "--size", "0x10"},
      {"--plugin", "z", "--size", "100"},
      {"--plugin", "z", "--size", "100x99999"},
      {"--plugin", "z", "--save", "1,,3"},
      {"--plugin", "z", "--save", "0"},
      {"--plugin", "z", "--signal", "pink"},
      {"--plugin", "z", "--fps", "-1"},
      {"--plugin", "z", "--frame-ms", "0"},
      {"--plugin", "z", "--frames"},
      {"--plugin", "z", "--colour"},
  };
  for (const auto& args : bad) {
    HostOptions o;
    std::string error;
    // On failure the message prints the third argument, which is the option under test in every
    // list but the empty one; "none" marks the empty list.
    EXPECT_FALSE(ParseHostOptions(args, o, error)) << (args.size() > 2 ? args[2] : "none");
    EXPECT_FALSE(error.empty());
  }
}

TEST(HostProgram, WritesTheRequestedFramesAsPng) {
  TempFolder out;
  // The built vishost program lives in the same folder as the plug-ins. It is run once per
  // plug-in, and each run must end normally with exit code 0.
  const fs::path host = testing::ProgramFolder() / "visualizations" / "vishost";
  for (const char* plugin : {"zirkalon", "quendrix"}) {
    const std::string command = host.string() + " --plugin " + plugin + " --signal sine --size 64x48 --save 1,3 --out " +
                                out.path().string() + " > /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  }
  // The file names expected here carry the plug-in name, the frame size and a four-digit frame
  // number. The quendrix run writes under the QuendrixPlugin name.
  for (const char* name : {"Zirkalon-64x48-0001.png", "Zirkalon-64x48-0003.png", "QuendrixPlugin-64x48-0001.png",
                           "QuendrixPlugin-64x48-0003.png"}) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPng(out.path() / name, pixels, w, h)) << name;
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
  }
  // A plug-in path that does not exist must end the program with exit code 1.
  const int status = std::system((host.string() + " --plugin /nonexistent.so 2> /dev/null").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}
}  // namespace
}  // namespace vishost
