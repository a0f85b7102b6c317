/*
 * Writes four skin packages, each into a folder of its own and each failing to load in a different
 * way. The skin.ini files and broken pictures are written as literal bytes, while the bitmaps come
 * from a small BMP writer that lays out the 54-byte header in little-endian order before the
 * pixels. HostileSkinNames must list exactly the folder names WriteHostileSkins writes, so the two
 * change together.
 */
#include "tests/support/hostile_skins.h"

#include <cstdint>
#include <fstream>

namespace test_support {
namespace {
// Shared skin.ini for the two skins whose main.bmp and mask.bmp are written beside it.
constexpr const char* kPictures = "[MAINSKIN_SETUP]\nMainBMP=main.bmp\nMaskBMP=mask.bmp\n";

void WriteSkinFile(const std::filesystem::path& path, const std::string& bytes) {
  // Makes the skin's folder first, so a skins folder that does not exist yet still works.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  // Lowest byte first: PutLe(out, 54, 4) appends 36 00 00 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit BMP of 8 x 4 pixels, all of one grey level.
std::string UniformBitmap(unsigned char level) {
  constexpr int kWidth = 8, kHeight = 4, kRow = kWidth * 3;
  std::string out = "BM";
  // File size: 54 header bytes plus 24 × 4 = 96 pixel bytes, 150 in all; rows of 24 bytes are
  // already a multiple of four, so no row padding is needed.
  PutLe(out, 54 + kRow * kHeight, 4);
  PutLe(out, 0, 4);
  // Pixels start at 54: the 14-byte file header plus the 40-byte info header.
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, kWidth, 4);
  PutLe(out, kHeight, 4);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  // Compression, image size, both resolutions and both palette counts, all zero.
  for (int i = 0; i < 6; ++i) PutLe(out, 0, 4);
  // Every byte is `level`, so each pixel is the grey (level, level, level).
  out.append(static_cast<std::size_t>(kRow * kHeight), static_cast<char>(level));
  return out;
}
}  // namespace

std::vector<std::string> HostileSkinNames() { return {"empty", "no-picture", "not-pictures", "white-mask"}; }

void WriteHostileSkins(const std::filesystem::path& skinsFolder) {
  WriteSkinFile(skinsFolder / "empty" / "skin.ini", "");
  WriteSkinFile(skinsFolder / "no-picture" / "skin.ini", "[MAINSKIN_SETUP]\nMainBMP=missing.bmp\nMaskBMP=mask.bmp\n");
  WriteSkinFile(skinsFolder / "no-picture" / "mask.bmp", UniformBitmap(0));
  WriteSkinFile(skinsFolder / "not-pictures" / "skin.ini", kPictures);
  WriteSkinFile(skinsFolder / "not-pictures" / "main.bmp", "BM these bytes are no picture at all");
  // No "BM" signature at all, unlike main.bmp, whose signature is right but whose header is not.
  WriteSkinFile(skinsFolder / "not-pictures" / "mask.bmp", std::string(300, '\x7f'));
  WriteSkinFile(skinsFolder / "white-mask" / "skin.ini", kPictures);
  WriteSkinFile(skinsFolder / "white-mask" / "main.bmp", UniformBitmap(0));
  WriteSkinFile(skinsFolder / "white-mask" / "mask.bmp", UniformBitmap(255));
}

}  // namespace test_support
