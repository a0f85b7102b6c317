// Which source player plays a media address.
#pragma once

#include <functional>
#include <optional>

#include "engine/interface/ivm_player.h"

enum class SourceKind {
  RealMedia,   // CRealPlayerSource
  CdaFile,     // CCdaFilePlayer
  Mp3,         // CMp3Player
  DirectShow,  // CDShowPlayer
  VideoCd,     // CVcdPlayer
  Dvd,         // CDvdPlayer
  CdAudio,     // CCdAudioPlayer
};

// GetDiscType's shape: (drive, type out) -> PlayerResult.
using DiscTypeProbeFunction = std::function<int(const char* drive, int* type)>;

// The kind of source for an address, or nullopt (null, shorter than 6 characters, or a
// "disk:" address whose probe failed).
std::optional<SourceKind> ChooseSourceKind(const char* address, const DiscTypeProbeFunction& probe);

// A new source player with one reference for the address, or null when none is chosen,
// the chosen class is not built into this library, or its creation failed.
IVMPlayer* SelectSourcePlayer(const char* address);
