// File type names and MIME types: local files by content and name, other paths by name.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/ui/file_types.h"
#include "platform/ui/window.h"

namespace {

TEST(FileTypes, LocalFilesMustExistOtherPathsAreJudgedByName) {
  platform::ui::EnsureApplication();
  std::string pattern = (std::filesystem::temp_directory_path() / "file-types-XXXXXX").string();
  ASSERT_TRUE(::mkdtemp(pattern.data()));
  const std::filesystem::path folder = pattern;
  const auto wave = folder / "tone.wav";
  std::ofstream(wave) << "RIFF\x24\x00\x00\x00WAVEfmt ";

  EXPECT_FALSE(platform::ui::FileTypeOf((folder / "missing.wav").string(), true));
  EXPECT_FALSE(platform::ui::FileTypeOf(folder.string(), true));  // a folder

  const auto waveType = platform::ui::FileTypeOf(wave.string(), true);
  ASSERT_TRUE(waveType);
  EXPECT_EQ(0u, waveType->mimeType.rfind("audio/", 0)) << waveType->mimeType;
  EXPECT_FALSE(waveType->name.empty());

  const auto unknownType = platform::ui::FileTypeOf("E:\\data.xyz", false);
  ASSERT_TRUE(unknownType);
  EXPECT_EQ("XYZ 文件", unknownType->name);
  EXPECT_TRUE(unknownType->mimeType.empty());

  // A disc's track is not a local file: its name decides.
  const auto track = platform::ui::FileTypeOf("E:\\MPEGAV\\AVSEQ01.DAT", false);
  ASSERT_TRUE(track);
  EXPECT_EQ("DAT 文件", track->name);
  const auto clip = platform::ui::FileTypeOf("E:\\clips\\a.mpg", false);
  ASSERT_TRUE(clip);
  EXPECT_EQ("video/mpeg", clip->mimeType);
  std::filesystem::remove_all(folder);
}

}  // namespace
