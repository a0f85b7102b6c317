// The main window's rules without windows: what follows an item, the scheduled close or
// shutdown, the position arithmetic of the bars and the texts of the title and time displays.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnamp {

// --- what follows an item ---------------------------------------------------------------------

enum class ItemEndStep { PlayCurrent, Stop };

// At the end of an item: with loop mode the list's next item plays (stop for an empty list);
// without it, random order stops, and sequential order plays the next item unless the list
// wrapped to its first item (index 0) or is empty (-1). `nextItem` moves the list on and
// answers the new current index; it is not asked when random order stops at once.
ItemEndStep StepAfterItem(bool loopMode, bool randomOrder, const std::function<int()>& nextItem);

// --- the scheduled action -----------------------------------------------------------------------

// The second of the local day (0 to 86399) of a time.
int LocalSecondOfDay(std::time_t when);

// True when a moment whose local time of day is `targetSecondOfDay` lies in
// (previousTick, thisTick]: a late or skipped tick still fires, and only once. Nothing fires
// before the first tick (previousTick not later than 0) or when the clock went back.
bool ScheduleDue(std::time_t previousTick, std::time_t thisTick, int targetSecondOfDay);

// --- positions ------------------------------------------------------------------------------------

// position x 100 / length in 64 bits, 0 to 100; 0 without a length.
int PercentOfLength(std::int64_t positionMs, std::int64_t lengthMs);
// The position (ms) at a per-cent value of the length.
std::int64_t PositionAtPercent(int percent, std::int64_t lengthMs);
// The time display's text "%2.2d:%2.2d" of a number of seconds (hours dropped: mod 3600).
std::string MinutesSecondsText(std::int64_t seconds);

// --- texts -------------------------------------------------------------------------------------------

// " 当前曲目信息 : <n>. <title> [<length>] " for a file item (index from 0); the length as the
// playlist shows it, "00" for 0 seconds, and no bracket while the length is unknown (-1).
std::string FileTitleLine(int index, std::string_view title, int seconds);
// " 当前曲目信息 : <n>. <title> " for an audio CD track.
std::string CdTitleLine(int index, std::string_view title);

// --- audio CD items -----------------------------------------------------------------------------

struct CdTrackItem {
  char letter = 'D';  // upper case
  int track = 1;      // from 1
  bool operator==(const CdTrackItem&) const = default;
};

// "cda://X,N" with X a single letter that is the drive letter of one of `drives` ("E:\")
// and N a track number from 1 to 99. Anything else (a path before the comma, an unknown letter,
// no number) is none.
std::optional<CdTrackItem> ParseCdTrackUrl(std::string_view url, const std::vector<std::string>& drives);
// "cda://X,N".
std::string MakeCdTrackUrl(char letter, int track);
// "CD 音轨 N".
std::string CdTrackTitle(int track);

// The engine address of a stored playlist entry that is not a CD track: "file:" and the local
// path of a "file://" entry, a stream address unchanged. None for anything else (an empty
// or damaged entry): the item cannot be played.
std::optional<std::string> PlayAddressOf(std::string_view storedUrl);

}  // namespace varnamp
