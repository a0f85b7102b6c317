#include "engine/mpeg/tests/support/frame_writer.h"

#include <algorithm>
#include <random>

#include "engine/mpeg/huffman_codes.h"
#include "engine/mpeg/layer12.h"
#include "engine/mpeg/mpeg_header.h"
#include "engine/mpeg/mpeg_tables.h"

namespace vplayer::mpeg_testing {
namespace {

using namespace vplayer::mpeg;

// Collects bits, most significant first, into bytes. bit_ is the next free position in the last
// byte (0 means a new byte is needed), and bits_ is the total written. bytes() may therefore end
// in a partly filled byte whose unused low bits are 0.
class BitWriter {
 public:
  // Writes the low n bits of value, highest first: Put(5, 3) appends 1, 0, 1. Bits above n are
  // ignored.
  void Put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (bit_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> bit_);
      bit_ = (bit_ + 1) & 7;
    }
    bits_ += static_cast<size_t>(n);
  }
  void Append(const BitWriter& other) {
    // Copies bit by bit, so the other writer's bits follow this one's directly even when this one
    // is not on a byte boundary.
    for (size_t i = 0; i < other.bits_; ++i) Put((other.bytes_[i / 8] >> (7 - i % 8)) & 1, 1);
  }
  size_t bits() const { return bits_; }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int bit_ = 0;
  size_t bits_ = 0;
};

// Highest bit-rate index: the most room for random data.
int BitrateIndexFor(const RandomStreamOptions&) { return 14; }

// Every frame has no CRC and no padding; between frames of one stream only the mode extension
// differs.
FrameHeader MakeHeader(const RandomStreamOptions& o, int modeExtension) {
  FrameHeader h;
  h.version = o.version;
  h.layer = o.layer;
  h.protection = false;
  h.bitrateIndex = BitrateIndexFor(o);
  h.sampleRateIndex = o.sampleRateIndex;
  h.padding = 0;
  h.mode = o.mode;
  h.modeExtension = modeExtension;
  return h;
}

// Writes the 32-bit header in standard field order. Version 0, 1 and 2 become the version codes 3,
// 2 and 0 (MPEG-1, MPEG-2, MPEG-2.5). Layer 0..2 becomes 3 - layer, so layer 0 is coded as Layer
// I.
void PutHeader(BitWriter& w, const FrameHeader& h) {
  static constexpr int kVersionBits[3] = {3, 2, 0};
  w.Put(0x7FF, 11);
  w.Put(static_cast<uint32_t>(kVersionBits[h.version]), 2);
  w.Put(static_cast<uint32_t>(3 - h.layer), 2);
  w.Put(1, 1);  // no CRC
  w.Put(static_cast<uint32_t>(h.bitrateIndex), 4);
  w.Put(static_cast<uint32_t>(h.sampleRateIndex), 2);
  w.Put(0, 1);  // padding
  w.Put(0, 1);  // private
  w.Put(static_cast<uint32_t>(h.mode), 2);
  w.Put(static_cast<uint32_t>(h.modeExtension), 2);
  w.Put(0, 4);  // copyright, original, emphasis
}

// ---- Layers I and II ----

int RandomCode(std::mt19937& rng, int levels) {
  // A uniform code in 0..levels-1.
  return std::uniform_int_distribution<int>(0, levels - 1)(rng);
}

void WriteLayer1Frame(BitWriter& w, const FrameHeader& h, std::mt19937& rng, int ceiling) {
  const int channels = h.Channels();
  // In joint stereo, subbands from bound upward share one allocation and one set of samples. Mode
  // extension 0..3 gives bound 4, 8, 12 or 16.
  const int bound = h.mode == kJointStereo ? (h.modeExtension + 1) * 4 : 32;
  int alloc[2][32] = {};
  std::uniform_int_distribution<int> allocDist(0, std::min(14, ceiling));
  for (int sb = 0; sb < 32; ++sb) {
    if (sb < bound) {
      for (int ch = 0; ch < channels; ++ch) {
        alloc[ch][sb] = allocDist(rng);
        w.Put(static_cast<uint32_t>(alloc[ch][sb]), 4);
      }
    } else {
      // A shared subband writes one allocation but sets it for both channels, so each channel
      // still gets its own scale factor below.
      alloc[0][sb] = alloc[1][sb] = allocDist(rng);
      w.Put(static_cast<uint32_t>(alloc[0][sb]), 4);
    }
  }
  std::uniform_int_distribution<int> scaleDist(0, 62);
  for (int sb = 0; sb < 32; ++sb) {
    for (int ch = 0; ch < channels; ++ch) {
      if (alloc[ch][sb]) w.Put(static_cast<uint32_t>(scaleDist(rng)), 6);
    }
  }
  for (int s = 0; s < 12; ++s) {
    for (int sb = 0; sb < 32; ++sb) {
      const int count = sb < bound ? channels : 1;
      for (int ch = 0; ch < count; ++ch) {
        const int nb = alloc[ch][sb];
        // Allocation nb means nb + 1 bits per sample. Codes run to 2^(nb+1) - 2, which leaves out
        // the all-ones pattern: nb = 2 gives 3-bit codes 0..6.
        if (nb) w.Put(static_cast<uint32_t>(RandomCode(rng, (1 << (nb + 1)) - 1)), nb + 1);
      }
    }
  }
}

// Writes a Layer II frame body: allocations for subbands below the table's sbLimit, scale-factor
// selections, scale factors, then 12 groups of three samples per allocated subband.
void WriteLayer2Frame(BitWriter& w, const FrameHeader& h, std::mt19937& rng, int ceiling) {
  const Layer2Allocation& table = Tables().layer2[Layer2TableIndex(h)];
  const int channels = h.Channels();
  const int limit = table.sbLimit;
  const int bound = std::min(limit, h.mode == kJointStereo ? (h.modeExtension + 1) * 4 : limit);
  int alloc[2][32] = {};
  for (int sb = 0; sb < limit; ++sb) {
    // The allocation is at most the largest nbal-bit value and at most the ceiling, so lowering
    // the ceiling shrinks the frame.
    const int maxAlloc = std::min((1 << table.nbal[sb]) - 1, ceiling);
    std::uniform_int_distribution<int> allocDist(0, maxAlloc);
    if (sb < bound) {
      for (int ch = 0; ch < channels; ++ch) {
        alloc[ch][sb] = allocDist(rng);
        w.Put(static_cast<uint32_t>(alloc[ch][sb]), table.nbal[sb]);
      }
    } else {
      alloc[0][sb] = alloc[1][sb] = allocDist(rng);
      w.Put(static_cast<uint32_t>(alloc[0][sb]), table.nbal[sb]);
    }
  }
  int scfsi[2][32] = {};
  std::uniform_int_distribution<int> scfsiDist(0, 3), scaleDist(0, 62);
  for (int sb = 0; sb < limit; ++sb) {
    for (int ch = 0; ch < channels; ++ch) {
      if (!alloc[ch][sb]) continue;
      scfsi[ch][sb] = scfsiDist(rng);
      w.Put(static_cast<uint32_t>(scfsi[ch][sb]), 2);
    }
  }
  for (int sb = 0; sb < limit; ++sb) {
    for (int ch = 0; ch < channels; ++ch) {
      if (!alloc[ch][sb]) continue;
      // Selection 0 sends three scale factors, 2 sends one, and 1 and 3 send two.
      const int count = scfsi[ch][sb] == 0 ? 3 : (scfsi[ch][sb] == 2 ? 1 : 2);
      for (int i = 0; i < count; ++i) w.Put(static_cast<uint32_t>(scaleDist(rng)), 6);
    }
  }
  for (int gr = 0; gr < 12; ++gr) {
    for (int sb = 0; sb < limit; ++sb) {
      const int count = sb < bound ? channels : 1;
      for (int ch = 0; ch < count; ++ch) {
        if (!alloc[ch][sb]) continue;
        const int levels = table.levels[sb][alloc[ch][sb]];
        // Three-, five- and nine-level quantisers pack their three samples into one code of 5, 7
        // or 10 bits, which is room for 27, 125 and 729 combinations.
        if (levels == 3 || levels == 5 || levels == 9) {
          const int groupBits = levels == 3 ? 5 : (levels == 5 ? 7 : 10);
          w.Put(static_cast<uint32_t>(RandomCode(rng, levels * levels * levels)), groupBits);
        } else {
          // Other quantisers give each sample the fewest bits whose all-ones value reaches levels:
          // 7 levels give 3 bits, 15 give 4. RandomCode stays below the all-ones pattern.
          int nb = 0;
          while ((1 << nb) - 1 < levels) ++nb;
          for (int k = 0; k < 3; ++k) w.Put(static_cast<uint32_t>(RandomCode(rng, levels)), nb);
        }
      }
    }
  }
}

// ---- Layer III ----

struct GranuleChoice {
  // 0 is a long block, 1 a start block, 2 short and 3 stop; mixed is set only together with type
  // 2.
  int blockType = 0;
  bool mixed = false;
  int scalefacCompress = 0;
  int globalGain = 0;
  int subblockGain[3] = {};
  int tableSelect[3] = {};
  int region0 = 0, region1 = 0;
  bool preflag = false, scalefacScale = false;
  int count1Table = 0;
  int bigValues = 0;
  // Bit count of data, which holds the granule's scale factors and spectrum; it is written as
  // part2_3_length.
  int part23 = 0;
  BitWriter data;
};

// Every Huffman table number except 4 and 14, for which the standard defines no table.
constexpr int kValidTables[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                24, 25, 26, 27, 28, 29, 30, 31};

// Writes one big-values pair. Tables 16..23 and 24..31 share the codes of 16 and 24 and differ
// only in linbits. A magnitude of 15 or more is sent as code 15 with the excess in linbits bits,
// and each non-zero value is followed by its sign bit. For example, x = -20 writes 20 - 15 = 5,
// then sign bit 1.
void PutPairValue(BitWriter& w, int table, int x, int y) {
  const MpegTables& t = Tables();
  const int size = t.pairSize[table];
  const int linbits = t.linbits[table];
  const int source = table >= 24 ? 24 : (table >= 16 ? 16 : table);
  const HuffmanCodeTable* codes = PairCodeTable(source);
  const int ax = std::min(std::abs(x), 15), ay = std::min(std::abs(y), 15);
  const int index = ax * size + ay;
  w.Put(codes->codes[index], codes->lengths[index]);
  if (linbits && ax == 15) w.Put(static_cast<uint32_t>(std::abs(x) - 15), linbits);
  if (x) w.Put(x < 0 ? 1 : 0, 1);
  if (linbits && ay == 15) w.Put(static_cast<uint32_t>(std::abs(y) - 15), linbits);
  if (y) w.Put(y < 0 ? 1 : 0, 1);
}

// A table whose pair size is 0 carries only zeros. Otherwise, where the table has linbits, one
// value in ten is an escape from 15 to at most 415. The rest are magnitudes up to 6, of which 35
// in 100 are forced to 0, and half of all values are made negative.
int RandomValueFor(std::mt19937& rng, int table) {
  const MpegTables& t = Tables();
  const int size = t.pairSize[table];
  if (size == 0) return 0;
  const int linbits = t.linbits[table];
  std::uniform_int_distribution<int> pick(0, 99);
  int v;
  if (linbits && pick(rng) < 10) {
    v = 15 + std::uniform_int_distribution<int>(0, std::min((1 << linbits) - 1, 400))(rng);
  } else {
    v = std::uniform_int_distribution<int>(0, std::min(size - 1, 6))(rng);
    if (pick(rng) < 35) v = 0;
  }
  return pick(rng) < 50 ? -v : v;
}

// slen holds the bit width of each of the four scale-factor parts; table picks the row of
// kLsfCounts.
struct LsfSplit {
  int slen[4];
  int table;
};

// Splits a 9-bit LSF scalefac_compress into part widths and a layout. For the intensity-coded
// right channel, only sfc >> 1 is split, into tables 3 to 5. Example: sfc = 300 gives slen 3, 3,
// 3, 0 in table 0, because 300 >> 4 = 18 = 3·5 + 3 and 300 & 15 = 12.
LsfSplit SplitLsf(int sfc, bool intensityRight) {
  LsfSplit r{{0, 0, 0, 0}, 0};
  if (!intensityRight) {
    if (sfc < 400) {
      r = {{(sfc >> 4) / 5, (sfc >> 4) % 5, (sfc & 15) >> 2, sfc & 3}, 0};
    } else if (sfc < 500) {
      const int v = sfc - 400;
      r = {{(v >> 2) / 5, (v >> 2) % 5, v & 3, 0}, 1};
    } else {
      const int v = sfc - 500;
      r = {{v / 3, v % 3, 0, 0}, 2};
    }
  } else {
    const int isc = sfc >> 1;
    if (isc < 180) {
      r = {{isc / 36, (isc % 36) / 6, (isc % 36) % 6, 0}, 3};
    } else if (isc < 244) {
      const int v = isc - 180;
      r = {{(v & 63) >> 4, (v & 15) >> 2, v & 3, 0}, 4};
    } else {
      const int v = isc - 244;
      r = {{v / 3, v % 3, 0, 0}, 5};
    }
  }
  return r;
}

// Number of scale factors in each of the four parts, indexed by the SplitLsf table and by long,
// short or mixed blocks.
constexpr int kLsfCounts[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},   {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}}, {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}}};
// The MPEG-1 slen1 and slen2 for each 4-bit scalefac_compress.
constexpr int kSlen[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                              {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};

// Scale factors of one granule and channel; the right channel of an intensity frame keeps
// its positions in 0..7 (MPEG-1) so that every value means the same to every decoder.
void PutScaleFactors(BitWriter& w, const FrameHeader& h, GranuleChoice& g, int gr, int scfsi, bool intensityRight,
                     std::mt19937& rng) {
  // Draws a factor that fits in len bits; a width of 0 writes nothing.
  auto value = [&](int len) {
    if (len == 0) return 0;
    int maxValue = (1 << len) - 1;
    if (intensityRight && h.version == kMpeg1) maxValue = std::min(maxValue, 7);
    return std::uniform_int_distribution<int>(0, maxValue)(rng);
  };
  if (h.version == kMpeg1) {
    const int slen1 = kSlen[0][g.scalefacCompress], slen2 = kSlen[1][g.scalefacCompress];
    if (g.blockType == 2) {
      int s = 0;
      // A mixed block starts with eight long-band factors and continues with the short bands from
      // 3 on.
      if (g.mixed) {
        for (int sfb = 0; sfb < 8; ++sfb) w.Put(static_cast<uint32_t>(value(slen1)), slen1);
        s = 3;
      }
      for (; s < 12; ++s) {
        // Short bands 0..5 use slen1 and bands 6..11 use slen2, with one factor per window each.
        const int len = s < 6 ? slen1 : slen2;
        for (int k = 0; k < 3; ++k) w.Put(static_cast<uint32_t>(value(len)), len);
      }
    } else {
      static constexpr int kGroups[5] = {0, 6, 11, 16, 21};
      for (int grp = 0; grp < 4; ++grp) {
        // In granule 1, a set scfsi bit reuses granule 0's factors for that group, so nothing is
        // written. Group 0 is the highest of the four bits.
        if (gr == 1 && ((scfsi >> (3 - grp)) & 1)) continue;
        const int len = grp < 2 ? slen1 : slen2;
        for (int sfb = kGroups[grp]; sfb < kGroups[grp + 1]; ++sfb) w.Put(static_cast<uint32_t>(value(len)), len);
      }
    }
    return;
  }
  const LsfSplit split = SplitLsf(g.scalefacCompress, intensityRight);
  const int kind = g.blockType == 2 ? (g.mixed ? 2 : 1) : 0;
  for (int part = 0; part < 4; ++part) {
    for (int i = 0; i < kLsfCounts[split.table][kind][part]; ++i) {
      w.Put(static_cast<uint32_t>(value(split.slen[part])), split.slen[part]);
    }
  }
}

// Returns whether any line is non-zero.
bool PutSpectrum(BitWriter& w, const FrameHeader& h, GranuleChoice& g, int minPairs, int maxPairs, bool count1,
                 std::mt19937& rng) {
  const MpegTables& t = Tables();
  // Row of the band tables, three sample rates per version: MPEG-2 with rate index 0 is row 3.
  const int rate = h.version * 3 + h.sampleRateIndex;
  // Every granule carries a good share of lines, so the level stays steady from block to block.
  g.bigValues = std::uniform_int_distribution<int>(minPairs, maxPairs)(rng);
  // The top of the range (288 pairs: every line in the big-values region) comes often.
  if (maxPairs >= 288 && std::uniform_int_distribution<int>(0, 3)(rng) == 0) g.bigValues = 288;
  int region1, region2;
  if (g.blockType != 0) {
    region1 = g.blockType == 2 && !g.mixed ? t.shortBands[rate][3] * 3 : ((h.version == 1 && g.blockType == 2) ? 36 : t.longBands[rate][8]);
    region2 = 576;
  } else {
    // For long blocks, region 0 ends after region0 + 1 bands and region 1 after region0 + region1
    // + 2 bands, at most band 22.
    region1 = t.longBands[rate][g.region0 + 1];
    region2 = t.longBands[rate][std::min(g.region0 + g.region1 + 2, 22)];
  }
  // Each big-values entry is a pair of lines, so 288 pairs cover all 576.
  const int bigEnd = g.bigValues * 2;
  bool nonzero = false;
  for (int i = 0; i < bigEnd; i += 2) {
    const int table = g.tableSelect[i < region1 ? 0 : (i < region2 ? 1 : 2)];
    // A pair coded by table 0 writes no bits and stays zero.
    if (t.pairSize[table] == 0) continue;
    const int x = RandomValueFor(rng, table), y = RandomValueFor(rng, table);
    nonzero = nonzero || x != 0 || y != 0;
    PutPairValue(w, table, x, y);
  }
  if (!count1) return nonzero;
  const int quads = std::uniform_int_distribution<int>(0, std::min(40, (576 - bigEnd) / 4))(rng);
  const HuffmanCodeTable& a = QuadCodeTableA();
  for (int q = 0; q < quads; ++q) {
    const int index = std::uniform_int_distribution<int>(0, 15)(rng);
    if (g.count1Table == 0) {
      w.Put(a.codes[index], a.lengths[index]);
    } else {
      // Table B is a fixed 4-bit code, the complement of the four value bits: index 0 writes 1111.
      w.Put(static_cast<uint32_t>(15 - index), 4);
    }
    for (int b = 3; b >= 0; --b) {
      // A sign bit follows for each non-zero value, in order.
      if ((index >> b) & 1) w.Put(std::uniform_int_distribution<int>(0, 1)(rng), 1);
    }
    nonzero = nonzero || index != 0;
  }
  return nonzero;
}

// Draws the side-information fields of one granule. region0 + region1 stays at most 20, so the
// long-block regions end by band 22. preflag is drawn only for MPEG-1, which is the only version
// that sends it.
void ChooseGranule(GranuleChoice& g, const FrameHeader& h, int blockType, bool mixed, std::mt19937& rng) {
  g.blockType = blockType;
  g.mixed = mixed;
  g.scalefacCompress = std::uniform_int_distribution<int>(0, h.version == kMpeg1 ? 15 : 511)(rng);
  g.globalGain = std::uniform_int_distribution<int>(140, 150)(rng);
  for (int& s : g.subblockGain) s = std::uniform_int_distribution<int>(0, 7)(rng);
  std::uniform_int_distribution<size_t> tablePick(0, std::size(kValidTables) - 1);
  for (int& s : g.tableSelect) s = kValidTables[tablePick(rng)];
  g.region0 = std::uniform_int_distribution<int>(0, 15)(rng);
  g.region1 = std::uniform_int_distribution<int>(0, std::min(7, 20 - g.region0))(rng);
  g.preflag = h.version == kMpeg1 && std::uniform_int_distribution<int>(0, 1)(rng);
  g.scalefacScale = std::uniform_int_distribution<int>(0, 1)(rng);
  g.count1Table = std::uniform_int_distribution<int>(0, 1)(rng);
}

struct Layer3Frame {
  // granules is 2 for MPEG-1 and 1 for the lower sampling rates; scfsi is used only by MPEG-1.
  FrameHeader header;
  int scfsi[2] = {};
  GranuleChoice gr[2][2];
  int granules = 1;
  std::vector<uint8_t> mainData;  // byte-aligned main data of the frame
};

// Builds one frame's choices and byte-aligned main data without placing it in the stream; the
// caller checks that it fits a single slot.
Layer3Frame MakeLayer3Frame(const FrameHeader& h, const RandomStreamOptions& o, std::mt19937& rng) {
  Layer3Frame f;
  f.header = h;
  const int channels = h.Channels();
  f.granules = h.version == kMpeg1 ? 2 : 1;
  // Intensity stereo is on in joint stereo when the low bit of the mode extension is set.
  const bool intensity = h.mode == kJointStereo && (h.modeExtension & 1);
  std::uniform_int_distribution<int> typePick(0, 4);
  for (int gr = 0; gr < f.granules; ++gr) {
    // Stereo tools get the same block type in both channels.
    const int kind = typePick(rng);
    for (int ch = 0; ch < channels; ++ch) {
      int k = kind;
      if (h.mode == kStereo || h.mode == kDualChannel) k = typePick(rng);
      // Mixed blocks with low-sampling-frequency intensity stereo are left out: there the
      // reference decoder places the short-part positions differently (see the decoder notes).
      if (k == 4 && intensity && h.version != kMpeg1) k = 2;
      // Kind 4 stands for a short block with the mixed flag; kinds 0..3 are the block types
      // themselves.
      const int blockType = k == 4 ? 2 : k;
      ChooseGranule(f.gr[gr][ch], h, blockType, k == 4, rng);
    }
  }
  if (h.version == kMpeg1) {
    for (int ch = 0; ch < channels; ++ch) {
      // scfsi is drawn only when neither granule uses short blocks; otherwise it stays 0 and every
      // factor is sent in both granules.
      const bool longBoth = f.gr[0][ch].blockType != 2 && f.gr[1][ch].blockType != 2;
      f.scfsi[ch] = longBoth ? std::uniform_int_distribution<int>(0, 15)(rng) : 0;
    }
  }
  BitWriter main;
  for (int gr = 0; gr < f.granules; ++gr) {
    for (int ch = 0; ch < channels; ++ch) {
      GranuleChoice& g = f.gr[gr][ch];
      const bool intensityRight = intensity && ch == 1;
      // part2_3_length has 12 bits: draw again until the granule fits. The right channel of an
      // intensity frame ends early, so the upper bands are intensity coded; it keeps at least one
      // non-zero line (see the header on a right channel without any).
      bool nonzero = true;
      do {
        if (!nonzero) ChooseGranule(g, h, g.blockType, g.mixed, rng);  // perhaps all its tables were 0
        g.data = BitWriter();
        PutScaleFactors(g.data, h, g, gr, f.scfsi[ch], intensityRight, rng);
        // The intensity right channel gets 1 to 40 pairs (at most 80 lines) and no count1 region.
        nonzero = PutSpectrum(g.data, h, g, intensityRight ? 1 : o.minBigValues, intensityRight ? 40 : o.maxBigValues,
                              !intensityRight, rng);
      } while (g.data.bits() > 4095 || (intensityRight && !nonzero));
      g.part23 = static_cast<int>(g.data.bits());
      main.Append(g.data);
    }
  }
  while (main.bits() % 8) main.Put(0, 1);
  // Padding to a byte boundary lets the frame be placed in the reservoir in whole bytes.
  f.mainData = main.bytes();
  return f;
}

// Writes Layer III side information. main_data_begin takes 9 bits in MPEG-1 and 8 otherwise, and
// the private bits are zero: 5 or 3 in MPEG-1 for mono or stereo, 1 or 2 otherwise.
void PutSideInfo(BitWriter& w, const Layer3Frame& f, int mainDataBegin) {
  const FrameHeader& h = f.header;
  const bool mpeg1 = h.version == kMpeg1;
  const int channels = h.Channels();
  w.Put(static_cast<uint32_t>(mainDataBegin), mpeg1 ? 9 : 8);
  w.Put(0, mpeg1 ? (channels == 1 ? 5 : 3) : (channels == 1 ? 1 : 2));
  if (mpeg1) {
    for (int ch = 0; ch < channels; ++ch) w.Put(static_cast<uint32_t>(f.scfsi[ch]), 4);
  }
  for (int gr = 0; gr < f.granules; ++gr) {
    for (int ch = 0; ch < channels; ++ch) {
      const GranuleChoice& g = f.gr[gr][ch];
      w.Put(static_cast<uint32_t>(g.part23), 12);
      w.Put(static_cast<uint32_t>(g.bigValues), 9);
      w.Put(static_cast<uint32_t>(g.globalGain), 8);
      w.Put(static_cast<uint32_t>(g.scalefacCompress), mpeg1 ? 4 : 9);
      // Window switching sends block type, mixed flag, two table selects and three subblock gains
      // in place of the third table and the region counts.
      if (g.blockType != 0) {
        w.Put(1, 1);
        w.Put(static_cast<uint32_t>(g.blockType), 2);
        w.Put(g.mixed ? 1 : 0, 1);
        w.Put(static_cast<uint32_t>(g.tableSelect[0]), 5);
        w.Put(static_cast<uint32_t>(g.tableSelect[1]), 5);
        for (int s : g.subblockGain) w.Put(static_cast<uint32_t>(s), 3);
      } else {
        w.Put(0, 1);
        for (int s : g.tableSelect) w.Put(static_cast<uint32_t>(s), 5);
        w.Put(static_cast<uint32_t>(g.region0), 4);
        w.Put(static_cast<uint32_t>(g.region1), 3);
      }
      if (mpeg1) w.Put(g.preflag ? 1 : 0, 1);
      w.Put(g.scalefacScale ? 1 : 0, 1);
      w.Put(static_cast<uint32_t>(g.count1Table), 1);
    }
  }
}

std::vector<char> WriteLayer3Stream(const RandomStreamOptions& o, std::mt19937& rng) {
  // Main data is one continuous byte stream laid over the frames' main-data slots; each frame
  // reaches back into free bytes of earlier slots (the bit reservoir).
  std::vector<Layer3Frame> frames;
  std::vector<int> mainBegin;
  int64_t streamEnd = 0;   // bytes of slots so far
  int64_t dataEnd = 0;     // end of the last frame's main data in that stream
  std::vector<uint8_t> slots;
  std::uniform_int_distribution<int> extPick(0, 3);
  for (int i = 0; i < o.frames; ++i) {
    // Joint stereo draws a mode extension for each frame; intensityInEveryFrame sets its low bit,
    // the intensity flag.
    int extension = o.mode == kJointStereo ? extPick(rng) : 0;
    if (o.mode == kJointStereo && o.intensityInEveryFrame) extension |= 1;
    const FrameHeader h = MakeHeader(o, extension);
    Layer3Frame f = MakeLayer3Frame(h, o, rng);
    // Main-data room of the frame: its bytes minus the 4-byte header and the side information, as
    // no CRC is written.
    const int slot = h.FrameBytes() - 4 - h.SideInfoBytes();
    // A redrawn frame consumes more of the generator, so the stream still depends on the seed
    // alone.
    if (static_cast<int>(f.mainData.size()) > slot) {
      --i;  // too much for one frame: draw again
      continue;
    }
    // Slot bytes after the previous frame's main data. The look-back may use them but never
    // reaches into that data, and main_data_begin's 9 or 8 bits cap it at 511 or 255.
    const int64_t free = streamEnd - dataEnd;
    const int maxBack = static_cast<int>(std::min<int64_t>(free, h.version == kMpeg1 ? 511 : 255));
    const int back = std::uniform_int_distribution<int>(0, maxBack)(rng);
    const int64_t start = streamEnd - back;
    // New slot bytes are filled with random values first, so reservoir bytes no frame uses are
    // noise. Since back ≤ free and the data size ≤ slot, the main data lies between dataEnd and
    // the new streamEnd.
    slots.resize(static_cast<size_t>(streamEnd + slot));
    for (int64_t k = streamEnd; k < streamEnd + slot; ++k) slots[static_cast<size_t>(k)] = static_cast<uint8_t>(rng());
    std::copy(f.mainData.begin(), f.mainData.end(), slots.begin() + start);
    dataEnd = start + static_cast<int64_t>(f.mainData.size());
    streamEnd += slot;
    mainBegin.push_back(back);
    frames.push_back(std::move(f));
  }
  std::vector<char> out;
  int64_t offset = 0;
  // Second pass: with every slot final, each frame is its header, its side information with its
  // look-back, then its own slot bytes in order.
  for (size_t i = 0; i < frames.size(); ++i) {
    BitWriter w;
    PutHeader(w, frames[i].header);
    PutSideInfo(w, frames[i], mainBegin[i]);
    const FrameHeader& h = frames[i].header;
    const int slot = h.FrameBytes() - 4 - h.SideInfoBytes();
    for (int k = 0; k < slot; ++k) w.Put(slots[static_cast<size_t>(offset + k)], 8);
    offset += slot;
    out.insert(out.end(), w.bytes().begin(), w.bytes().end());
  }
  return out;
}

}  // namespace

std::vector<char> WriteRandomStream(const RandomStreamOptions& o) {
  std::mt19937 rng(o.seed);
  if (o.layer == kLayer3) return WriteLayer3Stream(o, rng);
  std::vector<char> out;
  std::uniform_int_distribution<int> extPick(0, 3);
  for (int i = 0; i < o.frames; ++i) {
    const FrameHeader h = MakeHeader(o, o.mode == kJointStereo ? extPick(rng) : 0);
    BitWriter w;
    // Draw again with a lower allocation ceiling until the frame holds its data.
    for (int ceiling = 15; ceiling >= 0; --ceiling) {
      w = BitWriter();
      PutHeader(w, h);
      if (o.layer == kLayer1) WriteLayer1Frame(w, h, rng, ceiling); else WriteLayer2Frame(w, h, rng, ceiling);
      // At ceiling 0 every allocation is 0, so the last attempt holds only the header and
      // allocation bits.
      if (static_cast<int>(w.bits()) <= h.FrameBytes() * 8) break;
    }
    // Ancillary bytes up to the frame length.
    while (static_cast<int>(w.bits()) < h.FrameBytes() * 8) w.Put(static_cast<uint32_t>(rng() & 1), 1);
    out.insert(out.end(), w.bytes().begin(), w.bytes().end());
  }
  return out;
}

}  // namespace vplayer::mpeg_testing
