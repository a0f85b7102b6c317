// FFmpeg's own messages reach the "media" log, a refused file logs FFmpeg's reason, and
// nothing is written while the log is off.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/base/tests/log_capture.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/ffmpeg_log.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "platform/media/tests/truncated_clip.h"

extern "C" {
#include <libavutil/error.h>
}

namespace {

TEST(MediaLog, FfmpegMessagesGoToTheMediaLog) {
  const std::string path = WriteTruncatedClip("truncated-clip-messages.mp4");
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

TEST(MediaLog, ARefusedFileLogsFfmpegsReasonOnlyWhenAsked) {
  const std::string path = WriteTruncatedClip("truncated-clip-reason.mp4");
  const std::string reason =
      "morvane[media] error: demultiplexer: cannot open the probed container: " +
      platform::media::FfmpegErrorText(AVERROR_INVALIDDATA);
  {
    LogCapture off("");
    ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
    EXPECT_NE(graph->RenderFile(path.c_str(), nullptr), S_OK);
    EXPECT_EQ(off.Text(), "");
  }
  LogCapture capture("all");
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  EXPECT_NE(graph->RenderFile(path.c_str(), nullptr), S_OK);
  const std::string text = capture.Text();
  EXPECT_NE(text.find(reason), std::string::npos) << text;
  std::remove(path.c_str());
}

TEST(MediaLog, FfmpegErrorTextIsTheLibrarysOwn) {
  EXPECT_EQ(platform::media::FfmpegErrorText(AVERROR_EOF), "End of file");
  EXPECT_EQ(platform::media::FfmpegErrorText(AVERROR(ENOENT)), "No such file or directory");
}

}  // namespace
