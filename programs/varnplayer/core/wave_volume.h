// The process's wave-output volume as a percentage and as a 16-bit level.
#pragma once

namespace varnplayer {

// Both channels to percent x 65535 / 100 (kept in 16 bits); non-zero on success.
int SetWaveVolume(unsigned percent);
// The mean of the two channels, 0..65535; -1 on failure.
int GetWaveVolume();

}  // namespace varnplayer
