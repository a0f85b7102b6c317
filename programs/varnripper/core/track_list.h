// The CD page's track list from a table of contents: one item per audio track with its
// length, size and sector range.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ripper/cdaccess/cd_records.h"

namespace varnripper {

struct TTrackInfo {
  int TrackNumber = 0;   // the disc's own number (a disc may start past track 1)
  double SizeMB = 0;     // megabytes of 16-bit stereo 44.1 kHz audio
  int StartSector = 0;
  int EndSector = 0;     // exclusive
  std::string LengthText;  // "%2.2d:%2.2d"
  int MciStart = 0;      // play positions in milliseconds from the disc's start
  int MciEnd = 0;
  std::string CdaFileName;
};

struct TrackListItem {
  std::string caption;  // "曲目 n", or the data-track text
  std::string lengthText;
  std::string sizeText;  // "%.2f MB"
  bool isData = false;
  TTrackInfo info;
};

struct TrackListing {
  bool readable = false;  // false: one item "请插入CD唱片"
  bool enabled = false;   // the list is disabled for a disc with a data track
  std::vector<TrackListItem> items;  // indexed by list position
};

inline constexpr const char* kInsertCdText = "请插入CD唱片";
inline constexpr const char* kDataTrackText = "非CD音频数据";

// One past the last audio sector of the run that starts at `start` (the disc's layout
// knows where an audio track before a data track or session really ends).
using AudioRunEndFunction = std::function<int32_t(int32_t start)>;

// Items for the tracks of `toc` (null: the table could not be read). A track ends where
// the next one starts, or earlier where `audioEnd` says its audio ends.
TrackListing BuildTrackList(const CdTableOfContents* toc, char driveLetter,
                            const AudioRunEndFunction& audioEnd = {});

// Where a Shift press on item `pressed` starts checking: at the nearest earlier checked item
// that an unchecked one follows, else at the first item. The range runs up to `pressed`.
int ShiftCheckRangeStart(const std::vector<bool>& checked, int pressed);

}  // namespace varnripper
