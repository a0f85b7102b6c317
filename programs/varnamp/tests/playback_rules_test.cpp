/*
 * Tests the pure playback rules: the step after an item ends, the daily schedule check, 64-bit
 * position and percent arithmetic, title and length texts, CD track URL parsing, and the address
 * handed to the player. The schedule tests pin TZ to UTC so that local seconds of day equal UTC
 * ones.
 */
#include "programs/varnamp/core/playback_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace varnamp {
namespace {

// The list is asked only when its answer matters. With loop off, an answer of 0 means the list
// wrapped, so playback stops; random without loop stops without asking at all.
TEST(StepAfterItem, LoopModeAndOrderDecide) {
  using S = ItemEndStep;
  const struct {
    bool loop, random;
    int next;  // what the list answers (-1 empty, 0 wrapped to the first)
    S expected;
    bool asksList;
  } cases[] = {
      {true, false, 3, S::PlayCurrent, true},  {true, false, 0, S::PlayCurrent, true},  // the last plays the first
      {true, false, -1, S::Stop, true},        {true, true, 0, S::PlayCurrent, true},
      {true, true, 2, S::PlayCurrent, true},   {true, true, -1, S::Stop, true},
      {false, true, 2, S::Stop, false},  // random without loop plays one item
      {false, false, 2, S::PlayCurrent, true}, {false, false, 0, S::Stop, true},  // wrapped: stop
      {false, false, -1, S::Stop, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loop << c.random << c.next);
    bool asked = false;
    EXPECT_EQ(StepAfterItem(c.loop, c.random, [&] { asked = true; return c.next; }), c.expected);
    EXPECT_EQ(asked, c.asksList);
  }
}

class Schedule : public ::testing::Test {
 protected:
  // setenv, unsetenv and tzset are POSIX. The old TZ, or its absence, is saved so TearDown can
  // restore exactly that.
  void SetUp() override {
    const char* old = std::getenv("TZ");
    oldTz_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (oldTz_) setenv("TZ", oldTz_->c_str(), 1); else unsetenv("TZ");
    tzset();
  }
  std::optional<std::string> oldTz_;
};

TEST_F(Schedule, FiresOnceWhenTheTargetFallsInTheTicksInterval) {
  const std::time_t day = 1'700'006'400;  // 2023-11-15 00:00:00 UTC
  const int target = 23 * 3600 + 30 * 60;  // 23:30:00
  const std::time_t at = day + target;
  const struct {
    std::time_t previous, now;
    bool due;
  } cases[] = {
      {at - 1, at, true},          // the tick on the second
      {at - 2, at + 1, true},      // the tick on the second was skipped
      {at, at + 1, false},         // already past: only once
      {at - 3, at - 1, false},     // not yet
      {at - 1, at - 1, false},     // no time passed
      {at + 5, at - 5, false},     // the clock went back
      {0, at, false},              // before the first tick
      {at - 86400 - 1, at - 86400 + 1, true},  // any day
      {day - 10, day + 10, false}, // midnight is not the target
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.previous - day << " .. " << c.now - day);
    EXPECT_EQ(ScheduleDue(c.previous, c.now, target), c.due);
  }
  // Across midnight: a target of 00:00:05 between 23:59:58 and 00:00:07.
  EXPECT_TRUE(ScheduleDue(day - 2, day + 7, 5));
  // 86399 is 23:59:59, one second before midnight, which also falls inside this interval.
  EXPECT_TRUE(ScheduleDue(day - 2, day + 7, 86399));
  EXPECT_EQ(LocalSecondOfDay(at), target);
}

// Products are computed in 64 bits, because 30,000,000 times 100 and 2,000,000,000 times 90 exceed
// 32 bits. Percents are clamped to 0..100, a zero length gives 0, and positions never pass the
// length. 50 percent of 200000 ms is 100 s, shown as 01:40.
TEST(Positions, SixtyFourBitArithmetic) {
  EXPECT_EQ(PercentOfLength(100000, 200000), 50);
  EXPECT_EQ(PercentOfLength(30'000'000, 40'000'000), 75);  // x 100 overflows 32 bits
  EXPECT_EQ(PercentOfLength(5, 0), 0);
  EXPECT_EQ(PercentOfLength(-5, 100), 0);
  EXPECT_EQ(PercentOfLength(300, 100), 100);
  EXPECT_EQ(PositionAtPercent(50, 200000), 100000);
  EXPECT_EQ(PositionAtPercent(90, 2'000'000'000), 1'800'000'000);  // value x length overflows 32 bits
  EXPECT_EQ(PositionAtPercent(150, 1000), 1000);
  EXPECT_EQ(MinutesSecondsText(PositionAtPercent(50, 200000) / 1000), "01:40");
  EXPECT_EQ(MinutesSecondsText(3600 + 61), "01:01");  // hours are dropped
  EXPECT_EQ(MinutesSecondsText(0), "00:00");
}

// Lengths under a minute show as two digits, and the first field of minutes or hours is
// space-padded. The item index is shown plus one.
TEST(Texts, TitleLinesAndLengths) {
  const struct {
    int seconds;
    const char* text;
  } lengths[] = {{0, "00"}, {7, "07"}, {59, "59"}, {60, " 1:00"}, {754, "12:34"}, {3600, " 1:00:00"},
                 {36000 + 61, "10:01:01"}};
  for (const auto& c : lengths)
    EXPECT_EQ(FileTitleLine(0, "Song", c.seconds), std::string(" 当前曲目信息 : 1. Song [") + c.text + "] ") << c.seconds;
  EXPECT_EQ(FileTitleLine(2, "无题", -1), " 当前曲目信息 : 3. 无题 ") << "an unknown length is not shown";
  EXPECT_EQ(CdTitleLine(11, CdTrackTitle(12)), " 当前曲目信息 : 12. CD 音轨 12 ");
  EXPECT_EQ(MakeCdTrackUrl('E', 3), "cda://E,3");
}

// Scheme and letter are matched regardless of case, and the letter is uppercased. The track is
// read from the digits after the comma up to the first other character, so 1x gives 1. Track 0,
// negatives, overflow and letters not among the drive roots are refused, and an empty drive list
// refuses everything.
TEST(CdTrackUrls, OnlyASingleKnownLetter) {
  const std::vector<std::string> drives{"D:\\", "E:\\"};
  const struct {
    const char* url;
    std::optional<CdTrackItem> expected;
  } cases[] = {
      {"cda://E,3", CdTrackItem{'E', 3}},
      {"CDA://e,12", CdTrackItem{'E', 12}},
      {"cda://D,1x", CdTrackItem{'D', 1}},
      {"cda://F,3", std::nullopt},                 // no such drive
      {"cda://E:\\,3", std::nullopt},              // more than a letter
      {"cda://../../etc,3", std::nullopt},
      {"cda://E,0", std::nullopt},
      {"cda://E,", std::nullopt},
      {"cda://E,-2", std::nullopt},
      {"cda://E3", std::nullopt},
      {"cda://,3", std::nullopt},
      {"file://E,3", std::nullopt},
      {"cda://E,99999999999", std::nullopt},       // no overflow into a small number
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCdTrackUrl(c.url, drives), c.expected) << c.url;
  EXPECT_EQ(ParseCdTrackUrl("cda://E,3", {}), std::nullopt);
}

TEST(PlayAddress, FilesStreamsAndDamagedEntries) {
  EXPECT_EQ(PlayAddressOf("file:///music/a.mp3"), "file:/music/a.mp3");
  EXPECT_EQ(PlayAddressOf("FILE:///music/a.mp3"), "file:/music/a.mp3");
  EXPECT_EQ(PlayAddressOf("http://example.com/a.mp3"), "http://example.com/a.mp3");
  EXPECT_EQ(PlayAddressOf("rtp://239.0.0.1:5004"), "rtp://239.0.0.1:5004");
  EXPECT_EQ(PlayAddressOf(""), std::nullopt);
  EXPECT_EQ(PlayAddressOf("file://"), std::nullopt);
  EXPECT_EQ(PlayAddressOf("/music/a.mp3"), std::nullopt);
  EXPECT_EQ(PlayAddressOf("ftp://example.com/a.mp3"), std::nullopt);
}

}  // namespace
}  // namespace varnamp
