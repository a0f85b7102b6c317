// FFmpeg's own messages reach the "media" log, a refused file logs FFmpeg's reason, and
// nothing is written while the log is off.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "platform/base/tests/log_capture.h"
#include "platform/base/log_context.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/ffmpeg_log.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "platform/media/tests/truncated_clip.h"

extern "C" {
#include <libavutil/error.h>
}

namespace {

// The first render runs while only the "disc" log is captured, and that capture must stay empty.
// The second render runs with "media" captured and must show a line that FFmpeg itself wrote.
TEST(MediaLog, FfmpegMessagesGoToTheMediaLog) {
  // Each test writes its own clip under a distinct name, and every render of it here is expected
  // to fail.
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
  // The needle starts with the closing quote of the file's path, then "ffmpeg: " and the demuxer's
  // bracketed name. Only a line written by FFmpeg and tagged with the file it was reading can
  // match. The whole capture is printed on failure.
  EXPECT_NE(text.find("\": ffmpeg: [mov,mp4,m4a,3gp,3g2,mj2 @ "), std::string::npos) << text;
  // Only EXPECT checks come before this line, so the clip is removed even when they fail.
  std::remove(path.c_str());
}

TEST(MediaLog, ARefusedFileLogsFfmpegsReasonOnlyWhenAsked) {
  const std::string path = WriteTruncatedClip("truncated-clip-reason.mp4");
  // The expected reason ends in FfmpegErrorText of AVERROR_INVALIDDATA, so the refusal must carry
  // that particular FFmpeg code, not just any failure.
  const std::string reason =
      "\"" + path + "\": demultiplexer: cannot open the probed container: " +
      platform::media::FfmpegErrorText(AVERROR_INVALIDDATA);
  {
    // An empty name captures with logging off, so the failed render must write nothing at all.
    LogCapture off("");
    ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
    EXPECT_NE(graph->RenderFile(path.c_str(), nullptr), S_OK);
    EXPECT_EQ(off.Text(), "");
  }
  // With "all" captured, the line naming the file and the demultiplexer's refusal must appear
  // somewhere in the capture.
  LogCapture capture("all");
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  EXPECT_NE(graph->RenderFile(path.c_str(), nullptr), S_OK);
  const std::string text = capture.Text();
  EXPECT_NE(text.find(reason), std::string::npos) << text;
  std::remove(path.c_str());
}

// Two graphs opening at once (playback and the media-information worker): every line, FFmpeg's
// own too, names the graph and the file it came from.
TEST(MediaLog, LinesOfTwoGraphsAtOnceNameTheirFiles) {
  const std::string first = WriteTruncatedClip("truncated-clip-first.mp4");
  const std::string second = WriteTruncatedClip("truncated-clip-second.mp4");
  LogCapture capture("media");
  // The second graph opens on another thread under the "media information" context, so the two
  // graphs log at the same time.
  std::thread other([&] {
    const platform::log::ScopedContext context("media information");
    ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
    EXPECT_NE(graph->RenderFile(second.c_str(), nullptr), S_OK);
  });
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  EXPECT_NE(graph->RenderFile(first.c_str(), nullptr), S_OK);
  other.join();
  const std::string text = capture.Text();
  int firsts = 0, seconds = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Each line is split at its first ": ", which follows the level. The rest must start with its
    // graph's context and contain the quoted path of that graph's own file. A line that matches
    // neither file fails.
    const std::size_t level = line.find(": ");
    ASSERT_NE(level, std::string::npos) << line;
    const std::string context = line.substr(level + 2);
    const bool isFirst = context.rfind("filter graph ", 0) == 0 && context.find(" \"" + first + "\": ") != std::string::npos;
    const bool isSecond = context.rfind("media information / filter graph ", 0) == 0 &&
                          context.find(" \"" + second + "\": ") != std::string::npos;
    EXPECT_TRUE(isFirst || isSecond) << line;
    // Only lines starting with this channel and error prefix count toward the two errors expected
    // per file.
    const bool error = line.rfind("morvane[media] error: ", 0) == 0;
    firsts += isFirst && error;
    seconds += isSecond && error;
  }
  EXPECT_GE(firsts, 2) << text;  // FFmpeg's error and the demultiplexer's
  EXPECT_GE(seconds, 2) << text;
  std::remove(first.c_str());
  std::remove(second.c_str());
}

// FfmpegErrorText must return libavutil's own message text, checked for end of file and for a
// POSIX errno wrapped by AVERROR.
TEST(MediaLog, FfmpegErrorTextIsTheLibrarysOwn) {
  EXPECT_EQ(platform::media::FfmpegErrorText(AVERROR_EOF), "End of file");
  EXPECT_EQ(platform::media::FfmpegErrorText(AVERROR(ENOENT)), "No such file or directory");
}

}  // namespace
