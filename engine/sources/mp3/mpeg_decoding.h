// The engine's MPEG audio decoder behind the MP3 player's decoding interface.
#pragma once

#include <memory>

#include "engine/sources/mp3/mp3_decoding.h"

namespace vplayer {

std::unique_ptr<IMp3Decoding> MakeMpegDecoding();

}  // namespace vplayer
