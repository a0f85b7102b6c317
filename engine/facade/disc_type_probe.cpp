/*
 * Names the kind of disc in a drive from the files on it, taking the first test that matches in
 * this order: VideoCD, DVD, empty, then audio or data.
 */
#include "engine/facade/disc_type_probe.h"

#include <cstring>
#include <string>

#include "engine/interface/player_types.h"
#include "engine/helpers/file_match.h"
#include "platform/disc/disc_probe.h"

namespace {
DiscType Probe(const std::string& root) {
  auto exists = [&root](const char* below) { return FileMatchExists((root + below).c_str()) != 0; };
  // A VideoCD that has a SEGMENT entry is reported as a separate kind.
  if (exists("MPEGAV")) return exists("SEGMENT") ? kDiscVideoCdWithSegments : kDiscVideoCd;
  if (exists("Video_ts\\Video_ts.ifo") && exists("Video_ts\\Vts_01_0.ifo")) return kDiscDvd;
  if (!exists("*.*")) return kDiscEmpty;
  return platform::disc::DriveHasAudioTrack(root) ? kDiscAudioCd : kDiscData;
}
}  // namespace

int ProbeDiscType(const char* drive, int* type) {
  if (drive == nullptr || type == nullptr || std::strlen(drive) < 3) return kPlayerBadArgument;
  *type = Probe(std::string(drive, 3));
  return kPlayerOk;
}
