#include "programs/varnamp/core/playback_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "programs/varnamp/core/list_model.h"
#include "programs/varnamp/core/media_url.h"

namespace varnamp {
namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kMaxCdTracks = 99;

std::string Format(const char* pattern, auto... values) {
  char text[64];
  // snprintf truncates at 63 characters plus the terminating zero.
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// The moment of `secondOfDay` on the local day of `when` (daylight saving resolved by mktime).
std::time_t AtSecondOfDay(std::time_t when, int secondOfDay) {
  std::tm local{};
  localtime_r(&when, &local);
  local.tm_hour = secondOfDay / 3600;
  local.tm_min = secondOfDay % 3600 / 60;
  local.tm_sec = secondOfDay % 60;
  // tm_isdst -1 lets mktime decide whether daylight saving applies on that day.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace

ItemEndStep StepAfterItem(bool loopMode, bool randomOrder, const std::function<int()>& nextItem) {
  if (!loopMode && randomOrder) return ItemEndStep::Stop;
  const int next = nextItem();
  // In loop mode only an empty list (-1) stops, and index 0 still plays.
  if (loopMode) return next < 0 ? ItemEndStep::Stop : ItemEndStep::PlayCurrent;
  // Sequential order stops on 0 as well, because reaching index 0 means the list wrapped.
  return next > 0 ? ItemEndStep::PlayCurrent : ItemEndStep::Stop;
}

int LocalSecondOfDay(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

bool ScheduleDue(std::time_t previousTick, std::time_t thisTick, int targetSecondOfDay) {
  // A first tick (previous 0) or a clock that went back fires nothing, so no missed schedule is
  // replayed at start-up.
  if (previousTick <= 0 || thisTick <= previousTick) return false;
  // A gap of a whole day or more must contain the moment.
  if (thisTick - previousTick >= kSecondsPerDay) return true;
  // The interval is shorter than a day: the target lies on the day of its end or its start.
  for (const std::time_t day : {thisTick, previousTick}) {
    const std::time_t target = AtSecondOfDay(day, targetSecondOfDay);
    if (target > previousTick && target <= thisTick) return true;
  }
  return false;
}

int PercentOfLength(std::int64_t positionMs, std::int64_t lengthMs) {
  if (lengthMs <= 0 || positionMs <= 0) return 0;
  // The product is taken in 64 bits: 90000 ms of 180000 gives 50. A position past the length caps
  // at 100.
  return static_cast<int>(std::min<std::int64_t>(positionMs * 100 / lengthMs, 100));
}

std::int64_t PositionAtPercent(int percent, std::int64_t lengthMs) {
  // 150 per cent is treated as 100, and a negative length gives 0.
  return std::int64_t{std::clamp(percent, 0, 100)} * std::max<std::int64_t>(lengthMs, 0) / 100;
}

std::string MinutesSecondsText(std::int64_t seconds) {
  const std::int64_t inHour = std::max<std::int64_t>(seconds, 0) % 3600;
  // 3725 seconds leaves 125 within the hour, which gives "02:05". A negative count shows "00:00".
  return Format("%2.2d:%2.2d", static_cast<int>(inHour / 60), static_cast<int>(inHour % 60));
}

std::string FileTitleLine(int index, std::string_view title, int seconds) {
  if (seconds < 0) return CdTitleLine(index, title);
  return CdTitleLine(index, title) + "[" + (seconds == 0 ? std::string("00") : LengthText(seconds)) + "] ";
}

std::string CdTitleLine(int index, std::string_view title) {
  return " 当前曲目信息 : " + std::to_string(index + 1) + ". " + std::string(title) + " ";
}

std::optional<CdTrackItem> ParseCdTrackUrl(std::string_view url, const std::vector<std::string>& drives) {
  if (!IsCdTrackUrl(url)) return std::nullopt;
  url.remove_prefix(kCdTrackPrefix.size());
  if (url.size() < 3 || url[1] != ',' || !std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(url[0])));
  const bool known = std::any_of(drives.begin(), drives.end(), [letter](const std::string& root) {
    return !root.empty() && std::toupper(static_cast<unsigned char>(root[0])) == letter;
  });
  if (!known) return std::nullopt;
  int track = 0;
  // Digits are read until the first non-digit, so "E,5x" gives 5. The early return at 100 keeps
  // int from overflowing on long digit runs.
  for (const char c : url.substr(2)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    track = track * 10 + (c - '0');
    if (track > kMaxCdTracks) return std::nullopt;
  }
  // Track 0 fails here, and so does a track with no digit, such as "E,x".
  if (track < 1) return std::nullopt;
  return CdTrackItem{letter, track};
}

std::string MakeCdTrackUrl(char letter, int track) { return Format("cda://%c,%d", letter, track); }

std::string CdTrackTitle(int track) { return "CD 音轨 " + std::to_string(track); }

std::optional<std::string> PlayAddressOf(std::string_view storedUrl) {
  if (IsStreamUrl(storedUrl)) return std::string(storedUrl);
  if (storedUrl.size() <= kFilePrefix.size()) return std::nullopt;
  std::string prefix(storedUrl.substr(0, kFilePrefix.size()));
  std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](unsigned char c) { return std::tolower(c); });
  if (prefix != kFilePrefix) return std::nullopt;
  return "file:" + StripMediaPrefix(storedUrl);
}

}  // namespace varnamp
