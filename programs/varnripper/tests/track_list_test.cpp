/*
 * Checks BuildTrackList against tables of contents built in memory, and ShiftCheckRangeStart
 * against tables of check-box states. MakeToc turns a list of tracks and a lead-out sector into
 * the raw table a drive would return. Each track-list test then reads back the captions, sector
 * ranges, lengths, sizes and the enabled flag.
 */
#include <gtest/gtest.h>

#include "programs/varnripper/core/track_list.h"
#include "ripper/cdaccess/disc_layout.h"

namespace varnripper {
namespace {

struct TocTrack {
  int number;
  int sector;
  bool data = false;
};

// Each address is stored 150 frames past its sector, which is the two-second offset between a
// sector number and a disc address, so the builder must take it off again. The 0xAA entry written
// after the last track is the lead-out.
CdTableOfContents MakeToc(std::initializer_list<TocTrack> tracks, int leadOut) {
  CdTableOfContents toc{};
  int k = 0;
  for (const TocTrack& t : tracks) {
    if (k == 0) toc.firstTrack = static_cast<uint8_t>(t.number);
    toc.lastTrack = static_cast<uint8_t>(t.number);
    toc.entries[k].trackNumber = static_cast<uint8_t>(t.number);
    // Data tracks get 0x14 in the control byte and audio tracks get 0x10, which lets a case mark a
    // track as data.
    toc.entries[k].adrControl = t.data ? 0x14 : 0x10;
    varnrip::FramesToAddress(t.sector + 150, toc.entries[k].address);
    ++k;
  }
  toc.entries[k].trackNumber = 0xAA;
  varnrip::FramesToAddress(leadOut + 150, toc.entries[k].address);
  return toc;
}

TEST(TrackList, UnreadableTableAsksForADisc) {
  const TrackListing listing = BuildTrackList(nullptr, 'E');
  ASSERT_EQ(listing.items.size(), 1u);
  EXPECT_EQ(listing.items[0].caption, "请插入CD唱片");
  EXPECT_FALSE(listing.enabled);
}

TEST(TrackList, TracksEndWhereTheNextStartsWithTheirLastSectorIncluded) {
  // Track 2 starts at 15010 sectors. At 75 sectors per second that is 200.13 s, shown as 03:20,
  // and 15010 × 2352 bytes is 33.67 MB.
  const auto toc = MakeToc({{1, 0}, {2, 4500 * 3 + 75 * 20 + 10}}, 4500 * 5);
  const TrackListing listing = BuildTrackList(&toc, 'E');
  ASSERT_EQ(listing.items.size(), 2u);
  EXPECT_TRUE(listing.enabled);
  const TTrackInfo& first = listing.items[0].info;
  EXPECT_EQ(listing.items[0].caption, "曲目 1");
  EXPECT_EQ(first.StartSector, 0);
  EXPECT_EQ(first.EndSector, 4500 * 3 + 75 * 20 + 10);
  EXPECT_EQ(first.LengthText, "03:20");
  EXPECT_EQ(listing.items[0].sizeText, "33.67 MB");
  EXPECT_EQ(first.CdaFileName, "E:\\Track01.cda");
  EXPECT_EQ(listing.items[1].info.EndSector, 4500 * 5);
  EXPECT_EQ(listing.items[1].info.TrackNumber, 2);
}

TEST(TrackList, ADiscStartingAtTrackFiveKeepsItsNumbersByPosition) {
  const auto toc = MakeToc({{5, 0}, {6, 80}}, 170);
  const TrackListing listing = BuildTrackList(&toc, 'G');
  ASSERT_EQ(listing.items.size(), 2u);
  EXPECT_EQ(listing.items[0].caption, "曲目 5");
  EXPECT_EQ(listing.items[0].info.TrackNumber, 5);
  EXPECT_EQ(listing.items[0].info.StartSector, 0);
  EXPECT_EQ(listing.items[1].info.StartSector, 80);
  EXPECT_EQ(listing.items[1].info.CdaFileName, "G:\\Track06.cda");
}

TEST(TrackList, ThirdTrackDataStopsTheListAndTheAudioBeforeItEndsAtItsOwnEnd) {
  const auto toc = MakeToc({{1, 0}, {2, 160}, {3, 440, true}}, 540);
  // The lambda returns 290 for any start below 290. Track 2, which starts at 160, therefore ends
  // at 290 instead of at the data track's 440, while track 1 still ends at 160, where track 2
  // starts.
  const TrackListing listing = BuildTrackList(&toc, 'F', [](int32_t start) { return start < 290 ? 290 : start; });
  ASSERT_EQ(listing.items.size(), 3u);
  EXPECT_EQ(listing.items[2].caption, "非CD音频数据");
  EXPECT_FALSE(listing.enabled);
  EXPECT_EQ(listing.items[0].info.EndSector, 160);
  EXPECT_EQ(listing.items[1].info.EndSector, 290);
}

}  // namespace
}  // namespace varnripper

namespace varnripper {
namespace {

TEST(ShiftCheckRange, StartsAfterTheNearestCheckedRunOrAtTheFirstItem) {
  struct Case {
    std::vector<bool> checked;
    int pressed;
    int start;
  };
  // Each case gives the check states just before the press, the pressed row and the row the
  // shift-range should start from.
  const Case cases[] = {
      {{false, false, false, true}, 3, 0},         // nothing checked before: from the first item
      {{true, false, false, true}, 3, 0},          // the run ending at item 0
      {{false, true, true, false, false, true}, 5, 2},  // the nearest run ends at item 2
      {{true, false, true, false, true}, 4, 2},    // the nearest, not the first
      {{true, true, true}, 2, 0},                  // all checked up to the press
      {{true, false}, 0, 0},                       // the first item itself
  };
  for (const Case& c : cases) EXPECT_EQ(ShiftCheckRangeStart(c.checked, c.pressed), c.start) << c.pressed;
}

}  // namespace
}  // namespace varnripper
