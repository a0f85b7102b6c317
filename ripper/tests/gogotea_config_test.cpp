// The component's binding, properties, validation and configuration order, against a
// stand-in encoder library that records what it is told.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/profile.h"
#include "platform/base/tests/log_capture.h"
#include "ripper/core/gogo_defs.h"
#include "ripper/core/gogo_tea.h"

namespace ripper {
namespace {

namespace fs = std::filesystem;

std::string FakeLibrary(const char* variant) {
  return std::string(RIPPER_FAKE_ENCODER_DIR) + "/fake_encoder_" + variant + "/libvarndec.so";
}

class GogoTeaConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("gogotea_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "program");
    setenv("MORVANE_CONFIG_DIR", (root_ / "config").c_str(), 1);
    setenv("MORVANE_PROGRAM_DIR", (root_ / "program").c_str(), 1);
    UseLibraryAt(FakeLibrary("complete"));
    // dlopen of an already loaded path returns the same library, so the controls reached through
    // this handle see the calls the component makes.
    fake_ = dlopen(FakeLibrary("complete").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(fake_, nullptr);
    Setup(0x0230, 0x2E, 0);
  }
  void TearDown() override {
    // Every test must leave no component holding the encoder library.
    EXPECT_EQ(EncoderLibraryUseCount(), 0);
    if (fake_) dlclose(fake_);
    fs::remove_all(root_);
  }

  void UseLibraryAt(const std::string& path) {
    ASSERT_TRUE(platform::WriteProfileString(root_ / "config" / "VarnRipper.ini", "VarnDec",
                                             "INSTPATH", path));
  }

  // The stand-in library's own controls (the fixture keeps it loaded).
  template <typename Fn>
  Fn FakeFunction(const char* name) {
    return reinterpret_cast<Fn>(dlsym(fake_, name));
  }
  void Setup(unsigned version, unsigned units, int detect) {
    FakeFunction<void (*)(unsigned, unsigned, int)>("FakeEncoderSetup")(version, units, detect);
  }
  // FakeEncoderItems returns the total count recorded, which may exceed the room given, so the
  // copy stops at 64.
  std::vector<std::pair<unsigned, uintptr_t>> Items() {
    unsigned items[64];
    uintptr_t values[64];
    const int count = FakeFunction<int (*)(unsigned*, uintptr_t*, int)>("FakeEncoderItems")(items, values, 64);
    std::vector<std::pair<unsigned, uintptr_t>> out;
    for (int i = 0; i < count && i < 64; ++i) out.emplace_back(items[i], values[i]);
    return out;
  }
  std::vector<unsigned> ItemNumbers() {
    std::vector<unsigned> numbers;
    for (const auto& [item, value] : Items()) numbers.push_back(item);
    return numbers;
  }

  // Passes only if the action throws EGogoTeaError with exactly this text. Other exception types
  // are not caught here.
  static void ExpectError(const std::function<void()>& action, const char* text) {
    try {
      action();
      ADD_FAILURE() << "no exception, expected " << text;
    } catch (const EGogoTeaError& error) {
      EXPECT_STREQ(error.what(), text);
    }
  }

  // Lets go of the fixture's hold, so the next load searches the disk again (a loaded
  // library would answer a load by name).
  void ReleaseFake() {
    if (fake_) dlclose(fake_);
    fake_ = nullptr;
  }

  fs::path root_;
  void* fake_ = nullptr;
};

TEST_F(GogoTeaConfig, MissingOrIncompleteLibraryFailsToInitialize) {
  // Released first, so the missing path and the incomplete library are really searched for on
  // disk.
  ReleaseFake();
  struct Case { std::string path; std::string logged; };
  const std::string missing = (root_ / "nothing.so").string();
  const Case cases[] = {
      {missing, "encoder library: cannot load it: " + missing + ": cannot open shared object file"},
      {FakeLibrary("incomplete"), "encoder library: no entry point MPGE_getVersion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    UseLibraryAt(c.path);
    LogCapture capture("ripper");
    // The constructor itself throws kErrInitialize, and the failed load must leave the use count
    // at 0.
    ExpectError([] { TGogoTea component; }, kErrInitialize);
    EXPECT_EQ(EncoderLibraryUseCount(), 0);
    EXPECT_NE(capture.Text().find("morvane[ripper] error: " + c.logged), std::string::npos) << capture.Text();
  }
  // No setting: the program folder, which holds no library here.
  ASSERT_TRUE(platform::WriteProfileString(root_ / "config" / "VarnRipper.ini", "VarnDec", "INSTPATH", std::nullopt));
  ExpectError([] { TGogoTea component; }, kErrInitialize);
}

TEST_F(GogoTeaConfig, TheLibraryIsSharedAndCountedAcrossInstances) {
  ReleaseFake();
  // Three components here: the counted ones below, and then none.
  UseLibraryAt(fs::path(FakeLibrary("complete")).parent_path().string());  // a folder works too
  {
    TGogoTea first;
    EXPECT_EQ(EncoderLibraryUseCount(), 1);
    {
      TGogoTea second;
      EXPECT_EQ(EncoderLibraryUseCount(), 2);
      // A folder in INSTPATH is resolved to the libvarndec.so inside it.
      EXPECT_EQ(second.DLLPath(), FakeLibrary("complete"));
    }
    // Destroying one component releases only its own hold on the library.
    EXPECT_EQ(EncoderLibraryUseCount(), 1);
    EXPECT_EQ(first.VersionCode(), 0x0230u);
    EXPECT_EQ(first.VersionString(), "fake");
    EXPECT_EQ(first.UnitStates(), 0x2Eu);
  }
  EXPECT_EQ(EncoderLibraryUseCount(), 0);
}

TEST_F(GogoTeaConfig, StartsFromTheResetValues) {
  TGogoTea component;
  EXPECT_EQ(component.Priority(), TThreadPriority::tpIdle);
  EXPECT_EQ(component.Frequency(), 100);
  EXPECT_EQ(component.Processors(), 1);
  EXPECT_EQ(component.Emphasis(), _NO_EMPH);
  EXPECT_FALSE(component.UsePsyAnalize() || component.UseLPF() || component.UseVBR() || component.IsEncoding());
  EXPECT_EQ(component.VBRLevel(), 5);
  EXPECT_EQ(component.Optimization().to_ulong(), 0x0Fu);
  EXPECT_EQ(component.EncodeFormat(), _FORMAT_OF_MP3);
  EXPECT_EQ(component.EncodeMode(), _FILE);
  EXPECT_EQ(component.EncodeType(), _JOINT);
  EXPECT_EQ(component.BitRate(), 128);
  EXPECT_EQ(component.AllFrames(), 0);
  EXPECT_EQ(component.EncodeResult(), 0);
  EXPECT_EQ(component.ExtFilter().Low, 55);
  EXPECT_EQ(component.ExtFilter().High, 70);
  EXPECT_FALSE(component.ExtFilter().Enabled);
  EXPECT_EQ(component.VBRBitrate().Low, 40);
  EXPECT_EQ(component.VBRBitrate().High, 128);
  EXPECT_EQ(component.MSSetting().Threshold, 75);
  EXPECT_EQ(component.MSSetting().Power, 66);
}

TEST_F(GogoTeaConfig, OutOfRangeValuesAreRefusedAndLeaveTheOldValue) {
  TGogoTea component;
  // Frequency must be at least 1, the VBR level lies within 0 to 9, and the filter and M/S values
  // within 0 to 100.
  ExpectError([&] { component.SetFrequency(0); }, kErrRange);
  ExpectError([&] { component.SetVBRLevel(10); }, kErrRange);
  ExpectError([&] { component.SetVBRLevel(-1); }, kErrRange);
  ExpectError([&] { component.SetExtFilter({10, 101, true}); }, kErrRange);
  ExpectError([&] { component.SetExtFilter({-1, 50, true}); }, kErrRange);
  ExpectError([&] { component.SetVBRBitrate({true, -1, 128}); }, kErrRange);
  ExpectError([&] { component.SetMSSetting({true, 50, 101}); }, kErrRange);
  // Every refused setter left the reset value in place.
  EXPECT_EQ(component.Frequency(), 100);
  EXPECT_EQ(component.VBRLevel(), 5);
  EXPECT_EQ(component.ExtFilter().High, 70);
  EXPECT_FALSE(component.ExtFilter().Enabled);
  EXPECT_EQ(component.MSSetting().Power, 66);
  // The edges 9 and 0 to 100 are accepted.
  component.SetVBRLevel(9);
  component.SetExtFilter({0, 100, true});
  EXPECT_EQ(component.VBRLevel(), 9);
  EXPECT_TRUE(component.ExtFilter().Enabled);
}

TEST_F(GogoTeaConfig, ItemsGoInOrderAndNewerItemsOnlyToNewEnoughLibraries) {
  struct Case { unsigned version; bool newItems; bool format; };
  // 3.10 passes both gates: the version is compared as (major, minor).
  for (const Case c : {Case{0x0225, false, false}, Case{0x0226, false, true}, Case{0x0230, true, true},
                       Case{0x030A, true, true}, Case{0x0130, false, false}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version);
    // Item 26 is sent from 0x0226 up and items 31, 30 and 32 from 0x0230 up. 0x0130 has a larger
    // low byte than 0x0230 but a smaller major, so it gets neither.
    Setup(c.version, 0x2E, 0);
    TGogoTea component;
    component.SetUseVBR(true);
    component.SetExtFilter({50, 60, true});
    component.SetVBRBitrate({true, 64, 192});
    component.SetMSSetting({true, 70, 60});
    component.Configure();
    // The fixed item order. Item 18, the VBR level, appears because UseVBR is on.
    std::vector<unsigned> expected = {1, 2, 8, 4, 9, 18, 10, 11, 12, 13, 14, 15, 17, 3, 19};
    if (c.newItems) expected.insert(expected.end(), {31, 30, 32});
    if (c.format) expected.push_back(26);
    EXPECT_EQ(ItemNumbers(), expected);
    EXPECT_EQ(component.AllFrames(), 1000);
  }
}

TEST_F(GogoTeaConfig, ValuesFollowThePropertiesAndTheProcessorsUnits) {
  // Units 0x2E would include more; here only the MMX bit is reported.
  Setup(0x0230, kMpgeUnitBitMmx, 0);  // only MMX present
  TGogoTea component;
  component.SetEmphasis(_CCITT_EMPH);
  component.SetEncodeType(_DUALCHANNEL);
  component.SetBitRate(192);
  component.SetUsePsyAnalize(true);
  component.SetEncodeFormat(_FORMAT_OF_RIFF_RMP);
  component.Configure();
  std::map<unsigned, uintptr_t> values;
  for (const auto& [item, value] : Items()) values[item] = value;
  // Mapping shown by the values: CCITT emphasis is sent as 3, dual channel as mode 4,
  // psychoacoustic analysis as 1, and RIFF RMP as format 2.
  EXPECT_EQ(values[17], 3u);
  EXPECT_EQ(values[3], 4u);
  EXPECT_EQ(values[4], 192u);
  EXPECT_EQ(values[8], 1u);
  EXPECT_EQ(values[9], 0u);
  EXPECT_EQ(values[26], 2u);
  EXPECT_EQ(values[10], 1u);  // MMX kept
  // Items 11 to 15 are 0, because the library reported no unit other than MMX.
  for (unsigned item : {11u, 12u, 13u, 14u, 15u}) EXPECT_EQ(values[item], 0u) << item;
  EXPECT_EQ(values.count(18), 0u);  // no VBR level without UseVBR
}

// Nice values of this process's threads, from /proc.
std::vector<int> ThreadNiceValues() {
  std::vector<int> values;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // Fields are counted from the last ")" because the command name may contain spaces or
    // parentheses; the text after it starts at field 3.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    // Field 19 of /proc stat is the nice value.
    for (int i = 3; i <= 19 && fields >> field; ++i) {
      if (i == 19) values.push_back(std::stoi(field));
    }
  }
  return values;
}

TEST_F(GogoTeaConfig, ThePriorityIsTakenWhenAnEncodeStarts) {
  TGogoTea component;
  const auto contains = [](const std::vector<int>& values, int nice) {
    return std::find(values.begin(), values.end(), nice) != values.end();
  };
  // Gives any threads the component started a moment to run before their nice values are read.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(contains(ThreadNiceValues(), 19));  // the reset value tpIdle waits unapplied
  component.SetPriority(TThreadPriority::tpLower);
  bool finished = false;
  component.OnFinish = [&](TGogoTea*, bool) { finished = true; };
  component.Start();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // tpLower shows up as nice 5 on the worker thread once the encode starts.
  while (!contains(ThreadNiceValues(), 5) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(contains(ThreadNiceValues(), 5));
  component.SetPriority(TThreadPriority::tpLowest);  // applied at once during an encode
  // tpLowest shows up as nice 10 on the running worker, without a restart.
  while (!contains(ThreadNiceValues(), 10) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(contains(ThreadNiceValues(), 10));
  component.Abort();
  while (!finished && std::chrono::steady_clock::now() < deadline) component.DispatchMessages(10);
  EXPECT_TRUE(finished);
}

TEST_F(GogoTeaConfig, RefusedSettingsAndRepeatedConfiguration) {
  Setup(0x0230, 0x2E, 6);
  TGogoTea component;
  ExpectError([&] { component.Configure(); }, kErrSettings);
  // EncodeResult holds the library's own code behind the refusal.
  EXPECT_EQ(component.EncodeResult(), 6);
  Setup(0x0230, 0x2E, 0);
  component.Configure();  // allowed again after a refusal
  // Once Configure has succeeded, a second one is refused with kErrLocked.
  ExpectError([&] { component.Configure(); }, kErrLocked);
}

TEST_F(GogoTeaConfig, SettingsAreLockedWhileEncodingAndAbortReportsAborted) {
  TGogoTea component;
  component.SetFrequency(1);
  std::vector<int> finishes;
  int progress = 0;
  component.OnFinish = [&](TGogoTea* sender, bool aborted) {
    EXPECT_EQ(sender, &component);
    // Records the aborted flag as 0 or 1.
    finishes.push_back(aborted);
  };
  component.OnProgress = [&](TGogoTea*, int now, int all) {
    EXPECT_EQ(all, 1000);
    progress = now;
  };
  component.Start();
  EXPECT_TRUE(component.IsEncoding());
  ExpectError([&] { component.Configure(); }, kErrLocked);
  ExpectError([&] { component.SetBitRate(64); }, kErrLocked);
  ExpectError([&] { component.SetSourceFile("x.wav"); }, kErrLocked);
  ExpectError([&] { component.SetExtFilter({}); }, kErrLocked);
  component.SetPriority(TThreadPriority::tpLower);  // the one setting that stays open
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Lets at least five progress events arrive before the abort.
  while (progress < 5 && std::chrono::steady_clock::now() < deadline) {
    component.DispatchMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  component.Abort();
  while (finishes.empty() && std::chrono::steady_clock::now() < deadline) {
    component.DispatchMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Exactly one finish event arrives, and it reports an abort.
  EXPECT_EQ(finishes, std::vector<int>{1});
  EXPECT_FALSE(component.IsEncoding());
  // Setters work again once the encode has ended.
  component.SetBitRate(64);
}

}  // namespace
}  // namespace ripper
