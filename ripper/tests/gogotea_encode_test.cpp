// The component with the real encoder library: whole encodes, aborts, refused input,
// memory input per instance, and destruction during an encode.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "mp3_probe.h"
#include "ripper/core/gogo_defs.h"
#include "ripper/core/gogo_tea.h"

namespace ripper {
namespace {

namespace fs = std::filesystem;

std::string Fixture(const char* name) { return std::string(RIPPER_FIXTURE_DIR) + "/ripper/" + name; }

class GogoTeaEncode : public ::testing::Test {
 protected:
  // No INSTPATH is written, so the component finds the real library in the program folder.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("gogotea_encode_" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "config");
    setenv("MORVANE_CONFIG_DIR", (folder_ / "config").c_str(), 1);
    setenv("MORVANE_PROGRAM_DIR", RIPPER_PROGRAM_DIR, 1);  // the library lies in tools/varnripper
  }
  void TearDown() override {
    EXPECT_EQ(EncoderLibraryUseCount(), 0);
    fs::remove_all(folder_);
  }

  struct Events {
    std::vector<std::pair<int, int>> progress;
    std::vector<int> errors;
    std::vector<int> finishes;
  };
  // The callbacks hold events by reference, so events must outlive every dispatch the component
  // makes.
  static void Watch(TGogoTea& component, Events& events) {
    component.OnProgress = [&events](TGogoTea*, int now, int all) { events.progress.emplace_back(now, all); };
    component.OnError = [&events](TGogoTea*, int code) { events.errors.push_back(code); };
    component.OnFinish = [&events](TGogoTea*, bool aborted) { events.finishes.push_back(aborted); };
  }
  template <typename Done>
  static bool Pump(TGogoTea& component, Done done, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      component.DispatchMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  fs::path folder_;
};

TEST_F(GogoTeaEncode, EncodesAFileWithProgressEveryStepAndAFinalReport) {
  TGogoTea component;
  EXPECT_NE(component.VersionString().find("LAME"), std::string::npos);
  EXPECT_NE(component.DLLPath().find("tools/varnripper/libvarndec.so"), std::string::npos);
  Events events;
  Watch(component, events);
  const std::string mp3 = (folder_ / "out.mp3").string();
  component.SetPriority(TThreadPriority::tpNormal);
  component.SetSourceFile(Fixture("st44_16.wav"));
  component.SetDestinationFile(mp3);
  component.SetEncodeType(_STEREO);
  component.SetBitRate(160);
  component.Start();
  ASSERT_TRUE(Pump(component, [&] { return !events.finishes.empty(); }));
  EXPECT_EQ(component.AllFrames(), 115);  // 132300 samples in frames of 1152
  // With the default frequency of 100, progress is reported at frame 0, at frame 100 and at the
  // end, 115.
  const std::vector<std::pair<int, int>> expected = {{0, 115}, {100, 115}, {115, 115}};
  EXPECT_EQ(events.progress, expected);
  EXPECT_TRUE(events.errors.empty());
  EXPECT_EQ(events.finishes, std::vector<int>{0});
  EXPECT_FALSE(component.IsEncoding());
  const auto facts = ripper_test::ProbeMp3(mp3);
  ASSERT_TRUE(facts.decoded);
  EXPECT_EQ(facts.mode, 0);  // stereo
  EXPECT_EQ(facts.bitRate, 160);
  EXPECT_NEAR(facts.samples, 132300, 1);

  // The component can encode again once finished.
  events = {};
  component.SetEncodeType(_MONO);
  component.Start();
  ASSERT_TRUE(Pump(component, [&] { return !events.finishes.empty(); }));
  EXPECT_EQ(events.finishes, std::vector<int>{0});
  EXPECT_EQ(ripper_test::ProbeMp3(mp3).channels, 1);
}

TEST_F(GogoTeaEncode, AbortMidFileReportsAbortedWithoutError) {
  TGogoTea component;
  Events events;
  Watch(component, events);
  component.SetFrequency(10);
  component.SetSourceFile(Fixture("long44.wav"));
  component.SetDestinationFile((folder_ / "cut.mp3").string());
  component.Start();
  // A frequency of 10 sends progress every 10 frames; three reports show the encode is under way.
  ASSERT_TRUE(Pump(component, [&] { return events.progress.size() >= 3; }));
  component.Abort();
  ASSERT_TRUE(Pump(component, [&] { return !events.finishes.empty(); }));
  EXPECT_EQ(events.finishes, std::vector<int>{1});
  EXPECT_TRUE(events.errors.empty());
  // The last progress is short of all frames, and the cut file holds less than 20 seconds, 882000
  // samples.
  EXPECT_LT(events.progress.back().first, component.AllFrames());
  EXPECT_LT(ripper_test::ProbeMp3((folder_ / "cut.mp3").string()).samples, 20 * 44100);
}

TEST_F(GogoTeaEncode, UnreadableSourceIsAnErrorOnSettings) {
  TGogoTea component;
  component.SetSourceFile(Fixture("alaw.wav"));
  component.SetDestinationFile((folder_ / "x.mp3").string());
  try {
    // Start configures the component itself, and the library's refusal of the input surfaces as
    // kErrSettings.
    component.Start();
    ADD_FAILURE() << "no exception";
  } catch (const EGogoTeaError& error) {
    EXPECT_STREQ(error.what(), kErrSettings);
  }
  // The library's own code, kMpgeBadInput, is kept in EncodeResult.
  EXPECT_EQ(component.EncodeResult(), kMpgeBadInput);
  EXPECT_FALSE(component.IsEncoding());
}

TEST_F(GogoTeaEncode, MemoryInputIsServedFromTheEncodingInstancesOwnRing) {
  TGogoTea encoder;
  TGogoTea later;  // created last: its empty ring must not be read
  Events events;
  Watch(encoder, events);
  std::vector<int16_t> pcm(44100 * 2);
  for (std::size_t i = 0; i < pcm.size(); i += 2)
    pcm[i] = pcm[i + 1] = static_cast<int16_t>(8000 * std::sin(i * 0.03));
  encoder.SetEncodeMode(_MEMORY);
  encoder.SetDestinationFile((folder_ / "memory.mp3").string());
  encoder.Configure();  // empties the ring and clears the end of input
  encoder.Start();
  // WriteMemory takes bytes and returns how many it accepted: all 176400 here.
  ASSERT_EQ(encoder.WriteMemory(pcm.data(), pcm.size() * 2), pcm.size() * 2);
  // Without this the worker would wait for more input and never finish.
  encoder.EndMemoryInput();
  ASSERT_TRUE(Pump(encoder, [&] { return !events.finishes.empty(); }));
  EXPECT_EQ(events.finishes, std::vector<int>{0});
  const auto facts = ripper_test::ProbeMp3((folder_ / "memory.mp3").string());
  // The tolerance of two frames covers the encoder delay and the padding of the last frame.
  EXPECT_NEAR(facts.samples, 44100, 2 * 1152);
}

TEST_F(GogoTeaEncode, AbortWhileTheEncoderWaitsForMemoryInputReportsAborted) {
  TGogoTea encoder;
  Events events;
  Watch(encoder, events);
  encoder.SetFrequency(1);
  encoder.SetEncodeMode(_MEMORY);
  encoder.SetDestinationFile((folder_ / "starved.mp3").string());
  encoder.Configure();
  encoder.Start();
  // 6912 values make three stereo frames of 1152 samples.
  std::vector<int16_t> pcm(1152 * 2 * 3, 1000);  // three frames, and no end of input
  ASSERT_EQ(encoder.WriteMemory(pcm.data(), pcm.size() * 2), pcm.size() * 2);
  // With frequency 1, one progress event per frame, so three events mean all written frames are
  // encoded.
  ASSERT_TRUE(Pump(encoder, [&] { return events.progress.size() >= 3; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the worker now waits for more
  encoder.Abort();
  // The abort must wake a worker that is waiting for input, within 5 seconds.
  ASSERT_TRUE(Pump(encoder, [&] { return !events.finishes.empty(); }, 5));
  EXPECT_EQ(events.finishes, std::vector<int>{1});
  EXPECT_TRUE(events.errors.empty());
  EXPECT_FALSE(encoder.IsEncoding());
}

TEST_F(GogoTeaEncode, DestroyingDuringAnEncodeStopsTheWorkerWithoutLateEvents) {
  Events events;
  {
    TGogoTea component;
    Watch(component, events);
    component.SetSourceFile(Fixture("long44.wav"));
    component.SetDestinationFile((folder_ / "gone.mp3").string());
    component.Start();
    ASSERT_TRUE(Pump(component, [&] { return !events.progress.empty(); }));
  }
  // Destruction stops the worker, and no finish event is delivered afterwards.
  EXPECT_TRUE(events.finishes.empty());
  EXPECT_EQ(EncoderLibraryUseCount(), 0);
}

}  // namespace
}  // namespace ripper
