// A copy of the fixture clip.mp4 cut before its index: FFmpeg refuses to open it. Tests that
// run side by side give their copies different names.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

inline std::string WriteTruncatedClip(const std::string& name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  std::ifstream in(std::string(root ? root : "fixtures") + "/media/clip.mp4", std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_GT(bytes.size(), 8192u);
  // The index of an MP4 written by a one-pass muxer comes last; without it nothing plays.
  bytes.resize(4096);
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}
