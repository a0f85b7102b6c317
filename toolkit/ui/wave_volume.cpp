#include "toolkit/ui/wave_volume.h"

#include <algorithm>

#include "platform/audio/volume.h"

namespace toolkit {
namespace {
int Left(DWORD v) { return static_cast<int>(v & 0xFFFF); }
int Right(DWORD v) { return static_cast<int>(v >> 16); }
DWORD Pack(int left, int right) {
  return static_cast<DWORD>(std::clamp(left, 0, 0xFFFF)) | (static_cast<DWORD>(std::clamp(right, 0, 0xFFFF)) << 16);
}
}  // namespace

DWORD VolumeWithLevel(DWORD volume, int percent) {
  const int p = std::clamp(percent, 0, 100);
  const int left = Left(volume), right = Right(volume);
  const int louder = std::max(left, right);
  const int target = p * 0xFFFF / 100;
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
  if (b < 50) return Pack(louder, static_cast<int>(louder * b * 0.02));
  return Pack(static_cast<int>(louder * (100 - b) * 0.02), louder);
}

int BalanceOfVolume(DWORD volume) {
  const int left = Left(volume), right = Right(volume);
  if (left == right) return 50;
  if (left > right) return 50 - static_cast<int>(50.0 * (left - right) / left);
  return 50 + static_cast<int>(50.0 * (right - left) / right);
}

int LevelOfVolume(DWORD volume) { return std::max(Left(volume), Right(volume)); }
}  // namespace toolkit

bool SetWaveLevel(int percent) {
  platform::audio::SetProcessVolume(toolkit::VolumeWithLevel(platform::audio::GetProcessVolume(), percent));
  return true;
}

int GetWaveLevel() { return toolkit::LevelOfVolume(platform::audio::GetProcessVolume()); }

int SetWaveBalance(int balance) {
  platform::audio::SetProcessVolume(toolkit::VolumeWithBalance(platform::audio::GetProcessVolume(), balance));
  return 0;
}

int GetWaveBalance() { return toolkit::BalanceOfVolume(platform::audio::GetProcessVolume()); }
