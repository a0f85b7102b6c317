/*
 * Builds, once per process, the tables the decoder reads: Layer III powers and gains, band edges
 * and reordering maps, alias and intensity-stereo coefficients, Huffman lookups, Layer I/II scale
 * factors and allocations, and the synthesis window. Tables() constructs one static MpegTables
 * under std::call_once, Build fills it, and every caller then gets the same object as const.
 */
#include "engine/mpeg/mpeg_tables.h"

#include <cmath>
#include <mutex>
#include <numbers>

#include "engine/mpeg/huffman_codes.h"

namespace vplayer::mpeg {
namespace {

constexpr double kPi = std::numbers::pi;

// Rows are indexed by version * 3 + sample-rate index; each row's 23 edges bound 22 long bands in
// lines and end at 576.
constexpr int kLongBands[9][23] = {
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576},
};

// Edges of 13 short bands within one window of 192 lines (three windows make 576), with the same
// row index as the long bands.
constexpr int kShortBands[9][14] = {
    {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192},
    {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192},
    {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192},
    {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 192},
};

constexpr double kAliasCi[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};

// Layer II quantisation levels per allocation index.
constexpr int kLevelsA0[16] = {0, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};
constexpr int kLevelsA1[16] = {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 65535};
constexpr int kLevelsA2[8] = {0, 3, 5, 7, 9, 15, 31, 65535};
constexpr int kLevelsA3[4] = {0, 3, 5, 65535};
constexpr int kLevelsC0[16] = {0, 3, 5, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767};
constexpr int kLevelsC1[8] = {0, 3, 5, 9, 15, 31, 63, 127};
constexpr int kLevelsL0[16] = {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383};
constexpr int kLevelsL1[8] = {0, 3, 5, 9, 15, 31, 63, 127};
constexpr int kLevelsL2[4] = {0, 3, 5, 9};

// Both ends are inclusive, so a range ending below its start assigns nothing.
void SetRange(Layer2Allocation& a, int from, int to, int nbal, const int* levels) {
  for (int sb = from; sb <= to; ++sb) {
    a.nbal[sb] = nbal;
    a.levels[sb] = levels;
  }
}

// Clears all five tables first, so subbands at or above each sbLimit keep nbal 0 and a null levels
// pointer. Each range's allocation bit count matches its level array's length: 4 bits index 16
// entries, 3 bits 8, 2 bits 4.
void BuildLayer2(MpegTables& t) {
  for (auto& a : t.layer2) {
    a.sbLimit = 0;
    for (int sb = 0; sb < 32; ++sb) {
      a.nbal[sb] = 0;
      a.levels[sb] = nullptr;
    }
  }
  for (int i = 0; i < 2; ++i) {
    auto& a = t.layer2[i];
    a.sbLimit = i == 0 ? 27 : 30;
    SetRange(a, 0, 2, 4, kLevelsA0);
    SetRange(a, 3, 10, 4, kLevelsA1);
    SetRange(a, 11, 22, 3, kLevelsA2);
    SetRange(a, 23, a.sbLimit - 1, 2, kLevelsA3);
  }
  for (int i = 2; i < 4; ++i) {
    auto& a = t.layer2[i];
    a.sbLimit = i == 2 ? 8 : 12;
    SetRange(a, 0, 1, 4, kLevelsC0);
    SetRange(a, 2, a.sbLimit - 1, 3, kLevelsC1);
  }
  auto& l = t.layer2[4];
  l.sbLimit = 30;
  SetRange(l, 0, 3, 4, kLevelsL0);
  SetRange(l, 4, 10, 3, kLevelsL1);
  SetRange(l, 11, 29, 2, kLevelsL2);
}

// Numbers 16-23 and 24-31 share the codes of 16 and 24 and differ only in linbits, so a lookup is
// built only for the source number. pairSize stays 0 where PairCodeTable gives no codes. Each pair
// lookup gets size * size entries, one per x, y combination.
void BuildHuffman(MpegTables& t) {
  for (int i = 0; i < 32; ++i) {
    t.pairSize[i] = 0;
    t.linbits[i] = 0;
  }
  constexpr int kLin16[8] = {1, 2, 3, 4, 6, 8, 10, 13};
  constexpr int kLin24[8] = {4, 5, 6, 7, 8, 9, 11, 13};
  for (int i = 1; i < 32; ++i) {
    int source = i;
    if (i >= 16 && i < 24) {
      source = 16;
      t.linbits[i] = kLin16[i - 16];
    } else if (i >= 24) {
      source = 24;
      t.linbits[i] = kLin24[i - 24];
    }
    const HuffmanCodeTable* codes = PairCodeTable(source);
    if (!codes) continue;
    t.pairSize[i] = codes->size;
    if (source == i) {
      const auto kind = t.linbits[i] > 0 ? HuffmanLut::Kind::kPairWithEscapes : HuffmanLut::Kind::kPair;
      t.pairs[i].Build(codes->codes, codes->lengths, codes->size * codes->size, kind, codes->size);
    }
  }
  // This runs after the loop, so 16 and 24 are already built when their sharers are assigned from
  // them.
  for (int i = 17; i < 24; ++i) t.pairs[i] = t.pairs[16];
  for (int i = 25; i < 32; ++i) t.pairs[i] = t.pairs[24];
  const HuffmanCodeTable& quad = QuadCodeTableA();
  t.quadA.Build(quad.codes, quad.lengths, 16, HuffmanLut::Kind::kQuad);
  // Table B: four bits, inverted.
  static constexpr auto kQuadB = [] {
    struct { uint16_t codes[16]; uint8_t lengths[16]; } b{};
    for (int i = 0; i < 16; ++i) {
      b.codes[i] = static_cast<uint16_t>(15 - i);
      b.lengths[i] = 4;
    }
    return b;
  }();
  t.quadB.Build(kQuadB.codes, kQuadB.lengths, 16, HuffmanLut::Kind::kQuad);
}

// The standard's synthesis window D[0..256], in units of 2^-16. The other half mirrors it:
// D[512 - i] = -D[i], except at multiples of 64, where D[512 - i] = D[i].
constexpr int32_t kSynthesisWindow[257] = {
    0, -1, -1, -1, -1, -1, -1, -2, -2, -2, -2, -3, -3, -4, -4, -5,
    -5, -6, -7, -7, -8, -9, -10, -11, -13, -14, -16, -17, -19, -21, -24, -26,
    -29, -31, -35, -38, -41, -45, -49, -53, -58, -63, -68, -73, -79, -85, -91, -97,
    -104, -111, -117, -125, -132, -139, -147, -154, -161, -169, -176, -183, -190, -196, -202, -208,
    213, 218, 222, 225, 227, 228, 228, 227, 224, 221, 215, 208, 200, 189, 177, 163,
    146, 127, 106, 83, 57, 29, -2, -36, -72, -111, -153, -197, -244, -294, -347, -401,
    -459, -519, -581, -645, -711, -779, -848, -919, -991, -1064, -1137, -1210, -1283, -1356, -1428, -1498,
    -1567, -1634, -1698, -1759, -1817, -1870, -1919, -1962, -2001, -2032, -2057, -2075, -2085, -2087, -2080, -2063,
    2037, 2000, 1952, 1893, 1822, 1739, 1644, 1535, 1414, 1280, 1131, 970, 794, 605, 402, 185,
    -45, -288, -545, -814, -1095, -1388, -1692, -2006, -2330, -2663, -3004, -3351, -3705, -4063, -4425, -4788,
    -5153, -5517, -5879, -6237, -6589, -6935, -7271, -7597, -7910, -8209, -8491, -8755, -8998, -9219, -9416, -9585,
    -9727, -9838, -9916, -9959, -9966, -9935, -9863, -9750, -9592, -9389, -9139, -8840, -8492, -8092, -7640, -7134,
    6574, 5959, 5288, 4561, 3776, 2935, 2037, 1082, 70, -998, -2122, -3300, -4533, -5818, -7154, -8540,
    -9975, -11455, -12980, -14548, -16155, -17799, -19478, -21189, -22929, -24694, -26482, -28289, -30112, -31947, -33791, -35640,
    -37489, -39336, -41176, -43006, -44821, -46617, -48390, -50137, -51853, -53534, -55178, -56778, -58333, -59838, -61289, -62684,
    -64019, -65290, -66494, -67629, -68692, -69679, -70590, -71420, -72169, -72835, -73415, -73908, -74313, -74630, -74856, -74992,
    75038,
};

// D[n] lands in row n / 32, column n % 32. For n = 300, D[212] is negated (300 % 64 = 44) and
// lands in row 9, column 12; for n = 320, D[192] is kept as is because 320 is a multiple of 64.
void BuildSynthesisWindow(MpegTables& t) {
  for (int n = 0; n < 512; ++n) {
    const bool mirrored = n > 256;
    int32_t d = kSynthesisWindow[mirrored ? 512 - n : n];
    if (mirrored && n % 64 != 0) d = -d;
    t.synthesisWindow[n / 32][n % 32] = static_cast<float>(d) / 2;  // full scale 32768
  }
}

void Build(MpegTables& t) {
  // |x|^(4/3) for every x from 0 to 8206.
  for (int i = 0; i < MpegTables::kPow43Size; ++i) t.pow43[i] = static_cast<float>(std::pow(i, 4.0 / 3.0));
  // Entry 1200 gives 2^0 = 1 and entry 1204 gives 2.
  for (size_t i = 0; i < t.gain.size(); ++i) {
    t.gain[i] = static_cast<float>(std::exp2((static_cast<double>(i) - MpegTables::kGainOffset) / 4.0));
  }
  for (int r = 0; r < 9; ++r) {
    for (int i = 0; i < 23; ++i) t.longBands[r][i] = kLongBands[r][i];
    for (int i = 0; i < 14; ++i) t.shortBands[r][i] = kShortBands[r][i] * 1;
  }
  for (int i = 0; i < 576; ++i) t.longPositions[i] = static_cast<uint16_t>(i);
  for (int r = 0; r < 9; ++r) {
    const int* sb = t.shortBands[r];
    for (int s = 0; s < 13; ++s) {
      const int width = sb[s + 1] - sb[s];
      for (int w = 0; w < 3; ++w) {
        for (int j = 0; j < width; ++j) {
          const int read = 3 * sb[s] + w * width + j;
          t.shortPositions[r][read] = static_cast<uint16_t>(3 * (sb[s] + j) + w);
          t.mixedPositions[r][read] = static_cast<uint16_t>(s < 3 ? read : 3 * (sb[s] + j) + w);
        }
      }
    }
  }
  for (int i = 0; i < 8; ++i) {
    const double sq = std::sqrt(1.0 + kAliasCi[i] * kAliasCi[i]);
    t.aliasCs[i] = static_cast<float>(1.0 / sq);
    t.aliasCa[i] = static_cast<float>(kAliasCi[i] / sq);
  }
  // Position p uses tan(p·π/12). At p = 0 the left factor is 0 and the right is 1, at p = 3 both
  // are 0.5, and at p = 6 nearly everything goes left.
  for (int p = 0; p < 7; ++p) {
    const double ratio = std::tan(p * kPi / 12);
    t.isRatioLeft[p] = static_cast<float>(ratio / (1 + ratio));
    t.isRatioRight[p] = static_cast<float>(1 / (1 + ratio));
  }
  // io is 2^-0.25 for scale 0 and 2^-0.5 for scale 1; with scale 1, n = 2 gives 0.5.
  for (int scale = 0; scale < 2; ++scale) {
    const double io = scale == 0 ? std::pow(2.0, -0.25) : std::pow(2.0, -0.5);
    for (int n = 0; n < 32; ++n) t.isLsf[scale][n] = static_cast<float>(std::pow(io, n));
  }
  BuildHuffman(t);
  // Index n gives 2^((3 - n) / 3): 0 gives 2, 3 gives 1 and 62 gives 2^(-59/3), while 63 is fixed
  // at 0.
  for (int n = 0; n < 63; ++n) t.scaleFactor[n] = static_cast<float>(std::exp2((3 - n) / 3.0));
  t.scaleFactor[63] = 0.0f;
  BuildLayer2(t);
  BuildSynthesisWindow(t);
}

}  // namespace

// std::call_once makes concurrent first callers wait until one Build finishes. The static object
// lives until the process ends, so callers may keep the reference.
const MpegTables& Tables() {
  static std::once_flag once;
  static MpegTables tables;
  std::call_once(once, [] { Build(tables); });
  return tables;
}

}  // namespace vplayer::mpeg
