// Where decoding can start afresh: IDR pictures of H.264 and HEVC in both packet layouts,
// and key frames of other codecs only without reordering.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <cstdint>
#include <vector>

#include "platform/media/ffmpeg/group_start.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An "avcC" record announcing 4-byte lengths, and an "hvcC" one (23 bytes) likewise.
const Bytes kAvcC = {1, 0x64, 0, 0x1f, 0xff, 0xe1, 0, 0};
// Only the first byte and byte 21 are set; byte 21's low two bits hold the length size minus one,
// so 0x03 means 4-byte lengths.
Bytes HvcC() {
  Bytes record(23, 0);
  record[0] = 1;
  record[21] = 0x03;
  return record;
}

// Each NAL unit goes after its size as 4 big-endian bytes, so a 3-byte unit becomes 0 0 0 3
// followed by its bytes, matching the records' 4-byte lengths.
Bytes LengthPrefixed(std::initializer_list<Bytes> nals) {
  Bytes out;
  for (const Bytes& nal : nals) {
    const auto n = static_cast<uint32_t>(nal.size());
    out.insert(out.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(n)});
    out.insert(out.end(), nal.begin(), nal.end());
  }
  return out;
}

// Each NAL unit gets a 0 0 0 1 start code instead of a length; these cases pass empty extradata.
Bytes StartCodes(std::initializer_list<Bytes> nals) {
  Bytes out;
  for (const Bytes& nal : nals) {
    out.insert(out.end(), {0, 0, 0, 1});
    out.insert(out.end(), nal.begin(), nal.end());
  }
  return out;
}

struct GroupStartCase {
  const char* what;
  int codec;
  Bytes extradata;
  Bytes packet;
  // Whether pictures may be shown in another order than decoded; StartsClosedGroup is handed it as
  // given.
  bool reorders;
  bool closed;
};

class GroupStart : public ::testing::TestWithParam<GroupStartCase> {};

TEST_P(GroupStart, Answers) {
  const GroupStartCase& c = GetParam();
  // The label `what` names the failing case in the message.
  EXPECT_EQ(StartsClosedGroup(c.codec, c.extradata, c.packet, c.reorders), c.closed) << c.what;
}

// NAL types come from the first byte: 0x65 & 0x1f = 5 is IDR, 0x41 gives 1; HEVC 0x26 >> 1 = 19 is
// IDR_W_RADL, 0x2a >> 1 = 21 is CRA. The overrun case claims 9 bytes where 2 follow and must
// answer false.
INSTANTIATE_TEST_SUITE_P(
    Packets, GroupStart,
    ::testing::Values(
        GroupStartCase{"H.264 IDR after SEI, lengths", AV_CODEC_ID_H264, kAvcC, LengthPrefixed({{0x06, 5, 1}, {0x65, 0x88, 0x84}}),
             true, true},
        GroupStartCase{"H.264 recovery-point I slice (open group)", AV_CODEC_ID_H264, kAvcC,
             LengthPrefixed({{0x06, 6, 1}, {0x41, 0x9a}}), true, false},
        GroupStartCase{"H.264 IDR, start codes", AV_CODEC_ID_H264, {}, StartCodes({{0x09, 0x10}, {0x65, 0x88}}), true, true},
        GroupStartCase{"H.264 length running past the packet", AV_CODEC_ID_H264, kAvcC, Bytes{0, 0, 0, 9, 0x65, 0x88}, true,
             false},
        GroupStartCase{"H.264 empty packet", AV_CODEC_ID_H264, kAvcC, Bytes{}, false, false},
        GroupStartCase{"HEVC IDR_W_RADL", AV_CODEC_ID_HEVC, HvcC(), LengthPrefixed({{0x26, 0x01, 0xaf}}), true, true},
        GroupStartCase{"HEVC CRA (open group)", AV_CODEC_ID_HEVC, HvcC(), LengthPrefixed({{0x2a, 0x01, 0xaf}}), true, false},
        GroupStartCase{"MPEG-4 Part 2 without B-frames", AV_CODEC_ID_MPEG4, {}, Bytes{0, 0, 1, 0xb6}, false, true},
        GroupStartCase{"MPEG-4 Part 2 with B-frames", AV_CODEC_ID_MPEG4, {}, Bytes{0, 0, 1, 0xb6}, true, false}));

}  // namespace
