// The DVD pack splitter and the time line that joins cells (no disc needed).
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/media/dvd/dvd_timeline.h"
#include "platform/media/dvd/pack_splitter.h"

namespace {
using namespace platform::media::dvd;

// A 2048-byte pack: header, then the given PES packets, then padding.
struct PackBuilder {
  static constexpr std::uint8_t kHeader[14] = {0, 0, 1, 0xba, 0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xc3, 0xf8};
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(std::begin(kHeader), std::end(kHeader));

  PackBuilder& Pes(int id, std::vector<std::uint8_t> payload, long long pts = -1, std::uint8_t flags = 0x81) {
    std::vector<std::uint8_t> header{flags, static_cast<std::uint8_t>(pts >= 0 ? 0x80 : 0), static_cast<std::uint8_t>(pts >= 0 ? 5 : 0)};
    if (pts >= 0) {
      header.push_back(static_cast<std::uint8_t>(0x21 | ((pts >> 29) & 0x0e)));
      header.push_back(static_cast<std::uint8_t>(pts >> 22));
      header.push_back(static_cast<std::uint8_t>(((pts >> 14) & 0xfe) | 1));
      header.push_back(static_cast<std::uint8_t>(pts >> 7));
      header.push_back(static_cast<std::uint8_t>(((pts << 1) & 0xfe) | 1));
    }
    const std::size_t length = header.size() + payload.size();
    bytes.insert(bytes.end(), {0, 0, 1, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return *this;
  }
  std::vector<std::uint8_t> Build() {
    std::vector<std::uint8_t> out = bytes;
    const std::size_t left = 2048 - out.size() - 6;
    out.insert(out.end(), {0, 0, 1, 0xbe, static_cast<std::uint8_t>(left >> 8), static_cast<std::uint8_t>(left)});
    out.resize(2048, 0xff);
    return out;
  }
};

TEST(DvdPackSplitter, StreamsTimesAndSubStreamHeaders) {
  const long long bigPts = (1LL << 32) + 12345;  // uses the 33rd bit
  auto pack = PackBuilder()
                  .Pes(0xe0, {0, 0, 1, 0xb3, 9}, bigPts)
                  .Pes(0xbd, {0x81, 1, 0, 1, 0x0b, 0x77})           // AC-3 stream 1: 3 header bytes go
                  .Pes(0xbd, {0x22, 0xaa, 0xbb}, 900)               // sub-picture stream 2: the id goes
                  .Pes(0xbd, {0xa0, 1, 0, 1, 0x00, 0x11, 0x80, 1, 2})  // LPCM: 16-bit 96 kHz stereo
                  .Pes(0xc3, {0xff, 0xfd})
                  .Build();
  const SplitResult r = SplitPack(pack);
  EXPECT_FALSE(r.damaged);
  EXPECT_FALSE(r.scrambled);
  ASSERT_EQ(r.payloads.size(), 5u);
  EXPECT_EQ(r.payloads[0].streamId, 0xe0);
  EXPECT_EQ(r.payloads[0].pts, bigPts);
  EXPECT_EQ(r.payloads[0].data.size(), 5u);
  EXPECT_EQ(r.payloads[1].streamId, 0x81);
  EXPECT_FALSE(r.payloads[1].pts);
  ASSERT_EQ(r.payloads[1].data.size(), 2u);
  EXPECT_EQ(r.payloads[1].data[0], 0x0b);
  EXPECT_EQ(r.payloads[2].streamId, 0x22);
  EXPECT_EQ(r.payloads[2].pts, 900);
  EXPECT_EQ(r.payloads[2].data[0], 0xaa);
  EXPECT_EQ(r.payloads[3].streamId, 0xa0);
  EXPECT_EQ(r.payloads[3].lpcmBits, 16);
  EXPECT_EQ(r.payloads[3].lpcmRate, 96000);
  EXPECT_EQ(r.payloads[3].lpcmChannels, 2);
  EXPECT_EQ(r.payloads[3].data.size(), 5u) << "the LPCM header stays for the decoder";
  EXPECT_EQ(r.payloads[4].streamId, 0xc3);
}

TEST(DvdPackSplitter, ScrambledAndDamagedPacks) {
  const SplitResult scrambled = SplitPack(PackBuilder().Pes(0xe0, {1, 2, 3}, 0, 0x91).Build());
  EXPECT_TRUE(scrambled.scrambled);
  EXPECT_TRUE(scrambled.payloads.empty()) << "encrypted bytes are never handed on";

  auto overrun = PackBuilder().Pes(0xe0, {1, 2, 3}).Build();
  overrun[14 + 4] = 0x09;  // the packet claims more bytes than the pack holds
  EXPECT_TRUE(SplitPack(overrun).damaged);

  std::vector<std::uint8_t> noPack(2048, 0);
  EXPECT_TRUE(SplitPack(noPack).damaged);
  EXPECT_TRUE(SplitPack(std::span<const std::uint8_t>(noPack.data(), 10)).damaged);
}

TEST(DvdTimeline, JoinsUnitsAndCellsIntoOneTime) {
  DvdTimeline t;
  EXPECT_EQ(t.StreamTimeOf(1000), -1);
  t.Restart(5'000'000);  // 0.5 s
  EXPECT_TRUE(t.BeginUnit(90000, 135000));
  EXPECT_EQ(t.StreamTimeOf(90000), 5'000'000);
  EXPECT_EQ(t.StreamTimeOf(99000), 6'000'000);
  // The next unit follows: no move.
  EXPECT_FALSE(t.BeginUnit(135000, 180000));
  EXPECT_EQ(t.StreamTimeOf(135000), 10'000'000);
  // A new cell restarts its clock at 0.2 s: it continues where the last unit ended (1.5 s).
  EXPECT_TRUE(t.BeginUnit(18000, 63000));
  EXPECT_EQ(t.StreamTimeOf(18000), 15'000'000);
  EXPECT_EQ(t.End(), 20'000'000);
  // After a still the stream goes on no earlier than the clock.
  t.NotBefore(30'000'000);
  EXPECT_TRUE(t.BeginUnit(63000, 108000));
  EXPECT_EQ(t.StreamTimeOf(63000), 30'000'000);
  // NotBefore a time already passed changes nothing.
  t.NotBefore(0);
  EXPECT_FALSE(t.BeginUnit(108000, 153000));
}

}  // namespace
