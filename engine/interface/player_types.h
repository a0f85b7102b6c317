// Values and records that cross the engine interface.
#pragma once

#include <cstdint>

#include "platform/base/guid.h"
#include "platform/base/win_types.h"

// Result of every engine operation except the IUnknown ones.
enum PlayerResult : int {
  kPlayerOk = 0,
  kPlayerFailed = 1,
  kPlayerNotNow = 2,
  kPlayerNotSupported = 3,
  kPlayerBadArgument = 4,
};

enum PlayerEventCategory : int {
  kEventCategoryNotify = 0x10001,
  kEventCategoryError = 0x10003,
};

enum PlayerEventCode : int {
  kEventDiscInserted = 0x20002,
  kEventDiscRemoved = 0x20003,
  kEventRateChanged = 0x20004,
  kEventStateChanged = 0x20005,
  kEventMediaChanged = 0x20006,
  kEventEndOfMedia = 0x20007,
  kEventPlaybackError = 0x40001,
  kEventAuthenticationRequest = 0x40002,
};

enum PlayerState : int {
  kStateNoMedia = 1,
  kStateStopped = 2,
  kStatePlaying = 3,
  kStatePaused = 4,
};

enum RateCode : int {
  kRateBackward8 = 1,
  kRateBackward4 = 2,
  kRateBackward2 = 3,
  kRateBackward1 = 4,
  kRatePaused = 5,
  kRateSlow8 = 6,
  kRateSlow4 = 7,
  kRateSlow2 = 8,
  kRateNormal = 9,
  kRateFast2 = 10,
  kRateFast4 = 11,
  kRateFast8 = 12,
};

enum ChannelMode : int {
  kChannelStereo = 1,
  kChannelLeftToBoth = 2,
  kChannelRightToBoth = 3,
  kChannelMixToBoth = 4,
};

enum DiscPlayMode : int {
  kDiscPlayNextThenStop = 1,
  kDiscPlayRepeatTrack = 2,
  kDiscPlayWrap = 3,
  kDiscPlayStop = 4,
};

enum DiscType : int {
  kDiscEmpty = 1,
  kDiscData = 2,
  kDiscVideoCd = 3,
  kDiscVideoCdWithSegments = 4,
  kDiscDvd = 5,
  kDiscAudioCd = 6,
};

enum FileTypeCategory : int {
  kFileCategoryVideo = 0,
  kFileCategoryAudio = 1,
  kFileCategoryRealMedia = 2,
  kFileCategoryMidi = 3,
  kFileCategoryWindowsMedia = 4,
};

// Filled by GetMediaInfo.
struct MediaInfo {
  std::int32_t durationMs;  // -1 when the source could not tell
  char author[128];
  char title[128];
  std::int32_t flags;  // 7 when the MP3 player filled the record
};
static_assert(sizeof(MediaInfo) == 264);

// Spectrum bars of what is played: kind 1 one row, kind 2 left/right alternating.
using SpectrumCallback = void (*)(std::uint8_t kind, std::uint8_t barCount, std::uint8_t maxHeight,
                                  const std::uint8_t* bars, void* user);
// Rows of a paced spectrum wait to be taken (see IVMSpectrumRows).
using SpectrumRowsWaiting = void (*)(void* user);

inline constexpr IID IID_IVMPlayer = MakeGuid("{BBE368E9-A9DA-4E68-A720-B693A1658DF9}");
inline constexpr IID IID_IVMFrame = MakeGuid("{A08C4E49-989C-48CC-BB62-FEFCFDF8FE96}");
