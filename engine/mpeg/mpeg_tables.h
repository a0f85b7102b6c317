// Tables the decoder shares between all its instances, built once per process.
#pragma once

#include <array>
#include <cstdint>

#include "engine/mpeg/huffman_decoder.h"

namespace vplayer::mpeg {

struct Layer2Allocation {
  int sbLimit;
  int nbal[32];          // allocation bits per subband
  const int* levels[32]; // quantisation levels per allocation index (0 = none)
};

struct MpegTables {
  // Layer III
  static constexpr int kPow43Size = 8207;
  std::array<float, kPow43Size> pow43;    // |x|^(4/3)
  static constexpr int kGainOffset = 1200;
  std::array<float, kGainOffset + 128> gain;  // 2^((n - kGainOffset) / 4)
  int longBands[9][23];   // band edges in lines, per rate (version * 3 + rate index)
  int shortBands[9][14];  // band edges in lines of one window
  // Where the line read i-th goes: long blocks in order; short blocks (from the first short
  // band of a mixed block on) reordered from window by window to line by line.
  uint16_t longPositions[576];
  uint16_t shortPositions[9][576];
  uint16_t mixedPositions[9][576];
  float aliasCs[8], aliasCa[8];
  float isRatioLeft[7], isRatioRight[7];  // MPEG-1 intensity positions 0..6
  float isLsf[2][32];                     // MPEG-2 io^n for the two intensity scales
  HuffmanLut pairs[32];
  HuffmanLut quadA, quadB;  // count1 tables
  int pairSize[32];   // x/y range of the codes behind each table number (0: no table)
  int linbits[32];

  // Layer I/II
  float scaleFactor[64];  // 2^(n/3), n = 3 .. -59; the 64th is 0
  Layer2Allocation layer2[5];  // tables a, b, c, d and the low-sampling-frequency table

  // Synthesis: window row phase m (0..15) times output sample r (0..31), sign folded in.
  float synthesisWindow[16][32];
};

// The process's tables; the first call builds them (thread-safe).
const MpegTables& Tables();

}  // namespace vplayer::mpeg
