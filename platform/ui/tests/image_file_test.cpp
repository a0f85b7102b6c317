#include "platform/ui/image_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "platform/ui/gdi.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// 2 x 2 pixels of RGB 0x0080FF.
Bytes TinyBmp() {
  // clang-format off
  return {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                     // file header
          40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,  // info header
          0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0xFF, 0x80, 0x00, 0xFF, 0x80, 0x00, 0, 0,  // two rows, padded to 4 bytes
          0xFF, 0x80, 0x00, 0xFF, 0x80, 0x00, 0, 0};
  // clang-format on
}

Bytes TinyPng() {
  return {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
          0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00,
          0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x68, 0xf8, 0x0f, 0x42, 0x10, 0x0a, 0x00, 0x25, 0xf6,
          0x05, 0xfd, 0xa0, 0x72, 0x9f, 0xcb, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
}

std::string Write(const QTemporaryDir& dir, const char* name, const Bytes& bytes) {
  const std::string path = (std::filesystem::path(dir.path().toStdString()) / name).string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

bool AnImagePluginIsLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("/imageformats/") != std::string::npos;
}

void ExpectTinyPicture(const QImage& image) {
  ASSERT_EQ(image.size(), QSize(2, 2));
  EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, 0x0080FFu);
}

// Skin pictures are read without loading every image plugin (and their libraries) to ask
// whether one of them knows the file.
TEST(ImageFile, BmpAndPngFilesAreReadWithoutLoadingImagePlugins) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Run with the whole test program in one process (the TSan pass), an earlier test may have
  // loaded a plugin already; ctest runs this test in a process of its own.
  if (AnImagePluginIsLoaded()) GTEST_SKIP() << "an image plugin was loaded before this test";
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadFile(Write(dir, "skin.bmp", TinyBmp())));
  ExpectTinyPicture(bitmap.Image());
  ExpectTinyPicture(platform::ui::ReadImageFile(QString::fromStdString(Write(dir, "art.png", TinyPng()))));
  EXPECT_FALSE(AnImagePluginIsLoaded());
}

TEST(ImageFile, AFileWhoseContentDoesNotMatchItsNameIsStillRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ExpectTinyPicture(platform::ui::ReadImageFile(QString::fromStdString(Write(dir, "really-a-png.bmp", TinyPng()))));
  ExpectTinyPicture(platform::ui::ReadImageFile(QString::fromStdString(Write(dir, "no-suffix", TinyBmp()))));
  EXPECT_TRUE(platform::ui::ReadImageFile(QString::fromStdString(Write(dir, "empty.png", {}))).isNull());
}

}  // namespace
