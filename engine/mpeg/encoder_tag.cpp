#include "engine/mpeg/encoder_tag.h"

#include <cstring>
#include <initializer_list>

namespace vplayer::mpeg {
namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A Xing or Info header at `x` (`got` bytes): its frame count and, after the optional fields,
// the LAME tag's encoder delay and padding.
void ReadXing(const uint8_t* x, int got, XingInfo* tag) {
  const uint8_t flags = x[7];
  int at = 8;
  if (flags & 1) {
    if (got >= at + 4) tag->tagFrames = BigEndian32(x + at);
    at += 4;
  }
  if (flags & 2) at += 4;  // byte count
  if (flags & 4) at += 100;  // seek table
  if (flags & 8) at += 4;  // quality
  if (got < at + 24 || std::memcmp(x + at, "LAME", 4) != 0) return;
  const uint8_t* gap = x + at + 21;
  tag->encoderDelay = (gap[0] << 4) | (gap[1] >> 4);
  tag->encoderPadding = ((gap[1] & 0x0F) << 8) | gap[2];
}

}  // namespace

EncoderTagKind ReadEncoderTag(const uint8_t* frame, int bytes, const FrameHeader& h, XingInfo* tag) {
  if (h.layer != kLayer3) return EncoderTagKind::kNone;
  // Xing and Info follow the side information. lame puts them there in a frame with a CRC
  // too, as if the CRC were not there; after the CRC is where the side information really ends.
  const int afterSide = 4 + h.SideInfoBytes();
  for (const int xing : {afterSide, afterSide + 2}) {
    if (xing == afterSide + 2 && !h.protection) break;
    if (bytes >= xing + 8 && (std::memcmp(frame + xing, "Xing", 4) == 0 || std::memcmp(frame + xing, "Info", 4) == 0)) {
      *tag = XingInfo{};
      tag->tagFrame = true;
      ReadXing(frame + xing, bytes - xing, tag);
      return EncoderTagKind::kXing;
    }
  }
  // VBRI sits 32 bytes after the header, its frame count 14 bytes into it.
  constexpr int kVbri = 4 + 32;
  if (bytes >= kVbri + 18 && std::memcmp(frame + kVbri, "VBRI", 4) == 0) {
    *tag = XingInfo{};
    tag->tagFrame = true;
    tag->tagFrames = BigEndian32(frame + kVbri + 14);
    return EncoderTagKind::kVbri;
  }
  return EncoderTagKind::kNone;
}

}  // namespace vplayer::mpeg
