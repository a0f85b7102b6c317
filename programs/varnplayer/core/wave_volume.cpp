#include "programs/varnplayer/core/wave_volume.h"

#include "platform/audio/wave_out.h"  // the volume is one per process: no device handle needed

namespace varnplayer {

int SetWaveVolume(unsigned percent) {
  const DWORD level = (percent * 65535u / 100u) & 0xFFFFu;
  return waveOutSetVolume(nullptr, level * 65537u) == MMSYSERR_NOERROR ? 1 : 0;
}

int GetWaveVolume() {
  DWORD volume = 0;
  if (waveOutGetVolume(nullptr, &volume) != MMSYSERR_NOERROR) return -1;
  return static_cast<int>(((volume & 0xFFFFu) + (volume >> 16)) / 2);
}

}  // namespace varnplayer
