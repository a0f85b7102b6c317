/*
 * These tests cover the slider conversions, the text form of the ten bands, the preset table and
 * CEqualizerState. They check how CEqualizerState sends its values to a FakeVMPlayer and how it
 * saves and reloads them through an ini file. The engine checks count SetEqualizer calls and read
 * their recorded arguments.
 */
#include "programs/varnamp/core/equalizer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/fake_vm_player.h"
#include "tests/support/temp_folder.h"

namespace {
using namespace varnamp;

TEST(EqualizerTest, SliderAndValueTruncateTowardZero) {
  struct Case {
    int position, value;
  };
  // The ratio is 0.4 with truncation toward zero. For example, -13 gives -5.2, which becomes -5,
  // and 2 gives 0.8, which becomes 0.
  for (const Case c : {Case{25, 10}, Case{-13, -5}, Case{0, 0}, Case{2, 0}, Case{-2, 0}, Case{100, 40}})
    EXPECT_EQ(EqualizerSliderToValue(c.position), c.value) << c.position;
  // The reverse divides by 0.4: -7 gives -17.5, which becomes -17, and 13 gives 32.5, which
  // becomes 32.
  EXPECT_EQ(EqualizerValueToSlider(-7), -17);
  EXPECT_EQ(EqualizerValueToSlider(13), 32);
}

TEST(EqualizerTest, EqDataTable) {
  struct Case {
    std::string text;
    EqualizerBands expected;
  };
  // Missing fields become 0, as do non-numeric or empty fields. Fields past the tenth are dropped,
  // and empty text gives all zeros.
  const std::vector<Case> cases = {
      {"1,2,3", {1, 2, 3, 0, 0, 0, 0, 0, 0, 0}},
      {"0,0,0,0,0,0,0,0,0,0", {}},
      {"-5,x,7,,9,1,2,3,4,5,6,7", {-5, 0, 7, 0, 9, 1, 2, 3, 4, 5}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseEqData(c.text), c.expected) << c.text;
  EXPECT_EQ(FormatEqData({8, 6, -7, -8, -5, 6, 8, 10, 10, 10}), "8,6,-7,-8,-5,6,8,10,10,10");
}

TEST(EqualizerTest, PresetsInMenuOrder) {
  const auto& presets = EqualizerPresets();
  EXPECT_STREQ(presets[0].text, "所有频段复零");
  EXPECT_EQ(presets[6].command, 32812);
  EXPECT_EQ(FindEqualizerPreset(32812)->bands, (EqualizerBands{8, 6, -7, -8, -5, 6, 8, 10, 10, 10}));
  EXPECT_EQ(FindEqualizerPreset(32814)->bands[9], 15);
  // Lookup is by menu command, and an unknown command gives nullptr.
  EXPECT_EQ(FindEqualizerPreset(1), nullptr);
}

TEST(EqualizerTest, NothingIsSentWhileSwitchedOff) {
  FakeVMPlayer* engine = FakeVMPlayer::Create();
  CEqualizerState state;
  state.preamp = 3;
  state.bands = FindEqualizerPreset(32812)->bands;
  // With the third argument false, nothing reaches the engine. With it true, two calls are made,
  // and the second carries 0 and then the preamp.
  state.Apply(engine, true, false);
  EXPECT_EQ(engine->CountOf("SetEqualizer"), 0);
  state.Apply(engine, true, true);
  ASSERT_EQ(engine->CountOf("SetEqualizer"), 2);
  EXPECT_EQ(engine->CallsOf("SetEqualizer")[1].args[0], 0);
  EXPECT_EQ(engine->CallsOf("SetEqualizer")[1].args[1], 3);
  engine->ClearCalls();
  state.Apply(engine, false, true);
  ASSERT_EQ(engine->CountOf("SetEqualizer"), 2);
  EXPECT_EQ(engine->CallsOf("SetEqualizer")[1].args[1], 0) << "switched off: preamp 0";
  engine->ClearCalls();
  // When the first SetEqualizer returns kPlayerNotNow, Apply stops before making the second call.
  engine->SetResult("SetEqualizer", kPlayerNotNow);
  state.Apply(engine, true, true);
  EXPECT_EQ(engine->CountOf("SetEqualizer"), 1) << "only the probe";
  engine->Release();
}

TEST(EqualizerTest, ValuesReadBackUnchanged) {
  test_support::TempFolder folder;
  CEqualizerState first;
  first.preamp = -4;
  first.bands = FindEqualizerPreset(32813)->bands;
  first.Save((folder / "audio.ini").string());
  CEqualizerState second;
  second.Load((folder / "audio.ini").string());
  EXPECT_EQ(second.preamp, -4);
  EXPECT_EQ(second.bands, first.bands);
  CEqualizerState fresh;
  // Loading a file that does not exist leaves the bands all zero.
  fresh.Load((folder / "none.ini").string());
  EXPECT_EQ(fresh.bands, EqualizerBands{});
}

}  // namespace
