// FFmpeg's own messages reach the "media" log, and nothing is written while it is off.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/tests/log_capture.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/standard_filters.h"

namespace {

std::string TruncatedClip() {
  const char* root = std::getenv("MORVANE_FIXTURES");
  std::ifstream in(std::string(root ? root : "fixtures") + "/media/clip.mp4", std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_GT(bytes.size(), 8192u);
  // The index of an MP4 written by a one-pass muxer comes last; without it nothing plays.
  bytes.resize(4096);
  const std::string path = ::testing::TempDir() + "truncated-clip.mp4";
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(MediaLog, FfmpegMessagesGoToTheMediaLog) {
  const std::string path = TruncatedClip();
  {
    LogCapture quiet("disc");
    ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
    EXPECT_NE(graph->RenderFile(path.c_str(), nullptr), S_OK);
    EXPECT_EQ(quiet.Text(), "");
  }
  LogCapture capture("media");
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  EXPECT_NE(graph->RenderFile(path.c_str(), nullptr), S_OK);
  const std::string text = capture.Text();
  EXPECT_NE(text.find("morvane[media] error: ffmpeg: "), std::string::npos) << text;
  std::remove(path.c_str());
}

}  // namespace
