// A cue sheet read as text: its files and the tracks in them. No file is opened here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::disc {

enum class CueFileType { Binary, Motorola, Wave };

enum class CueTrackMode {
  Audio,       // 2352 bytes of PCM
  Mode1_2048,  // user data only
  Mode1_2352,  // raw Mode 1 sectors
  Mode2_2336,  // Mode 2 without sync and header
  Mode2_2352,  // raw Mode 2 sectors
};

struct CueFile {
  std::string name;  // as written (may be relative, with '\' separators)
  CueFileType type = CueFileType::Binary;
};

struct CueTrack {
  int number = 0;
  std::size_t file = 0;  // index into CueSheet::files
  CueTrackMode mode = CueTrackMode::Audio;
  std::optional<std::int64_t> index0;  // frames from the start of its file
  std::int64_t index1 = 0;
  std::int64_t pregap = 0;   // frames of silence that are not in the file
  std::int64_t postgap = 0;  // likewise, after the track
  bool preEmphasis = false;
  bool copyPermitted = false;
};

struct CueSheet {
  std::vector<CueFile> files;
  std::vector<CueTrack> tracks;  // in disc order, numbers rising
};

// Bytes a sector of the mode takes in its file.
int CueSectorBytes(CueTrackMode mode);

// Parses a cue sheet (UTF-8, with or without a byte order mark). nullopt when it names no
// track, a track has no INDEX 01 or is outside a FILE, numbers do not rise, indexes go
// back, or a FILE or TRACK type is one we cannot read.
std::optional<CueSheet> ParseCueSheet(std::string_view text);

}  // namespace platform::disc
