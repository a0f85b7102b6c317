/*
 * Checks the disc layout helpers: conversion between frame counts and minute-second-frame
 * addresses, building a table of contents from a track list, and deciding whether a sector range
 * is all audio. The Mixed layout has a data track at 0, audio tracks at 200 and 300, and a
 * lead-out at 400. It feeds the last two kinds of check.
 */
#include "ripper/cdaccess/disc_layout.h"

#include <gtest/gtest.h>

namespace varnrip {
namespace {

TEST(DiscLayout, AddressesAreBinaryMinuteSecondFrame) {
  struct Case { int64_t frames; uint8_t m, s, f; };
  // 75 frames a second and 60 seconds a minute, so 776 = 10 × 75 + 26 and 4500 is one minute.
  for (const Case c : {Case{0, 0, 0, 0}, Case{150, 0, 2, 0}, Case{776, 0, 10, 26},
                       Case{4499, 0, 59, 74}, Case{4500, 1, 0, 0}, Case{333000, 74, 0, 0}}) {
    uint8_t address[4];
    FramesToAddress(c.frames, address);
    EXPECT_EQ(address[0], 0) << c.frames;
    EXPECT_EQ(address[1], c.m) << c.frames;
    EXPECT_EQ(address[2], c.s) << c.frames;
    EXPECT_EQ(address[3], c.f) << c.frames;
    EXPECT_EQ(AddressToFrames(address), c.frames);
  }
}

DiscLayout Mixed() {
  return {{{1, 0, kControlData}, {2, 200, kControlCopyPermitted}, {3, 300, 0}}, 400};
}

TEST(DiscLayout, TableOfContentsHasLeadOutAndControlBits) {
  CdTableOfContents toc;
  ASSERT_TRUE(FillTableOfContents(Mixed(), &toc));
  // 2 header bytes plus 8 bytes for each of three tracks and the lead-out.
  EXPECT_EQ(toc.dataLength[0] | toc.dataLength[1] << 8, 2 + 8 * 4);
  EXPECT_EQ(toc.firstTrack, 1);
  EXPECT_EQ(toc.lastTrack, 3);
  // ADR 1 sits in the high nibble and the control bits in the low: 0x14 for the data track, 0x12
  // for copy permitted.
  EXPECT_EQ(toc.entries[0].adrControl, 0x14);
  EXPECT_EQ(toc.entries[1].adrControl, 0x12);
  EXPECT_EQ(toc.entries[3].trackNumber, kLeadOutTrack);
  // TOC addresses add 150 frames, so sector 200 reads as 350 and the lead-out at 400 as 550.
  EXPECT_EQ(AddressToFrames(toc.entries[1].address), 350);
  EXPECT_EQ(AddressToFrames(toc.entries[3].address), 550);
}

TEST(DiscLayout, UnusableLayoutsAreRefused) {
  CdTableOfContents toc;
  EXPECT_FALSE(FillTableOfContents({{}, 100}, &toc));
  EXPECT_FALSE(FillTableOfContents({{{1, 0, 0}, {2, 0, 0}}, 100}, &toc));   // empty track
  EXPECT_FALSE(FillTableOfContents({{{1, 0, 0}, {3, 50, 0}}, 100}, &toc));  // gap in numbers
  EXPECT_FALSE(FillTableOfContents({{{1, 0, 0}}, 0}, &toc));                // no room
}

TEST(DiscLayout, AudioRangesStopAtDataTracksAndTheLeadOut) {
  struct Case { int64_t start, count; bool audio; };
  // A range must lie in audio and end at or before the lead-out. 373 + 28 runs past 400, 199 + 2
  // reaches into the data track, and an empty range is accepted at 400 but not at 401.
  for (const Case c : {Case{200, 27, true}, Case{373, 27, true}, Case{373, 28, false},
                       Case{199, 2, false}, Case{0, 1, false}, Case{-1, 1, false},
                       Case{399, 1, true}, Case{400, 0, true}, Case{401, 0, false}}) {
    EXPECT_EQ(IsAudioRange(Mixed(), c.start, c.count), c.audio) << c.start << "+" << c.count;
  }
  const DiscLayout audioOnly{{{1, 150, 0}}, 300};
  // Sectors before the first track count as audio.
  EXPECT_TRUE(IsAudioRange(audioOnly, 0, 10));  // the gap before the first track
}

}  // namespace
}  // namespace varnrip
