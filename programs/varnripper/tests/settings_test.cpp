/*
 * Tests the INI settings of the ripper: saving and loading each field, clamping of bad stored
 * values, falling back to a default output folder, and keeping a stored bit-rate index when none
 * is checked. They also test seeding the user's settings file from the program folder, including
 * after a failed copy, the free-space query, and the channel-to-encode-type map. Every settings
 * test writes into its own TempFolder.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/profile.h"
#include "programs/varnripper/core/encoder_settings.h"
#include "programs/varnripper/core/ripper_settings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"
#include "toolkit/core/tests/settings_table_check.h"

namespace varnripper {
namespace {
namespace fs = std::filesystem;

void Touch(const fs::path& path, const std::string& text = "") { std::ofstream(path) << text; }

TEST(RipperSettings, RoundTripThroughAnExistingFile) {
  test_support::TempFolder folder;
  const fs::path file = folder / "VarnRipper.ini";
  // The file must exist first, because saving writes nothing when the file is missing.
  Touch(file);
  fs::create_directories(folder / "out");
  RipperSettings saved;
  saved.OutputDir = folder / "out";
  saved.OutputType = 1;
  saved.PromptRipperOptions = false;
  saved.Channel = 3;
  saved.UseVBR = true;
  saved.VBRQuality = 7;
  saved.RecommendBitrate = false;
  saved.BitrateIndex = 2;
  saved.AutoPlay = false;
  saved.DeleteSource = true;
  ASSERT_TRUE(SaveRipperSettings(file, saved));
  EXPECT_EQ(platform::ReadProfileString(file, "MP3", "bUseVBR"), "1");

  RipperSettings loaded;
  // The third argument is the folder used when no usable output folder is stored.
  ASSERT_TRUE(LoadRipperSettings(file, loaded, folder.Path()));
  EXPECT_EQ(loaded.OutputDir, saved.OutputDir);
  EXPECT_EQ(loaded.OutputType, 1);
  EXPECT_FALSE(loaded.PromptRipperOptions);
  EXPECT_EQ(loaded.Channel, 3);
  EXPECT_TRUE(loaded.UseVBR);
  EXPECT_EQ(loaded.VBRQuality, 7);
  EXPECT_FALSE(loaded.RecommendBitrate);
  // BitrateIndex 2 reads back as 224 kbit/s.
  EXPECT_EQ(loaded.BitRate(), 224);
  EXPECT_FALSE(loaded.AutoPlay);
  EXPECT_TRUE(loaded.DeleteSource);
}

TEST(RipperSettings, WithoutTheFileNothingIsWrittenAndDefaultsHold) {
  test_support::TempFolder folder;
  const fs::path file = folder / "VarnRipper.ini";
  RipperSettings settings;
  EXPECT_FALSE(LoadRipperSettings(file, settings, folder.Path()));
  // Even when loading fails, OutputDir is set to the given default folder.
  EXPECT_EQ(settings.OutputDir, folder.Path());  // never empty: the default folder
  settings.Channel = 2;
  EXPECT_FALSE(SaveRipperSettings(file, settings));
  EXPECT_FALSE(fs::exists(file));
}

TEST(RipperSettings, EmptyOrMissingOutputFolderAndOutOfRangeNumbers) {
  test_support::TempFolder folder;
  const fs::path file = folder / "VarnRipper.ini";
  Touch(file, "[CDRipper]\nOutputDir=" + (folder / "gone").string() +
                  "\nOutputType=7\n[MP3]\nChannel=-3\nVBRQuality=99\nBitrateIndex=11\n");
  RipperSettings settings;
  ASSERT_TRUE(LoadRipperSettings(file, settings, folder / "music"));
  EXPECT_EQ(settings.OutputDir, folder / "music");
  EXPECT_EQ(settings.OutputType, 1);
  EXPECT_EQ(settings.Channel, 0);
  EXPECT_EQ(settings.VBRQuality, 9);
  EXPECT_EQ(settings.BitRate(), 16);  // BitrateIndex 11 -> 16 kbit/s
}

TEST(RipperSettings, TableRoundTripKeepsTheFileForm) {
  RipperSettings values;
  values.OutputDir = "/home/u/音乐";
  values.OutputType = 1;
  values.PromptRipperOptions = false;
  values.Channel = 2;
  values.UseVBR = true;
  values.VBRQuality = 4;
  values.RecommendBitrate = false;
  values.BitrateIndex = 0;
  values.AutoPlay = false;
  values.DeleteSource = true;
  // The expected text fixes the section and key names and writes booleans as 0 and 1.
  settings_test::ExpectRoundTrip(RipperSettingsTable(), values, RipperSettings{}, ~0u,
                                 "[CDRipper]\nOutputDir=/home/u/音乐\nOutputType=1\nbPromptRipperOptions=0\n"
                                 "[MP3]\nChannel=2\nbUseVBR=1\nVBRQuality=4\nbRecommendBitrate=0\nBitrateIndex=0\n"
                                 "[Converter]\nAutoPlay=0\nDeleteSource=1\n");
}

TEST(RipperSettings, NoCheckedBitRateKeepsTheStoredIndex) {
  test_support::TempFolder folder;
  const fs::path file = folder / "VarnRipper.ini";
  Touch(file, "[MP3]\nBitrateIndex=3\n");
  RipperSettings settings;
  // -1 means no bit rate is checked, so saving leaves the stored 3 alone.
  settings.BitrateIndex = -1;
  ASSERT_TRUE(SaveRipperSettings(file, settings));
  EXPECT_EQ(platform::ReadProfileString(file, "MP3", "BitrateIndex"), "3");
}

TEST(RipperSettings, SeedingCopiesOnceAndOnlyWhatTheProgramShips) {
  test_support::TempFolder program, config;
  // Nothing is copied while the program folder has no file. A shipped file is copied, but an
  // existing user copy is never replaced.
  SeedSettingsFile(program.Path(), config.Path(), kSettingsFileName);
  EXPECT_FALSE(fs::exists(config / kSettingsFileName));
  Touch(program / kSettingsFileName, "[MP3]\nChannel=1\n");
  SeedSettingsFile(program.Path(), config.Path(), kSettingsFileName);
  EXPECT_EQ(platform::ReadProfileString(config / kSettingsFileName, "MP3", "Channel"), "1");
  Touch(config / kSettingsFileName, "[MP3]\nChannel=2\n");
  SeedSettingsFile(program.Path(), config.Path(), kSettingsFileName);
  EXPECT_EQ(platform::ReadProfileString(config / kSettingsFileName, "MP3", "Channel"), "2");
}

// A bit-rate index that names no item of the menu reads as the default item, and is saved so.
TEST(RipperSettings, BitrateIndexOutsideTheMenuReadsAsTheDefault) {
  const struct {
    const char* text;
    int index;
  } cases[] = {{"-1", 5}, {"12", 5}, {"20", 5}, {"abc", 5}, {"", 5}, {"0", 0}, {"11", 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    test_support::TempFolder folder;
    const fs::path file = folder / "VarnRipper.ini";
    Touch(file, std::string("[MP3]\nBitrateIndex=") + c.text + "\n");
    RipperSettings settings;
    ASSERT_TRUE(LoadRipperSettings(file, settings, folder.Path()));
    EXPECT_EQ(settings.BitrateIndex, c.index);
    EXPECT_EQ(settings.BitRate(), kBitrateTable[static_cast<std::size_t>(c.index)]);
    ASSERT_TRUE(SaveRipperSettings(file, settings));
    EXPECT_EQ(platform::ReadProfileString(file, "MP3", "BitrateIndex"), std::to_string(c.index));
  }
}

// A first start on a full disk copies nothing (no empty file that would count as the user's
// settings); the next start copies the shipped values, and an empty copy left by an older
// start is filled as well.
TEST(RipperSettings, SeedingThatFailsLeavesNothingAndIsDoneAtTheNextStart) {
  test_support::TempFolder program, config;
  Touch(program / kSettingsFileName, "[MP3]\nChannel=1\n");
  Touch(program / kPresetFileName, "[MP3]\nChannel=1\n");
  // A file size limit of 0 makes every write fail while both seeds run.
  const int seeded = test_support::RunWithFileSizeLimit(0, [&] {
    SeedSettingsFile(program.Path(), config.Path(), kSettingsFileName);
    SeedSettingsFile(program.Path(), config.Path(), kPresetFileName);
    return 0;
  });
  ASSERT_EQ(seeded, 0);
  EXPECT_FALSE(fs::exists(config / kSettingsFileName));
  EXPECT_FALSE(fs::exists(config / kPresetFileName));
  // A failed copy must leave no empty file behind.
  EXPECT_TRUE(fs::is_empty(config.Path()));

  SeedSettingsFile(program.Path(), config.Path(), kSettingsFileName);
  EXPECT_EQ(platform::ReadProfileString(config / kSettingsFileName, "MP3", "Channel"), "1");
  // An empty copy left by an earlier start is filled from the shipped file.
  Touch(config / kPresetFileName);
  SeedSettingsFile(program.Path(), config.Path(), kPresetFileName);
  EXPECT_EQ(platform::ReadProfileString(config / kPresetFileName, "MP3", "Channel"), "1");
}

TEST(RipperSettings, FreeBytesOfAFolder) {
  test_support::TempFolder folder;
  // value_or(0) makes a missing answer fail the check.
  EXPECT_GT(FreeBytes(folder.Path()).value_or(0), 0u);
  EXPECT_FALSE(FreeBytes(folder / "missing").has_value());
}

TEST(EncoderSettings, ChannelsMapToEncodeTypes) {
  // Channels 0 to 3 map to dual channel, joint, stereo and mono, in that order.
  EXPECT_EQ(EncodeTypeOfChannel(0), ripper::_DUALCHANNEL);
  EXPECT_EQ(EncodeTypeOfChannel(1), ripper::_JOINT);
  EXPECT_EQ(EncodeTypeOfChannel(2), ripper::_STEREO);
  EXPECT_EQ(EncodeTypeOfChannel(3), ripper::_MONO);
}

}  // namespace
}  // namespace varnripper
