/*
 * Converts between a packed two-channel volume (left in the low 16 bits, right in the high) and a
 * percent level or a 0..100 balance. The Set and Get calls apply these through the process volume,
 * each reading the current value, reshaping it and writing it back. RestoreWaveVolume and
 * StoreWaveVolume keep the two channel words in a profile file between runs.
 */
#include "toolkit/ui/wave_volume.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "platform/audio/volume.h"
#include "platform/base/profile.h"

namespace toolkit {
namespace {
int Left(DWORD v) { return static_cast<int>(v & 0xFFFF); }
int Right(DWORD v) { return static_cast<int>(v >> 16); }
DWORD Pack(int left, int right) {
  // Each channel is clamped on its own, so a raised value can't spill into the other channel's
  // word.
  return static_cast<DWORD>(std::clamp(left, 0, 0xFFFF)) | (static_cast<DWORD>(std::clamp(right, 0, 0xFFFF)) << 16);
}
}  // namespace

DWORD VolumeWithLevel(DWORD volume, int percent) {
  const int p = std::clamp(percent, 0, 100);
  const int left = Left(volume), right = Right(volume);
  const int louder = std::max(left, right);
  const int target = p * 0xFFFF / 100;
  // Example: left 32768, right 16384, p 80. Since 32768 * 100 / 65535 = 50 < 80, target is 52428
  // and raise is 19660, giving 52428 and 36044. With p 25 instead, lower is 16385, giving 16383
  // and 0.
  if (louder * 100 / 0xFFFF < p) {
    const int raise = target - louder;
    return Pack(left + raise, right + raise);
  }
  const int lower = louder - target;
  return Pack(std::max(left - lower, 0), std::max(right - lower, 0));
}

DWORD VolumeWithBalance(DWORD volume, int balance) {
  const int b = std::clamp(balance, 0, 100);
  const int louder = std::max(Left(volume), Right(volume));
  // Example: louder 40000, b 25 gives left 40000 and right 40000 * 25 * 0.02 = 20000. A b of 50
  // takes the other branch, and both channels become louder.
  if (b < 50) return Pack(louder, static_cast<int>(louder * b * 0.02));
  return Pack(static_cast<int>(louder * (100 - b) * 0.02), louder);
}

int BalanceOfVolume(DWORD volume) {
  const int left = Left(volume), right = Right(volume);
  if (left == right) return 50;
  // This is the inverse of VolumeWithBalance. For left 40000 and right 20000: 50 - 50 * 20000 /
  // 40000 = 25.
  if (left > right) return 50 - static_cast<int>(50.0 * (left - right) / left);
  return 50 + static_cast<int>(50.0 * (right - left) / right);
}

int LevelOfVolume(DWORD volume) { return std::max(Left(volume), Right(volume)); }

namespace {
constexpr const char* kSection = "WaveOut";

std::optional<int> ChannelWord(const platform::ProfileDocument& state, const char* key) {
  const std::optional<std::string> text = state.Get(kSection, key);
  if (!text) return std::nullopt;
  int value = -1;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // Trailing text, a negative number or anything above 0xFFFF makes the word unreadable.
  if (error != std::errc() || end != text->data() + text->size() || value < 0 || value > 0xFFFF) return std::nullopt;
  return value;
}
}  // namespace

void RestoreWaveVolume(const std::filesystem::path& file) {
  const platform::ProfileDocument state = platform::ReadProfile(file);
  const std::optional<int> left = ChannelWord(state, "Left"), right = ChannelWord(state, "Right");
  // Both words must be readable; otherwise the process volume is left as it is.
  if (left && right) platform::audio::SetProcessVolume(Pack(*left, *right));
}

bool StoreWaveVolume(const std::filesystem::path& file) {
  const DWORD volume = platform::audio::GetProcessVolume();
  const std::string left = std::to_string(Left(volume)), right = std::to_string(Right(volume));
  return platform::WriteProfileEntries(file, {{kSection, "Left", left}, {kSection, "Right", right}});
}
}  // namespace toolkit

bool SetWaveLevel(int percent) {
  platform::audio::SetProcessVolume(toolkit::VolumeWithLevel(platform::audio::GetProcessVolume(), percent));
  // Always answers true; the volume call gives no result here.
  return true;
}

int GetWaveLevel() { return toolkit::LevelOfVolume(platform::audio::GetProcessVolume()); }

int SetWaveBalance(int balance) {
  platform::audio::SetProcessVolume(toolkit::VolumeWithBalance(platform::audio::GetProcessVolume(), balance));
  // Always answers 0.
  return 0;
}

int GetWaveBalance() { return toolkit::BalanceOfVolume(platform::audio::GetProcessVolume()); }
