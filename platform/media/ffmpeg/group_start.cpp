#include "platform/media/ffmpeg/group_start.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

// The first byte of every NAL unit of a packet: length-prefixed (`lengthSize` bytes) or, when
// 0, separated by start codes.
template <typename Visit>
void ForEachNalHeader(std::span<const uint8_t> data, std::size_t lengthSize, Visit visit) {
  if (lengthSize > 0) {
    for (std::size_t at = 0; at + lengthSize < data.size();) {
      std::size_t length = 0;
      for (std::size_t i = 0; i < lengthSize; ++i) length = (length << 8) | data[at + i];
      at += lengthSize;
      if (length == 0 || length > data.size() - at) return;
      if (visit(data[at])) return;
      at += length;
    }
    return;
  }
  for (std::size_t at = 0; at + 3 < data.size(); ++at)
    if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1)
      if (visit(data[at + 3])) return;
}

// Length prefix size from an "avcC" / "hvcC" record (0: start codes).
std::size_t LengthSize(std::span<const uint8_t> extradata, std::size_t offset) {
  if (extradata.size() <= offset || extradata[0] != 1) return 0;
  return (extradata[offset] & 3u) + 1;
}

}  // namespace

bool StartsClosedGroup(int codecId, std::span<const uint8_t> extradata, std::span<const uint8_t> packet,
                       bool reorders) {
  bool idr = false;
  switch (codecId) {
    case AV_CODEC_ID_H264:
      ForEachNalHeader(packet, LengthSize(extradata, 4), [&](uint8_t header) {
        const unsigned type = header & 0x1Fu;
        idr = type == 5;
        return type == 1 || type == 5;  // the first slice decides
      });
      return idr;
    case AV_CODEC_ID_HEVC:
      ForEachNalHeader(packet, LengthSize(extradata, 21), [&](uint8_t header) {
        const unsigned type = (header >> 1) & 0x3Fu;
        idr = type == 19 || type == 20;
        return type < 32;  // the first slice decides
      });
      return idr;
    default:
      return !reorders;
  }
}
