/*
 * Gives 0 for an empty path without querying the disc probe; any other path is passed on.
 */
#include "toolkit/core/volume_serial.h"

#include "platform/disc/disc_probe.h"

DWORD GetVolumeSerial(std::string_view rootPath) {
  return rootPath.empty() ? 0 : platform::disc::VolumeSerial(rootPath);
}
