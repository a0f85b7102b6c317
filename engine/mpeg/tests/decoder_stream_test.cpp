#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/mpeg/tests/decoder_test_util.h"

using namespace vplayer;
using namespace vplayer::mpeg_testing;

namespace {

struct Opened {
  CMemoryStream source;
  CMpegAudioDecoder decoder;
  int rate = 0, stereo = 0;
  int result = -1;
  Opened(const std::vector<char>& bytes, bool seekable, int sixteenBit = 1, int shift = 0, int channels = 0) {
    source.OpenMemory(bytes, seekable);
    result = decoder.Open(&source, &rate, &stereo, sixteenBit, shift, channels);
  }
};

std::vector<char> WithJunk(const std::vector<char>& file, size_t junk) {
  std::vector<char> out(junk, 0x11);
  out.insert(out.end(), file.begin(), file.end());
  return out;
}

}  // namespace

TEST(MpegDecoder, OpensAfterAtMost64BytesOfJunk) {
  const auto file = LoadFixture("l3_44100_128_joint.mp3");
  ASSERT_FALSE(file.empty());
  struct Case { size_t junk; bool seekable; int result; };
  for (const Case c : {Case{0, true, 0}, Case{64, true, 0}, Case{65, true, -1}, Case{64, false, 0},
                       Case{300, false, -1}}) {
    Opened o(WithJunk(file, c.junk), c.seekable);
    EXPECT_EQ(o.result, c.result) << c.junk << " seekable " << c.seekable;
  }
}

TEST(MpegDecoder, ProbeRefusesBadFirstHeaders) {
  int layer, version, rate, stereo, bitRate;
  const std::vector<std::vector<unsigned char>> cases = {
      {0xFF, 0xE5, 0x90, 0x44, 0, 0, 0, 0},  // MPEG 2.5 Layer II
      {0xFF, 0x12, 0xFF, 0xFB, 0x90, 0x44},  // 0xFF then a byte below 0xE0: no search
      {0xFF, 0xFB, 0x00, 0x44, 0, 0, 0, 0},  // free format
  };
  for (const auto& bytes : cases) {
    CMemoryStream s;
    s.OpenMemory(std::vector<char>(bytes.begin(), bytes.end()), true);
    EXPECT_EQ(ProbeMpegAudio(&s, &layer, &version, &rate, &stereo, &bitRate), 0) << int(bytes[1]);
  }
}

TEST(MpegDecoder, ReportsFormatAndBlockSize) {
  struct Case { const char* file; int shift; int channels; int rate; int stereo; int blockBytes; };
  const Case cases[] = {
      {"l3_44100_128_joint.mp3", 0, 0, 44100, 1, 1152 * 4},
      {"l3_44100_128_joint.mp3", 1, 0, 22050, 1, 576 * 4},
      {"l3_44100_128_joint.mp3", 2, 1, 11025, 0, 288 * 2},
      {"l3_44100_64_mono.mp3", 0, 2, 44100, 1, 1152 * 4},
      {"l3_22050_64.mp3", 0, 0, 22050, 1, 1152 * 4},
      {"l2_44100_96_mono.mp2", 0, 0, 44100, 0, 1152 * 2},
  };
  for (const auto& c : cases) {
    Opened o(LoadFixture(c.file), true, 1, c.shift, c.channels);
    ASSERT_EQ(o.result, 0) << c.file;
    EXPECT_EQ(o.rate, c.rate) << c.file;
    EXPECT_EQ(o.stereo, c.stereo) << c.file;
    EXPECT_EQ(o.decoder.BlockBytes(), c.blockBytes) << c.file;
    // The tag frame's count is exact: the size is what the stream delivers.
    const int64_t size = o.decoder.Control(kCtlSize);
    EXPECT_EQ(size, static_cast<int64_t>(ReadAll(o.decoder).size())) << c.file;
  }
}

TEST(MpegDecoder, MonoSourceOnTwoChannelsIsIdentical) {
  Opened mono(LoadFixture("l3_44100_64_mono.mp3"), true, 1, 0, 0);
  Opened both(LoadFixture("l3_44100_64_mono.mp3"), true, 1, 0, 2);
  const auto m = AsSamples(ReadAll(mono.decoder));
  const auto b = AsSamples(ReadAll(both.decoder));
  ASSERT_EQ(b.size(), 2 * m.size());
  int64_t energy = 0;
  for (size_t i = 0; i < m.size(); ++i) {
    ASSERT_EQ(b[2 * i], m[i]) << i;
    ASSERT_EQ(b[2 * i + 1], m[i]) << i;
    energy += std::abs(m[i]);
  }
  EXPECT_GT(energy, 1000000);
}

TEST(MpegDecoder, BothOutputsCarryTheMeanOnRequestMinusTwo) {
  Opened stereo(LoadFixture("l3_44100_160_stereo.mp3"), true, 0, 0, 0);
  Opened mean(LoadFixture("l3_44100_160_stereo.mp3"), true, 0, 0, -2);
  EXPECT_EQ(mean.stereo, 1);
  const auto s = ReadAll(stereo.decoder);
  const auto m = ReadAll(mean.decoder);
  ASSERT_EQ(s.size(), m.size());
  const float* sf = reinterpret_cast<const float*>(s.data());
  const float* mf = reinterpret_cast<const float*>(m.data());
  double worst = 0, energy = 0;
  for (size_t i = 0; i + 1 < s.size() / 4; i += 2) {
    const double expected = (sf[i] + sf[i + 1]) * 0.5;
    ASSERT_EQ(mf[i], mf[i + 1]);
    worst = std::max(worst, std::abs(mf[i] - expected));
    energy += std::abs(sf[i] - sf[i + 1]);
  }
  EXPECT_LT(worst, 0.05);   // the same synthesis on the mixed subbands
  EXPECT_GT(energy, 1e5);   // the channels do differ
}

TEST(MpegDecoder, NeutralEqualiserAndMixChangeNothing) {
  const auto file = LoadFixture("l3_44100_128_joint.mp3");
  Opened plain(file, true);
  Opened neutral(file, true);
  float gains[576];
  for (float& g : gains) g = 1.0f;
  const DecoderMixRecord mix;
  float balance = 0;
  neutral.decoder.Control(kCtlDecoderLineEq, gains);
  neutral.decoder.Control(kCtlDecoderSubbandEq, gains);
  neutral.decoder.Control(kCtlDecoderMix, const_cast<DecoderMixRecord*>(&mix));
  neutral.decoder.Control(kCtlDecoderBalance, &balance);
  // The first block was decoded at open; compare everything after it.
  EXPECT_EQ(ReadAll(neutral.decoder), ReadAll(plain.decoder));
}

TEST(MpegDecoder, EqualiserAndBalanceChangeTheOutput) {
  const auto file = LoadFixture("l3_44100_128_joint.mp3");
  Opened plain(file, true);
  Opened quiet(file, true);
  float gains[576];
  for (float& g : gains) g = 0.25f;
  quiet.decoder.Control(kCtlDecoderLineEq, gains);
  float balance = 1.0f;  // silences channel 0
  quiet.decoder.Control(kCtlDecoderBalance, &balance);
  const auto p = AsSamples(ReadAll(plain.decoder));
  const auto q = AsSamples(ReadAll(quiet.decoder));
  ASSERT_EQ(p.size(), q.size());
  // From the first sample on: the first block, decoded at open, is decoded again.
  double pl = 0, pr = 0, ql = 0, qr = 0;
  for (size_t i = 0; i + 1 < p.size(); i += 2) {
    pl += std::abs(p[i]); pr += std::abs(p[i + 1]);
    ql += std::abs(q[i]); qr += std::abs(q[i + 1]);
  }
  EXPECT_GT(pl, 1e6);
  EXPECT_EQ(ql, 0);
  EXPECT_NEAR(qr / pr, 0.25, 0.05);
  double firstBlockRight = 0;
  for (size_t i = 1; i < 2 * 1152; i += 2) firstBlockRight += std::abs(q[i]);
  EXPECT_GT(firstBlockRight, 1000);
}

TEST(MpegDecoder, SeekLandsOnBlocksAndMatchesContinuousDecoding) {
  const auto file = LoadFixture("l3_44100_128_long.mp3");
  Opened whole(file, true);
  const auto all = ReadAll(whole.decoder);
  const int block = whole.decoder.BlockBytes();
  const int64_t size = whole.decoder.Control(kCtlSize);
  ASSERT_GT(size, 100 * block);

  Opened o(file, true);
  EXPECT_EQ(o.decoder.Seek(size + 12345), size);
  for (int64_t target : {int64_t{150} * block, int64_t{40} * block + 1000, int64_t{0}, int64_t{3} * block + 8}) {
    EXPECT_EQ(o.decoder.Seek(target), target);
    std::vector<char> got(static_cast<size_t>(4 * block));
    ASSERT_EQ(o.decoder.Read(got.data(), 4 * block), 4 * block);
    const auto want = std::vector<char>(all.begin() + target, all.begin() + target + 4 * block);
    // After the pre-roll the samples equal the continuous decode up to rounding.
    const auto g = AsSamples(got), w = AsSamples(want);
    int worst = 0;
    for (size_t i = 0; i < g.size(); ++i) worst = std::max(worst, std::abs(g[i] - w[i]));
    EXPECT_LE(worst, 2) << "seek to " << target;
  }
}

TEST(MpegDecoder, SeekInsideTheCurrentBlockOnlyMovesTheOffset) {
  Opened o(LoadFixture("l3_44100_128_joint.mp3"), true);
  const int block = o.decoder.BlockBytes();
  std::vector<char> first(static_cast<size_t>(block));
  ASSERT_EQ(o.decoder.Peek(first.data(), block), block);
  const int64_t sourceBefore = o.source.Control(kCtlPosition);
  EXPECT_EQ(o.decoder.Seek(100), 100);
  EXPECT_EQ(o.source.Control(kCtlPosition), sourceBefore);  // nothing decoded
  std::vector<char> rest(static_cast<size_t>(block - 100));
  ASSERT_EQ(o.decoder.Read(rest.data(), block - 100), block - 100);
  EXPECT_EQ(0, std::memcmp(rest.data(), first.data() + 100, rest.size()));
}

TEST(MpegDecoder, SequentialSourceDecodesButDoesNotSeek) {
  const auto file = LoadFixture("l3_44100_128_joint.mp3");
  Opened seq(file, false);
  Opened ran(file, true);
  ASSERT_EQ(seq.result, 0);
  EXPECT_EQ(seq.decoder.GetFlags() & CByteStream::kSeekable, 0);
  EXPECT_EQ(seq.decoder.Seek(50000), 0);
  EXPECT_EQ(ReadAll(seq.decoder), ReadAll(ran.decoder));
}

namespace {

// The first `frames` frames of a file.
std::vector<char> FirstFrames(const std::vector<char>& file, int frames) {
  size_t end = 0;
  for (int frame = 0; frame < frames; ++frame) {
    mpeg::FrameHeader h;
    if (!mpeg::ParseFrameHeader(reinterpret_cast<const uint8_t*>(file.data()) + end, &h)) return {};
    end += static_cast<size_t>(h.FrameBytes());
  }
  return std::vector<char>(file.begin(), file.begin() + static_cast<long>(end));
}

}  // namespace

// The stream ends with its last frame, as libmpg123 ends it: no block of filter tails after
// it, and an MPEG-2 stream with an odd number of frames ends with half a block.
TEST(MpegDecoder, EndOfStreamDeliversTheLastFrameThenReportsEnd) {
  struct Case { const char* file; int frames; int samplesPerFrame; };
  // The first frame of each is lame's tag frame, which is not played.
  for (const Case c : {Case{"l3_44100_128_long.mp3", 30, 1152}, Case{"l3_22050_64.mp3", 30, 576},
                       Case{"l3_22050_64.mp3", 31, 576}}) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.frames));
    const auto cut = FirstFrames(LoadFixture(c.file), c.frames);
    ASSERT_FALSE(cut.empty());
    Opened o(cut, true);
    ASSERT_EQ(o.result, 0);
    const auto all = ReadAll(o.decoder, 3333);
    EXPECT_EQ(all.size(), static_cast<size_t>(c.frames - 1) * c.samplesPerFrame * 4);
    EXPECT_EQ(o.decoder.Control(kCtlAtEndOfInput), 1);
    char b[16];
    EXPECT_EQ(o.decoder.Read(b, sizeof b), 0);
    // The last frame is music, not silence.
    const auto s = AsSamples(all);
    int64_t last = 0;
    for (size_t i = s.size() - 2 * static_cast<size_t>(c.samplesPerFrame); i < s.size(); ++i) last += std::abs(s[i]);
    EXPECT_GT(last, 10000);
  }
}

TEST(MpegDecoder, MissingReservoirBytesGiveSilenceNotStaleData) {
  // Cut the stream at a frame whose main data begins in the frame before it.
  const auto file = LoadFixture("l3_44100_128_long.mp3");
  size_t cut = 0;
  int frames = 0;
  // The file is 128 kbit/s CBR at 44.1 kHz: a real header is followed by another one
  // 417 bytes (plus the padding byte) later, which sync bytes inside the data are not.
  for (size_t i = 0; i + 6 < file.size(); ++i) {
    const auto* b = reinterpret_cast<const unsigned char*>(file.data() + i);
    if (b[0] != 0xFF || b[1] != 0xFB || (b[2] >> 4) != 9) continue;
    const size_t next = i + 417 + ((b[2] >> 1) & 1);
    if (next + 1 >= file.size() || static_cast<unsigned char>(file[next]) != 0xFF ||
        static_cast<unsigned char>(file[next + 1]) != 0xFB)
      continue;
    if ((b[4] << 1 | b[5] >> 7) > 100 && ++frames > 30) {
      cut = i;
      break;
    }
  }
  ASSERT_GT(cut, 0u);
  Opened o(std::vector<char>(file.begin() + static_cast<long>(cut), file.end()), true);
  ASSERT_EQ(o.result, 0);
  const auto s = AsSamples(ReadAll(o.decoder));
  // The first granule has nothing it can decode: exact silence, and sound right after.
  for (size_t i = 0; i < 2 * 576; ++i) ASSERT_EQ(s[i], 0) << i;
  int64_t later = 0;
  for (size_t i = 4 * 2304; i < 8 * 2304; ++i) later += std::abs(s[i]);
  EXPECT_GT(later, 100000);
}

TEST(MpegDecoder, DecodersInThreadsDoNotShareState) {
  const auto a = LoadFixture("l3_44100_128_joint.mp3");
  const auto b = LoadFixture("l3_22050_64.mp3");
  Opened refA(a, true), refB(b, true);
  const auto wantA = ReadAll(refA.decoder), wantB = ReadAll(refB.decoder);
  std::vector<char> gotA, gotB;
  std::thread ta([&] { Opened o(a, true); gotA = ReadAll(o.decoder, 333); });
  std::thread tb([&] { Opened o(b, true); gotB = ReadAll(o.decoder, 777); });
  ta.join();
  tb.join();
  EXPECT_EQ(gotA, wantA);
  EXPECT_EQ(gotB, wantB);
}

TEST(MpegDecoder, XingAndInfoFrameCountsFromLameFiles) {
  Opened o(LoadFixture("l3_44100_vbr.mp3"), true);
  ASSERT_EQ(o.result, 0);
  EXPECT_TRUE(o.decoder.xing().seen);
  // 2 s at 44.1 kHz: about 77 frames of 1152 samples.
  EXPECT_NEAR(static_cast<double>(o.decoder.xing().frames), 2.0 * 44100 / 1152, 3.0);
  // The block count and the size follow the frame count, which leaves out the tag frame.
  EXPECT_EQ(o.decoder.BlockCount(), o.decoder.xing().frames);
  EXPECT_EQ(o.decoder.Control(kCtlSize), int64_t{o.decoder.xing().frames} * 1152 * 4);
  // A constant-rate file's "Info" frame counts the same way.
  Opened cbr(LoadFixture("l3_44100_128_joint.mp3"), true);
  EXPECT_TRUE(cbr.decoder.xing().seen);
  EXPECT_EQ(cbr.decoder.BlockCount(), cbr.decoder.xing().frames);
}

namespace {

// The file with its first frame (lame's tag frame) taken out, or its tag turned into a VBRI
// header (which sits 32 bytes after the frame header).
std::vector<char> WithoutFirstFrame(const std::vector<char>& file) {
  mpeg::FrameHeader h;
  if (!mpeg::ParseFrameHeader(reinterpret_cast<const uint8_t*>(file.data()), &h)) return {};
  return std::vector<char>(file.begin() + h.FrameBytes(), file.end());
}
std::vector<char> FirstBytes(std::vector<char> file, size_t n) {
  file.resize(std::min(file.size(), n));
  return file;
}
std::vector<char> WithVbriTag(std::vector<char> file) {
  mpeg::FrameHeader h;
  if (!mpeg::ParseFrameHeader(reinterpret_cast<const uint8_t*>(file.data()), &h)) return {};
  std::fill(file.begin() + 4, file.begin() + h.FrameBytes(), 0);
  const char vbri[] = {'V', 'B', 'R', 'I', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 77};
  std::copy(std::begin(vbri), std::end(vbri), file.begin() + 36);
  return file;
}

}  // namespace

// An encoder's tag frame carries no sound: the stream is the frames after it, sample for sample
// the same as the file without that frame, also after a seek back to the start.
TEST(MpegDecoder, EncoderTagFrameIsNotPlayed) {
  struct Case {
    const char* name;
    std::vector<char> file;
    size_t junk = 0;  // bytes in front of the tag frame
  };
  const Case cases[] = {
      {"Info, CBR", LoadFixture("l3_44100_128_joint.mp3")},
      {"Xing, VBR", LoadFixture("l3_44100_vbr.mp3")},
      {"Info, MPEG-2 (half a block)", LoadFixture("l3_22050_64.mp3")},
      {"Info in a frame with a CRC", LoadFixture("l3_44100_128_crc.mp3")},
      {"Info, MPEG 2.5 with a CRC", LoadFixture("l3_11025_32_crc.mp3")},
      {"VBRI", WithVbriTag(LoadFixture("l3_44100_128_joint.mp3"))},
      // A short stream is read whole, and the bytes before the frame leave the buffer as the
      // decoder syncs to it.
      {"Info after junk, short stream", FirstBytes(LoadFixture("l3_44100_128_joint.mp3"), 1400), 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.file.size(), 1000u);
    for (const bool seekable : {true, false}) {
      Opened tagged(WithJunk(c.file, c.junk), seekable);
      Opened plain(WithoutFirstFrame(c.file), seekable);
      ASSERT_EQ(tagged.result, 0);
      ASSERT_EQ(plain.result, 0);
      EXPECT_TRUE(tagged.decoder.xing().tagFrame || !seekable);
      const auto want = ReadAll(plain.decoder);
      EXPECT_EQ(ReadAll(tagged.decoder), want) << "seekable " << seekable;
      if (!seekable) continue;
      EXPECT_EQ(tagged.decoder.Seek(0), 0);
      EXPECT_EQ(ReadAll(tagged.decoder), want);
    }
  }
}

// A Xing frame count that the file's bytes cannot hold (too few frames, too many) is damaged:
// the block count, and with it the length and the seek range, comes from the bit rate then.
TEST(MpegDecoder, ImpossibleXingFrameCountsAreIgnored) {
  const auto file = LoadFixture("l3_44100_vbr.mp3");
  const auto at = std::search(file.begin(), file.end(), std::begin("Xing"), std::end("Xing") - 1) - file.begin();
  ASSERT_LT(static_cast<std::size_t>(at) + 12, file.size());
  Opened good(file, true);
  ASSERT_TRUE(good.decoder.xing().seen);
  const int64_t blocks = good.decoder.BlockCount();
  for (const uint32_t frames : {1u, 10u, 1000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(frames);
    auto damaged = file;
    for (int i = 0; i < 4; ++i) damaged[static_cast<std::size_t>(at) + 8 + i] = static_cast<char>(frames >> (24 - 8 * i));
    Opened o(damaged, true);
    ASSERT_EQ(o.result, 0);
    EXPECT_FALSE(o.decoder.xing().seen);
    // The mean bit rate of the first frames is only an estimate for a VBR file.
    EXPECT_GT(o.decoder.BlockCount(), blocks / 2);
    EXPECT_LT(o.decoder.BlockCount(), blocks * 2);
  }
}

TEST(MpegDecoder, EncoderTagFrameAndGapFromXingAndInfoHeaders) {
  // lame writes "Xing" for VBR and "Info" for CBR, both with its tag: 576 samples of delay
  // and a padding that fills the last frame.
  for (const char* name : {"l3_44100_vbr.mp3", "l3_44100_128_joint.mp3"}) {
    SCOPED_TRACE(name);
    Opened o(LoadFixture(name), true);
    ASSERT_EQ(o.result, 0);
    const XingInfo& tag = o.decoder.xing();
    EXPECT_TRUE(tag.tagFrame);
    EXPECT_GT(tag.tagFrames, 0u);
    EXPECT_EQ(tag.encoderDelay, 576);
    EXPECT_GE(tag.encoderPadding, 0);
    EXPECT_LT(tag.encoderPadding, 1152 + 576);
  }
  // Without its first frame the file has no tag.
  const auto file = LoadFixture("l3_44100_128_joint.mp3");
  std::size_t second = 4;
  while (second + 1 < file.size() && !(uint8_t(file[second]) == 0xFF && uint8_t(file[second + 1]) == 0xFB)) ++second;
  Opened plain(std::vector<char>(file.begin() + static_cast<std::ptrdiff_t>(second), file.end()), true);
  ASSERT_EQ(plain.result, 0);
  EXPECT_FALSE(plain.decoder.xing().tagFrame);
  EXPECT_EQ(plain.decoder.xing().encoderDelay, -1);
}

namespace {

// A seekable stream of `size` bytes that repeats one pattern: a very long file without the disk.
class RepeatingStream : public CByteStream {
 public:
  RepeatingStream(std::vector<char> pattern, int64_t size) : pattern_(std::move(pattern)) {
    Open(kReadable | kSeekable, 0, size);
    size_ = size;
  }
  ~RepeatingStream() override { Close(); }

 protected:
  int ReadRaw(char* buf, int count) override {
    const int got = PeekRaw(buf, count);
    pos_ += got;
    return got;
  }
  int PeekRaw(char* buf, int count) override {
    const int64_t n = std::min<int64_t>(count, size_ - pos_);
    for (int64_t i = 0; i < n; ++i) buf[i] = pattern_[static_cast<size_t>((pos_ + i) % static_cast<int64_t>(pattern_.size()))];
    return static_cast<int>(std::max<int64_t>(n, 0));
  }
  int64_t SeekRaw(int64_t p) override { return pos_ = std::clamp<int64_t>(p, 0, size_); }

 private:
  std::vector<char> pattern_;
  int64_t size_ = 0;
  int64_t pos_ = 0;
};

}  // namespace

TEST(MpegDecoder, PositionsBeyondFourGigabytesUse64Bits) {
  // One unpadded 128 kbit/s frame, repeated to a 6 GB stream (about 66 GB of PCM).
  const auto file = LoadFixture("l3_44100_128_joint.mp3");
  size_t at = 0;
  for (size_t i = 2000; i + 4 < file.size(); ++i) {
    const auto* b = reinterpret_cast<const unsigned char*>(file.data() + i);
    if (b[0] == 0xFF && b[1] == 0xFB && b[2] == 0x90) { at = i; break; }  // 128 kbit/s, no padding
  }
  ASSERT_GT(at, 0u);
  RepeatingStream source(std::vector<char>(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 417),
                         int64_t{6} << 30);
  CMpegAudioDecoder decoder;
  int rate = 0, stereo = 0;
  ASSERT_EQ(decoder.Open(&source, &rate, &stereo, 1, 0, 0), 0);
  const int64_t size = decoder.Control(kCtlSize);
  EXPECT_GT(size, int64_t{60} << 30);
  EXPECT_EQ(size % decoder.BlockBytes(), 0);
  const int64_t target = (int64_t{50} << 30) + 4 * 1234;
  EXPECT_EQ(decoder.Seek(target), target);
  EXPECT_EQ(decoder.Control(kCtlPosition), target);
  std::vector<char> pcm(static_cast<size_t>(3 * decoder.BlockBytes()));
  EXPECT_EQ(decoder.Read(pcm.data(), static_cast<int>(pcm.size())), static_cast<int>(pcm.size()));
  EXPECT_EQ(decoder.Control(kCtlPosition), target + static_cast<int64_t>(pcm.size()));
  EXPECT_EQ(decoder.Seek(size + 5), size);
}

namespace {

// Counts what reaches the device.
class CountingStream : public CMemoryStream {
 public:
  int reads = 0, seeks = 0;

 protected:
  int ReadRaw(char* buf, int count) override {
    ++reads;
    return CMemoryStream::ReadRaw(buf, count);
  }
  int64_t SeekRaw(int64_t position) override {
    ++seeks;
    return CMemoryStream::SeekRaw(position);
  }
};

}  // namespace

TEST(MpegDecoder, CloseLeavesTheSourceAlone) {
  CountingStream source;
  source.OpenMemory(LoadFixture("l3_44100_128_joint.mp3"), true);
  CMpegAudioDecoder decoder;
  int rate = 0, stereo = 0;
  ASSERT_EQ(decoder.Open(&source, &rate, &stereo, 1, 0, 0), 0);
  // Two whole blocks: the second goes straight to the caller, so the decoder's position is
  // not in its buffer and a seek there would have to decode again.
  std::vector<char> pcm(static_cast<size_t>(2 * decoder.BlockBytes()));
  ASSERT_EQ(decoder.Read(pcm.data(), 2 * decoder.BlockBytes()), 2 * decoder.BlockBytes());
  source.reads = source.seeks = 0;
  EXPECT_EQ(decoder.Close(), 0);
  EXPECT_EQ(source.reads, 0);
  EXPECT_EQ(source.seeks, 0);
  EXPECT_EQ(decoder.GetFlags(), 0);
}

TEST(MpegDecoder, UnalignedCallerBuffersGetTheSameSamples) {
  const auto file = LoadFixture("l3_44100_128_joint.mp3");
  for (int sixteenBit : {1, 0}) {
    Opened aligned(file, true, sixteenBit);
    Opened odd(file, true, sixteenBit);
    const int block = aligned.decoder.BlockBytes();
    std::vector<char> a(static_cast<size_t>(3 * block)), b(static_cast<size_t>(3 * block + 1));
    ASSERT_EQ(aligned.decoder.Read(a.data(), 3 * block), 3 * block);
    ASSERT_EQ(odd.decoder.Read(b.data() + 1, 3 * block), 3 * block);  // whole blocks at an odd address
    EXPECT_EQ(0, std::memcmp(a.data(), b.data() + 1, a.size())) << sixteenBit;
  }
}
