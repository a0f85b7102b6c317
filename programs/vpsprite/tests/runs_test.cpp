// Command lines, codec checks, batch runs, sorting, the single file's points, progress texts
// and the countdown.
#include <gtest/gtest.h>

#include "programs/vpsprite/core/command_line.h"
#include "programs/vpsprite/core/conversion_runs.h"
#include "programs/vpsprite/core/progress_text.h"

namespace {

TEST(CommandLine, OnlyARecognisedPrefixIsUsed) {
  struct Case {
    const char* text;
    std::optional<int> page;
    const char* file;
    const char* drive;
  } cases[] = {
      {"file:/m/clip.mpg", 0, "/m/clip.mpg", ""},
      {"FILE:/m/Clip.MPG", 0, "/m/Clip.MPG", ""},
      {"disk:E:\\", 2, "", "E:\\"},
      {"DiSk:E:\\", 2, "", "E:\\"},
      {"", std::nullopt, "", ""},
      {"fil", std::nullopt, "", ""},
      {"file:", 0, "", ""},
      {"/m/clip.mpg", std::nullopt, "", ""},
      {"http://x/clip.mpg", std::nullopt, "", ""},
  };
  // Prefixes match in any letter case. A text without a recognised prefix gives no page and empty
  // fields, while "file:" alone still selects page 0 with an empty path.
  for (const Case& c : cases) {
    const ConverterCommandLine line = ParseConverterCommandLine(c.text);
    EXPECT_EQ(c.page, line.sourcePage) << c.text;
    EXPECT_EQ(c.file, line.filePath) << c.text;
    EXPECT_EQ(c.drive, line.driveText) << c.text;
  }
}

TEST(CodecCheck, WithNoCodecsInstalledEveryCompressedTypeIsRefused) {
  const EncoderLookup none = [](const char*) { return false; };
  const VideoCompressorList::Installed noVideo = [](const VideoCompressorSpec&) { return false; };
  // Both lists use lookups that find nothing, so the pages have neither a compressor nor an audio
  // encoder to select.
  Mpeg4OptionsState mpeg4{AudioFormatList(none), VideoCompressorList(noVideo)};
  AviOptionsState avi{AudioFormatList(none), VideoCompressorList(noVideo)};
  Mp3OptionsState mp3{AudioFormatList(none)};
  EXPECT_EQ("尚未安装支持此种模式下的 MPEG4 编码器\n建议重新安装MorvaneLumora III",
            CheckOutputCodecs(OutputType::kMpeg4, mpeg4, avi, mp3));
  EXPECT_EQ("未选定合适的视频编码器", CheckOutputCodecs(OutputType::kAvi, mpeg4, avi, mp3));
  EXPECT_EQ("尚未安装合适的 MP3 编码器", CheckOutputCodecs(OutputType::kMp3, mpeg4, avi, mp3));
  // An empty message means the type may run, and here WAVE is not refused.
  EXPECT_EQ("", CheckOutputCodecs(OutputType::kWave, mpeg4, avi, mp3));

  // A compressor but no MP3 encoder: the second message of each type.
  Mpeg4OptionsState videoOnly{AudioFormatList(none)};
  AviOptionsState aviVideoOnly{AudioFormatList(none)};
  EXPECT_EQ("尚未安装合适的 MP3 编码器", CheckOutputCodecs(OutputType::kMpeg4, videoOnly, aviVideoOnly, mp3));
  EXPECT_EQ("未选定合适的音频编码器", CheckOutputCodecs(OutputType::kAvi, videoOnly, aviVideoOnly, mp3));
}

// Every path gets the type name "MPEG". checkedOnly makes a list of the Video CD kind.
SourceList ListOf(std::initializer_list<const char*> paths, bool checkedOnly = false) {
  SourceList list(checkedOnly);
  for (const char* p : paths) list.Add(p, "MPEG");
  return list;
}

TEST(BatchRun, AFailedItemIsPendingAgainForTheNextStart) {
  SourceList list = ListOf({"/a", "/b", "/c"});
  std::vector<std::string> ran;
  BatchHooks hooks{[&](const std::string& path) {
                     ran.push_back(path);
                     return path == "/b" ? ConversionResult::kFailed : ConversionResult::kConverted;
                   },
                   {}};
  // Only /b fails, so the first run converts two of the three rows.
  BatchOutcome first = RunBatchList(list, hooks);
  EXPECT_EQ(2, first.converted);
  EXPECT_EQ((std::vector<std::string>{"/a", "/b", "/c"}), ran);
  EXPECT_EQ(kStatusFailure, list.Items()[1].status);
  ran.clear();
  // The second start runs only /b: the failed row is pending again, and because it fails again
  // nothing is converted.
  BatchOutcome second = RunBatchList(list, hooks);
  EXPECT_EQ(std::vector<std::string>{"/b"}, ran);
  EXPECT_EQ(0, second.converted);
  EXPECT_FALSE(second.nothingPending);
}

TEST(BatchRun, AfterAnAllSuccessRunASecondStartFindsNothing) {
  SourceList list = ListOf({"/a", "/b"});
  int runs = 0;
  BatchHooks hooks{[&](const std::string&) { ++runs; return ConversionResult::kConverted; }, {}};
  EXPECT_EQ(2, RunBatchList(list, hooks).converted);
  // The second start finds no pending row and does not call the converter, so runs stays 2.
  EXPECT_TRUE(RunBatchList(list, hooks).nothingPending);
  EXPECT_EQ(2, runs);
}

TEST(BatchRun, ASkipAsksWhetherToStopOnlyWhileItemsArePending) {
  for (bool stop : {true, false}) {
    SourceList list = ListOf({"/a", "/b", "/c"});
    std::vector<int> asked;
    BatchHooks hooks{[](const std::string&) { return ConversionResult::kSkipped; },
                     [&](int pending) { asked.push_back(pending); return stop; }};
    const BatchOutcome outcome = RunBatchList(list, hooks);
    EXPECT_EQ(stop, outcome.stopped);
    // The last skip has nothing left pending and asks nothing.
    EXPECT_EQ((stop ? std::vector<int>{2} : std::vector<int>{2, 1}), asked);
  }
}

TEST(BatchRun, OnlyCheckedItemsOfAVideoCdCount) {
  SourceList list = ListOf({"E:\\MPEGAV\\AVSEQ01.DAT", "E:\\MPEGAV\\AVSEQ02.DAT"}, true);
  // Rows of a checked-only list start checked. Unchecking row 0 leaves row 1 as the only pending
  // row.
  list.Items()[0].checked = false;
  EXPECT_EQ(1, list.CountPending());
  EXPECT_EQ(1, list.NextPending());
  list.Items()[1].checked = false;
  // With every row unchecked nothing counts, so the run reports nothing pending.
  EXPECT_TRUE(RunBatchList(list, {[](const std::string&) { return ConversionResult::kConverted; }, {}}).nothingPending);
}

TEST(SourceListSort, ClicksToggleAscendingAndDescending) {
  SourceList list = ListOf({"/b", "/A", "/c"});
  EXPECT_EQ(2, list.SortCode());
  // From code 2, a first click on column 0 gives 1: ascending and ignoring case, so "/A" < "/b" <
  // "/c".
  list.SortByColumn(0);
  EXPECT_EQ(1, list.SortCode());
  EXPECT_EQ("/A", list.Items()[0].path);
  EXPECT_EQ("/c", list.Items()[2].path);
  // A second click on the same column gives 2, descending: "/c", "/b", "/A".
  list.SortByColumn(0);
  EXPECT_EQ(2, list.SortCode());
  EXPECT_EQ("/c", list.Items()[0].path);
  list.SetItemStatus(2, true);  // "/A"
  // Column 2 compares the status text. A click there gives 5, and a later click on column 1 gives
  // 3, its odd code.
  list.SortByColumn(2);
  EXPECT_EQ(5, list.SortCode());
  list.SortByColumn(1);
  EXPECT_EQ(3, list.SortCode());
}

TEST(SelectionPoints, StartAndEndEdgeCases) {
  SelectionPoints points;
  points.Reset(10000);
  EXPECT_EQ(0u, points.EndTime());  // the full length converts to the end
  // A start equal to the length is refused. An end must lie after the start, so once the start is
  // 2000, the ends 2000 and 1000 are refused.
  EXPECT_FALSE(points.SetStart(10000));
  EXPECT_TRUE(points.SetStart(2000));
  EXPECT_FALSE(points.SetEnd(2000));
  EXPECT_FALSE(points.SetEnd(1000));
  EXPECT_TRUE(points.SetEnd(8000));
  // A start may not reach the end either: 8000 is refused while the end is 8000, and the earlier
  // start stays.
  EXPECT_FALSE(points.SetStart(8000));
  EXPECT_EQ(2000u, points.Start());
  EXPECT_EQ(8000u, points.EndTime());
}

TEST(Preview, ThePictureKeepsItsAspectInsideTheArea) {
  struct Case {
    long width, height;
    RECT expected;
  };
  const RECT area{10, 20, 210, 170};  // 200 x 150
  // 352x288 is narrower than 4:3, so it takes the full height 150 and a width of 150*352/288 = 183
  // after truncation, with left 10 + 17/2 = 18. 640x360 takes the full width 200 and a height of
  // 200*360/640 = 112 after truncation, with top 20 + 19 = 39.
  const Case cases[] = {
      {352, 288, {(200 - 183) / 2 + 10, 20, (200 - 183) / 2 + 10 + 183, 170}},  // taller than 4:3: full height
      {320, 240, {10, 20, 210, 170}},                                            // exactly the area's shape
      {640, 360, {10, 20 + (150 - 112) / 2, 210, 20 + (150 - 112) / 2 + 112}},  // wide: full width
      {0, 0, area},                                                              // no size: the whole area
  };
  for (const Case& c : cases) {
    const RECT fitted = FitPreview(area, c.width, c.height);
    EXPECT_EQ(c.expected.left, fitted.left) << c.width;
    EXPECT_EQ(c.expected.top, fitted.top) << c.width;
    EXPECT_EQ(c.expected.right, fitted.right) << c.width;
    EXPECT_EQ(c.expected.bottom, fitted.bottom) << c.width;
  }
}

TEST(ProgressText, PercentElapsedAndRemaining) {
  // The input is in hundredths of a percent: 4567 gives "45.67 %", and 12000 shows as "100.00 %".
  EXPECT_EQ("45.67 %", FormatProgressPercent(4567));
  EXPECT_EQ("0.00 %", FormatProgressPercent(0));
  EXPECT_EQ("100.00 %", FormatProgressPercent(12000));
  // Times are in milliseconds: 3661000 is one hour, one minute and one second.
  EXPECT_EQ("01:01:01", FormatElapsed(3661000));
  // FormatRemaining gives no estimate at 100. At 5000 after 60000 ms, the remaining time equals
  // the elapsed minute. At 10000, nothing remains.
  EXPECT_EQ("", FormatRemaining(100, 60000));
  EXPECT_EQ("00:01:00", FormatRemaining(5000, 60000));
  EXPECT_EQ("00:00:00", FormatRemaining(10000, 60000));
  EXPECT_EQ("00 : 01 : 05", FormatPageTime(65000));
}

TEST(Countdown, EndsOnThe31stTick) {
  ShutdownCountdown countdown;
  // Each of the kSteps ticks returns false and raises Position by one; the tick after them returns
  // true.
  for (int i = 1; i <= ShutdownCountdown::kSteps; ++i) {
    EXPECT_FALSE(countdown.Tick());
    EXPECT_EQ(i, countdown.Position());
  }
  EXPECT_TRUE(countdown.Tick());
}

}  // namespace
