// A file the engine cannot open leaves its reason in the log when MORVANE_DEBUG asks for
// it, and nothing at all otherwise.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/interface/ivm_player.h"
#include "platform/base/tests/log_capture.h"
#include "platform/media/ffmpeg/ffmpeg_log.h"
#include "platform/media/tests/truncated_clip.h"

extern "C" {
#include <libavutil/error.h>
}

namespace {

// Creates a fresh engine for a single open, then closes and releases it before returning, so each
// capture covers a whole create-open-close cycle.
int OpenWithEngine(const std::string& address) {
  IVMPlayer* engine = nullptr;
  EXPECT_EQ(CreateVMPlayer(&engine), S_OK);
  if (!engine) return -1;
  const int result = engine->Open(address.c_str());
  engine->Close(0);
  engine->Release();
  return result;
}

TEST(OpenFailureLog, TheCauseIsLoggedOnlyWhenAsked) {
  const std::string path = WriteTruncatedClip("damaged-clip.mp4");
  const std::string address = "file:" + path;
  {
    // With an empty selection logging is off, and even the failed open must leave no text.
    LogCapture off("");
    EXPECT_EQ(OpenWithEngine(address), kPlayerFailed);
    EXPECT_EQ(off.Text(), "");
  }
  LogCapture all("all");
  EXPECT_EQ(OpenWithEngine(address), kPlayerFailed);
  const std::string text = all.Text();
  // The expected lines follow the failure from the engine's Open, through the choice of the filter
  // graph source, to the demultiplexer's refusal, which quotes the file path and FFmpeg's text for
  // AVERROR_INVALIDDATA.
  for (const std::string& expected :
       {"morvane[engine] error: Open " + address + ": the source refused it (result 1)",
        "morvane[engine] info: " + address + ": goes to the filter graph source",
        std::string("morvane[media] error: playback / filter graph "),
        " \"" + path + "\": demultiplexer: cannot open the probed container: " +
            platform::media::FfmpegErrorText(AVERROR_INVALIDDATA)})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin\n" << text;
  std::remove(path.c_str());
}

TEST(OpenFailureLog, AMissingMp3SaysWhyItDoesNotPlay) {
  const std::string address = "file:" + ::testing::TempDir() + "no-such-song.mp3";
  LogCapture all("engine");
  IVMPlayer* engine = nullptr;
  ASSERT_EQ(CreateVMPlayer(&engine), S_OK);
  // Open of a missing file may succeed and leave the failure to Play; either way the engine log
  // must name the missing file.
  if (engine->Open(address.c_str()) == kPlayerOk) {
    EXPECT_NE(engine->Play(0), kPlayerOk);
  }
  engine->Close(0);
  engine->Release();
  const std::string text = all.Text();
  EXPECT_NE(text.find("cannot open the file: No such file or directory"), std::string::npos) << text;
}

}  // namespace
