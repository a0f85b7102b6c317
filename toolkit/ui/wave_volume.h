// The wave output level and balance over the process volume (two 16-bit channel words, left
// in the low word). The arithmetic is kept apart so it can be checked without a device.
#pragma once

#include <filesystem>

#include "platform/base/win_types.h"

namespace toolkit {
// The volume after moving the louder channel to `percent` (0..100, clamped) of full scale,
// keeping the difference between the channels (the softer one never below 0).
DWORD VolumeWithLevel(DWORD volume, int percent);
// The volume for a balance 0..100 (clamped; 50 centre): the louder channel stays on its side,
// the other one is scaled down.
DWORD VolumeWithBalance(DWORD volume, int balance);
// The balance 0..100 a volume shows (50 for equal channels).
int BalanceOfVolume(DWORD volume);
// The louder channel's word.
int LevelOfVolume(DWORD volume);
}  // namespace toolkit

// The wave mapper and wave device 0 are the process's own output here.
bool SetWaveLevel(int percent);
// The louder channel's word (0..65535).
int GetWaveLevel();
// 0 (success), as the system's volume call answers.
int SetWaveBalance(int balance);
int GetWaveBalance();

namespace toolkit {
// The wave device's level outlives a run on the original system. Here the output is the
// process's own, so its two channel words are kept in a state file (section WaveOut, keys
// Left and Right) and taken back at the next start. Restoring a missing or unreadable file
// leaves the full level; storing writes only what changed and answers false on failure.
void RestoreWaveVolume(const std::filesystem::path& file);
bool StoreWaveVolume(const std::filesystem::path& file);
}  // namespace toolkit
