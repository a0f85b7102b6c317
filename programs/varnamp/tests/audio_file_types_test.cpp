/*
 * Checks how extensions map to description ids and how a colon-separated extension list becomes
 * file-type rows. The lookup ignores case and a leading dot, and "ogg", an empty string and "mp"
 * share one id.
 */
#include "programs/varnamp/core/audio_file_types.h"

#include <gtest/gtest.h>

namespace {
using namespace varnamp;

TEST(AudioFileTypeRows, DescriptionsByExtensionInAnyCase) {
  const std::pair<const char*, int> cases[] = {
      {"mp1", 134}, {"MP2", 134}, {".mp3", 134}, {"mpa", 141}, {"wav", 135}, {"cda", 133}, {"mid", 137},
      {"midi", 137}, {"m3u", 136}, {"rmi", 144}, {"snd", 145}, {"au", 146},  {"aif", 147}, {"AIFF", 148},
      {"wma", 149}, {"ogg", 138},  {"", 138},     {"mp", 138}};
  for (const auto& [entry, id] : cases) EXPECT_EQ(AudioTypeDescriptionId(entry), id) << entry;
}

TEST(AudioFileTypeRows, RowsFromExtList) {
  // Empty segments between colons give no row, and the extension gains a dot only when it lacks
  // one, keeping its case.
  const auto rows = AudioFileTypeRows("mp3:.wav::WMA");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].text, "mp3");
  EXPECT_EQ(rows[0].extension, ".mp3");
  EXPECT_EQ(rows[0].progId, "varnamp.mp3");
  EXPECT_EQ(rows[1].text, ".wav");
  EXPECT_EQ(rows[1].extension, ".wav");
  EXPECT_EQ(rows[1].progId, "varnamp.wav");
  EXPECT_EQ(rows[2].extension, ".WMA");
  EXPECT_EQ(rows[2].descriptionId, 149);
  EXPECT_EQ(AudioFileTypeRows(kDefaultExtList).size(), 8u);
  EXPECT_TRUE(AudioFileTypeRows("").empty());
  // ExtList is read into 260 bytes: the rest of a longer list is not offered.
  const std::string longList = std::string(256, 'a') + ":mp3:wav";
  // 256 letters plus the colon take 257 bytes, so only "mp" fits before the last byte, and "3:wav"
  // is dropped.
  const auto cut = AudioFileTypeRows(longList);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[1].text, "mp");
}

}  // namespace
