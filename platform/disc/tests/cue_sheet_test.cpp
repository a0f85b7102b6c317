/*
 * Tests ParseCueSheet, which turns cue sheet text into files and tracks. The first test reads one
 * sheet that mixes the accepted forms and checks each value read from it. The second lists sheets
 * that must be refused, one fault each, with the fault named beside most of them. Times are
 * minutes:seconds:frames at 75 frames a second.
 */
#include "platform/disc/cue_sheet.h"

#include <gtest/gtest.h>

namespace platform::disc {
namespace {

TEST(CueSheet, ReadsFilesTracksIndexesAndGaps) {
  // The sheet begins with a UTF-8 byte order mark and uses CRLF line ends; REM and PERFORMER lines
  // must be passed over. It also has a quoted name with a space, an unquoted name, and keywords in
  // lowercase.
  const auto sheet = ParseCueSheet(
      "\xEF\xBB\xBFREM COMMENT \"x\"\r\n"
      "PERFORMER \"Someone\"\r\n"
      "FILE \"a b.bin\" BINARY\r\n"
      "  TRACK 01 MODE1/2352\r\n"
      "    INDEX 01 00:00:00\r\n"
      "  TRACK 02 AUDIO\r\n"
      "    FLAGS DCP PRE\r\n"
      "    INDEX 00 01:02:03\r\n"
      "    INDEX 01 01:04:03\r\n"
      "    INDEX 02 01:05:00\r\n"
      "FILE two.wav WAVE\r\n"
      "  track 3 audio\r\n"
      "    PREGAP 00:02:00\r\n"
      "    INDEX 01 00:00:00\r\n"
      "    POSTGAP 00:00:10\r\n");
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->files.size(), 2u);
  EXPECT_EQ(sheet->files[0].name, "a b.bin");
  EXPECT_EQ(sheet->files[1].name, "two.wav");
  EXPECT_EQ(sheet->files[1].type, CueFileType::Wave);
  ASSERT_EQ(sheet->tracks.size(), 3u);
  EXPECT_EQ(sheet->tracks[0].mode, CueTrackMode::Mode1_2352);
  const CueTrack& second = sheet->tracks[1];
  // A track's file is its zero-based position among the FILE lines, so track 2 belongs to "a
  // b.bin".
  EXPECT_EQ(second.file, 0u);
  // Times become frames as (minutes * 60 + seconds) * 75 + frames: 01:02:03 gives 62 * 75 + 3 =
  // 4653, and 01:04:03 gives 4803.
  EXPECT_EQ(second.index0, (1 * 60 + 2) * 75 + 3);
  EXPECT_EQ(second.index1, (1 * 60 + 4) * 75 + 3);
  // FLAGS DCP and PRE set these two flags; INDEX 02 leaves no mark among the values checked here.
  EXPECT_TRUE(second.copyPermitted);
  EXPECT_TRUE(second.preEmphasis);
  const CueTrack& third = sheet->tracks[2];
  EXPECT_EQ(third.number, 3);
  EXPECT_EQ(third.file, 1u);
  // PREGAP 00:02:00 is 2 * 75 = 150 frames, and POSTGAP 00:00:10 is 10 frames.
  EXPECT_EQ(third.pregap, 150);
  EXPECT_EQ(third.postgap, 10);
  // The third track has no INDEX 00 line, so its index0 tests false.
  EXPECT_FALSE(third.index0);
}

TEST(CueSheet, RefusesSheetsThatCannotBeRead) {
  // The unmarked cases are an INDEX 00 later than its INDEX 01, a negative minute field, a time
  // with only two fields, and a PREGAP not in minutes:seconds:frames. Seconds must stay below 60
  // and frames below 75, and track numbers must run from 1 to 99 and rise.
  const char* cases[] = {
      "",                                                                  // no track
      "TRACK 01 AUDIO\nINDEX 01 00:00:00\n",                               // no FILE
      "FILE a.bin BINARY\nTRACK 01 AUDIO\n",                               // no INDEX 01
      "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n",            // only INDEX 00
      "FILE a.mp3 MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",               // file type
      "FILE a.bin BINARY\nTRACK 01 CDG\nINDEX 01 00:00:00\n",              // track mode
      "FILE a.wav WAVE\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",         // data in a WAVE
      "FILE a.bin BINARY\nTRACK 00 AUDIO\nINDEX 01 00:00:00\n",            // number 0
      "FILE a.bin BINARY\nTRACK 100 AUDIO\nINDEX 01 00:00:00\n",           // number 100
      "FILE a.bin BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"
      "TRACK 02 AUDIO\nINDEX 01 00:01:00\n",                               // numbers not rising
      "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:05:00\n"
      "TRACK 02 AUDIO\nINDEX 01 00:01:00\n",                               // going back
      "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:02:00\nINDEX 01 00:01:00\n",
      "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:01:00\nINDEX 00 00:02:00\n",  // INDEX 00 after 01
      "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:60:00\n",            // 60 seconds
      "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:75\n",            // 75 frames
      "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 -1:00:00\n",
      "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00\n",
      "FILE a.bin BINARY\nINDEX 01 00:00:00\n",                            // index outside a track
      "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n"
      "FILE b.bin BINARY\nINDEX 01 00:00:00\n",                            // a track across files
      "FILE a.bin BINARY\nTRACK 01 AUDIO\nPREGAP 1:2\nINDEX 01 00:00:00\n",
  };
  // Each case must give no sheet; the failing text is printed with the failure.
  for (const char* text : cases) EXPECT_FALSE(ParseCueSheet(text)) << text;
}

}  // namespace
}  // namespace platform::disc
