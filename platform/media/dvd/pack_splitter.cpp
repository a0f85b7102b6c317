#include "platform/media/dvd/pack_splitter.h"

namespace platform::media::dvd {
namespace {

std::int64_t ReadPts(const std::uint8_t* p) {
  return (std::int64_t{p[0] & 0x0e} << 29) | (std::int64_t{p[1]} << 22) | (std::int64_t{p[2] & 0xfe} << 14) |
         (std::int64_t{p[3]} << 7) | (p[4] >> 1);
}

// Private stream 1: the sub-stream id, then a header whose length depends on the kind.
bool SplitPrivate(PesPayload& out) {
  if (out.data.empty()) return false;
  const int id = out.data[0];
  out.streamId = id;
  if (id >= 0x20 && id <= 0x3f) {  // sub-picture: the id alone
    out.data = out.data.subspan(1);
    return true;
  }
  if ((id >= 0x80 && id <= 0x8f) && out.data.size() >= 4) {  // AC-3 and DTS: frames and a pointer
    out.data = out.data.subspan(4);
    return true;
  }
  if (id >= 0xa0 && id <= 0xa7 && out.data.size() >= 7) {  // LPCM: its 3-byte header stays (the decoder reads it)
    const std::uint8_t format = out.data[5];
    static constexpr int kBits[4] = {16, 20, 24, 0};
    static constexpr int kRates[4] = {48000, 96000, 44100, 32000};
    out.lpcmBits = kBits[format >> 6];
    out.lpcmRate = kRates[(format >> 4) & 3];
    out.lpcmChannels = (format & 7) + 1;
    out.data = out.data.subspan(4);
    return out.lpcmBits != 0;
  }
  return false;
}

}  // namespace

SplitResult SplitPack(std::span<const std::uint8_t> pack) {
  SplitResult result;
  const std::size_t size = pack.size();
  // Pack header: 00 00 01 BA, MPEG-2 marker bits, stuffing length in the low 3 bits of byte 13.
  if (size < 14 || pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xba || (pack[4] & 0xc0) != 0x40) {
    result.damaged = true;
    return result;
  }
  std::size_t at = 14 + (pack[13] & 7);
  while (at + 6 <= size) {
    if (pack[at] != 0 || pack[at + 1] != 0 || pack[at + 2] != 1) {
      result.damaged = true;
      break;
    }
    const int id = pack[at + 3];
    const std::size_t length = (std::size_t{pack[at + 4]} << 8) | pack[at + 5];
    const std::size_t body = at + 6;
    if (body + length > size) {
      result.damaged = true;
      break;
    }
    at = body + length;
    const bool video = id == 0xe0;
    const bool mpegAudio = id >= 0xc0 && id <= 0xc7;
    if (!video && !mpegAudio && id != 0xbd) continue;  // system header, padding, navigation
    if (length < 3 || (pack[body] & 0xc0) != 0x80) {
      result.damaged = true;
      continue;
    }
    if (pack[body] & 0x30) {
      result.scrambled = true;
      continue;
    }
    const std::size_t headerLength = pack[body + 2];
    if (3 + headerLength > length) {
      result.damaged = true;
      continue;
    }
    PesPayload out;
    out.streamId = id;
    if ((pack[body + 1] & 0x80) && headerLength >= 5) out.pts = ReadPts(&pack[body + 3]);
    out.data = pack.subspan(body + 3 + headerLength, length - 3 - headerLength);
    if (id == 0xbd && !SplitPrivate(out)) continue;
    result.payloads.push_back(out);
  }
  return result;
}

}  // namespace platform::media::dvd
