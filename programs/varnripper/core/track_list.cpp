/*
 * Turns a CD table of contents into list items. A null table yields the single insert-CD item.
 * Otherwise each track from the first one becomes an audio item carrying its sector range, length
 * text, size, millisecond play positions and a drive-letter track file name. A data track instead
 * adds one data item, disables the list and ends the scan. ShiftCheckRangeStart picks where a
 * Shift-click range of checks begins.
 */
#include "programs/varnripper/core/track_list.h"

#include <algorithm>
#include <cstdio>

#include "ripper/cdaccess/disc_layout.h"

namespace varnripper {
namespace {
constexpr int kSectorsPerSecond = 75;

std::string Format(const char* format, auto... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// A 64-bit product avoids overflow on long discs; 150 sectors give 2000 ms.
int MillisecondsOf(int sector) { return static_cast<int>(int64_t{sector} * 1000 / kSectorsPerSecond); }
}  // namespace

TrackListing BuildTrackList(const CdTableOfContents* toc, char driveLetter, const AudioRunEndFunction& audioEnd) {
  TrackListing listing;
  if (!toc) {
    listing.items.push_back({kInsertCdText, "", "", false, {}});
    return listing;
  }
  listing.readable = true;
  listing.enabled = true;
  const int first = toc->firstTrack;
  // Each track reads the next entry as its end, so the last track is capped to keep index
  // number-first+1 at most kCdTocSlots-1.
  const int last = std::min<int>(toc->lastTrack, first + kCdTocSlots - 2);
  for (int number = first; number <= last; ++number) {
    const CdTocEntry& entry = toc->entries[number - first];
    const CdTocEntry& next = toc->entries[number - first + 1];
    if (entry.adrControl & kControlDataMask) {
      listing.items.push_back({kDataTrackText, "", "", true, {}});
      listing.enabled = false;
      break;
    }
    TTrackInfo info;
    info.TrackNumber = number;
    info.StartSector = static_cast<int>(varnrip::AddressToFrames(entry.address) - varnrip::kLeadInFrames);
    info.EndSector = static_cast<int>(varnrip::AddressToFrames(next.address) - varnrip::kLeadInFrames);
    // The audio end can only shorten the track: it is clamped between the track's start and the
    // next track's start.
    if (audioEnd) info.EndSector = std::clamp(audioEnd(info.StartSector), info.StartSector, info.EndSector);
    // A next entry that starts earlier gives a zero-length track instead of a negative one.
    info.EndSector = std::max(info.EndSector, info.StartSector);
    const int sectors = info.EndSector - info.StartSector;
    const int minutes = sectors / (60 * kSectorsPerSecond);
    const int seconds = sectors / kSectorsPerSecond % 60;
    // 176400 bytes per second is 44100 frames of 4 bytes each. Example: 4500 sectors are 60 s,
    // 10,584,000 bytes, about 10.09 MB and "01:00".
    info.SizeMB = (sectors / double{kSectorsPerSecond}) * 176400 / 1024 / 1024;
    info.LengthText = Format("%2.2d:%2.2d", minutes, seconds);
    info.MciStart = MillisecondsOf(info.StartSector);
    info.MciEnd = MillisecondsOf(info.EndSector);
    info.CdaFileName = Format("%c:\\Track%.2d.cda", driveLetter, number);
    listing.items.push_back({"曲目 " + std::to_string(number), info.LengthText,
                             Format("%.2f MB", info.SizeMB), false, info});
  }
  return listing;
}

int ShiftCheckRangeStart(const std::vector<bool>& checked, int pressed) {
  // A pressed index past the end is treated as the last item. With an empty list the loop never
  // runs and the result is 0.
  const int last = std::min(pressed, static_cast<int>(checked.size()) - 1);
  for (int j = last - 1; j >= 0; --j)
    if (checked[static_cast<std::size_t>(j)] && !checked[static_cast<std::size_t>(j) + 1]) return j;
  return 0;
}

}  // namespace varnripper
