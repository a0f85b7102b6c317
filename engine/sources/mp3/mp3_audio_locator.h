// Finds the MPEG audio inside an MP3 file: after a leading "INFO" block or ID3v2 tag, or
// after up to 1024 bytes of junk, and before a trailing ID3v1 tag.
#pragma once

#include <cstdint>

#include "engine/stream/byte_stream.h"

namespace vplayer {

struct Mp3AudioSpan {
  int64_t start = 0;
  int64_t length = 0;
};

// `file` must be open, readable and seekable; its position is left unspecified.
Mp3AudioSpan LocateMp3Audio(CByteStream& file);

}  // namespace vplayer
