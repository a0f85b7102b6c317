// The tag frame an encoder writes in front of the audio ("Xing" for VBR, "Info" for CBR, or
// "VBRI"): a frame that carries no sound, only the stream's frame count and, after a Xing or
// Info header, the LAME tag with the encoder's delay and padding.
#pragma once

#include <cstdint>

#include "engine/mpeg/mpeg_header.h"

namespace vplayer {

// What the probe learnt from the first frame.
struct XingInfo {
  // A Xing or Info frame count that fits the stream's bytes (FrameCountFits).
  bool seen = false;
  uint32_t frames = 0;
  // The first frame is an encoder's tag frame: it carries no audio. `tagFrames` is the count
  // of audio frames after it that the tag gives (0 unknown).
  bool tagFrame = false;
  uint32_t tagFrames = 0;
  // From a LAME tag: samples the encoder added before and after the audio (-1 unknown).
  int encoderDelay = -1;
  int encoderPadding = -1;
};

namespace mpeg {

// The most bytes of a frame that the tag's fields can occupy.
inline constexpr int kEncoderTagSpan = 4 + 2 + 32 + 8 + 4 + 4 + 100 + 4 + 36;

enum class EncoderTagKind { kNone, kXing, kVbri };  // kXing: "Xing" or "Info"

// Reads the tag of the Layer III frame whose header is `h` and whose bytes (from the header
// on, `bytes` of them) are at `frame`. Leaves `tag` untouched and returns kNone when the frame
// is an ordinary audio frame.
EncoderTagKind ReadEncoderTag(const uint8_t* frame, int bytes, const FrameHeader& h, XingInfo* tag);

}  // namespace mpeg
}  // namespace vplayer
