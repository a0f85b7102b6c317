#include "engine/mpeg/layer12.h"

#include <cstring>

#include "engine/mpeg/mpeg_tables.h"

namespace vplayer::mpeg {
namespace {

// In joint stereo, the first subband whose samples both channels share is 4 × (modeExtension + 1),
// capped at limit: modeExtension 2 gives 12. In every other mode it returns limit, so no subband
// is shared.
int JointBound(const FrameHeader& h, int limit) {
  if (h.mode != kJointStereo) return limit;
  const int bound = (h.modeExtension + 1) * 4;
  return bound < limit ? bound : limit;
}

// A code of `levels` steps (levels = 2^k - 1 or 3, 5, 9) as a fraction of the scale factor.
inline float Requantize(int code, int levels) {
  // Maps code 0..levels-1 evenly around zero. With levels 3, code 0 gives (0 - 1) × 2/3 = -0.667,
  // code 1 gives 0 and code 2 gives +0.667.
  return (static_cast<float>(code) - static_cast<float>(levels - 1) * 0.5f) * (2.0f / static_cast<float>(levels));
}

// Smallest bit count with 2^bits - 1 ≥ levels: levels 15 gives 4 and levels 7 gives 3.
int BitsForLevels(int levels) {
  int bits = 0;
  while ((1 << bits) - 1 < levels) ++bits;
  return bits;
}

}  // namespace

void DecodeLayer1Frame(const FrameHeader& h, BitReader& bits, SubbandBlock& out, int slotBase) {
  const MpegTables& t = Tables();
  const int channels = h.Channels();
  const int bound = JointBound(h, 32);
  // Zero-initialised, so in mono alloc[1] stays 0 and channel 1 never reads bits.
  int alloc[2][32] = {};
  for (int sb = 0; sb < 32; ++sb) {
    if (sb < bound) {
      for (int ch = 0; ch < channels; ++ch) alloc[ch][sb] = static_cast<int>(bits.Get(4));
    } else {
      // Above the bound, one 4-bit allocation is read and copied to both channels.
      alloc[0][sb] = alloc[1][sb] = static_cast<int>(bits.Get(4));
    }
  }
  for (int ch = 0; ch < 2; ++ch) {
    for (int sb = 0; sb < 32; ++sb) {
      if (alloc[ch][sb] == 15) alloc[ch][sb] = 0;  // forbidden value
    }
  }
  float scale[2][32] = {};
  for (int sb = 0; sb < 32; ++sb) {
    for (int ch = 0; ch < channels; ++ch) {
      // Scale factors are read only for allocated subbands, and per channel even above the bound.
      if (alloc[ch][sb]) scale[ch][sb] = t.scaleFactor[bits.Get(6) & 63];
    }
  }
  for (int s = 0; s < 12; ++s) {
    // Clears each slot first, so subbands with no allocation come out silent.
    for (int ch = 0; ch < channels; ++ch) std::memset(out[ch][slotBase + s], 0, sizeof(float) * 32);
    for (int sb = 0; sb < 32; ++sb) {
      if (sb < bound) {
        for (int ch = 0; ch < channels; ++ch) {
          const int nb = alloc[ch][sb];
          if (!nb) continue;
          // Allocation nb means nb + 1 bits per sample and 2^(nb+1) - 1 levels. For example nb = 3
          // reads 4 bits over 15 levels.
          const int code = static_cast<int>(bits.Get(nb + 1));
          out[ch][slotBase + s][sb] = Requantize(code, (1 << (nb + 1)) - 1) * scale[ch][sb];
        }
      } else if (alloc[0][sb]) {
        const int nb = alloc[0][sb];
        const float v = Requantize(static_cast<int>(bits.Get(nb + 1)), (1 << (nb + 1)) - 1);
        for (int ch = 0; ch < channels; ++ch) out[ch][slotBase + s][sb] = v * scale[ch][sb];
      }
    }
  }
}

// Non-MPEG-1 always uses table 4. For MPEG-1 the per-channel bitrate decides: 128 kbps stereo is
// 64 per channel and gives table 0. 192 kbps mono at 44100 Hz gives table 1. 64 kbps stereo is 32
// per channel and gives table 2 at 44100 Hz, but table 3 at 32000 Hz.
int Layer2TableIndex(const FrameHeader& h) {
  if (h.version != kMpeg1) return 4;
  const int perChannel = h.BitrateKbps() / h.Channels();
  const int rate = h.SampleRate();
  if ((rate == 48000 && perChannel >= 56) || (perChannel >= 56 && perChannel <= 80)) return 0;
  if (rate != 48000 && perChannel >= 96) return 1;
  if (rate != 32000 && perChannel <= 48) return 2;
  return 3;
}

void DecodeLayer2Frame(const FrameHeader& h, BitReader& bits, SubbandBlock& out) {
  const MpegTables& t = Tables();
  const Layer2Allocation& table = t.layer2[Layer2TableIndex(h)];
  const int channels = h.Channels();
  const int limit = table.sbLimit;
  const int bound = JointBound(h, limit);
  int alloc[2][32] = {};
  for (int sb = 0; sb < limit; ++sb) {
    if (sb < bound) {
      for (int ch = 0; ch < channels; ++ch) alloc[ch][sb] = static_cast<int>(bits.Get(table.nbal[sb]));
    } else {
      alloc[0][sb] = alloc[1][sb] = static_cast<int>(bits.Get(table.nbal[sb]));
    }
  }
  // The 2-bit selector is read only for allocated subbands. It tells how many of the frame's three
  // parts get their own scale factor.
  int scfsi[2][32] = {};
  for (int sb = 0; sb < limit; ++sb) {
    for (int ch = 0; ch < channels; ++ch) {
      if (alloc[ch][sb]) scfsi[ch][sb] = static_cast<int>(bits.Get(2));
    }
  }
  float scale[2][32][3] = {};
  for (int sb = 0; sb < limit; ++sb) {
    for (int ch = 0; ch < channels; ++ch) {
      if (!alloc[ch][sb]) continue;
      float* s = scale[ch][sb];
      // Selector 0 reads three factors. Selector 1 shares one factor between parts 0 and 1.
      // Selector 2 uses one factor for all three parts. Selector 3 shares one factor between parts
      // 1 and 2.
      switch (scfsi[ch][sb]) {
        case 0:
          s[0] = t.scaleFactor[bits.Get(6)];
          s[1] = t.scaleFactor[bits.Get(6)];
          s[2] = t.scaleFactor[bits.Get(6)];
          break;
        case 1:
          s[0] = s[1] = t.scaleFactor[bits.Get(6)];
          s[2] = t.scaleFactor[bits.Get(6)];
          break;
        case 2:
          s[0] = s[1] = s[2] = t.scaleFactor[bits.Get(6)];
          break;
        default:
          s[0] = t.scaleFactor[bits.Get(6)];
          s[1] = s[2] = t.scaleFactor[bits.Get(6)];
          break;
      }
    }
  }
  // For 3, 5 or 9 levels, three samples are packed into one code in base `levels`, least
  // significant first. With 3 levels, code 14 gives 14 % 3 = 2, then 4 % 3 = 1, then 1, so the
  // values are 2, 1, 1. Other level counts read three separate codes of BitsForLevels bits each.
  auto readTriple = [&](int levels, float* v) {
    if (levels == 3 || levels == 5 || levels == 9) {
      // 5, 7 and 10 bits are just enough for 3^3 = 27, 5^3 = 125 and 9^3 = 729 combinations.
      const int groupBits = levels == 3 ? 5 : (levels == 5 ? 7 : 10);
      int code = static_cast<int>(bits.Get(groupBits));
      for (int k = 0; k < 3; ++k) {
        v[k] = Requantize(code % levels, levels);
        code /= levels;
      }
    } else {
      const int nb = BitsForLevels(levels);
      for (int k = 0; k < 3; ++k) v[k] = Requantize(static_cast<int>(bits.Get(nb)), levels);
    }
  };
  for (int gr = 0; gr < 12; ++gr) {
    // The 12 groups fall into three parts of four, each with its own scale factor; group 5 uses
    // part 1.
    const int part = gr / 4;
    for (int ch = 0; ch < channels; ++ch) {
      for (int k = 0; k < 3; ++k) std::memset(out[ch][gr * 3 + k], 0, sizeof(float) * 32);
    }
    for (int sb = 0; sb < limit; ++sb) {
      float v[3];
      if (sb < bound) {
        for (int ch = 0; ch < channels; ++ch) {
          if (!alloc[ch][sb]) continue;
          // The allocation value indexes the subband's row of the table to give its level count.
          readTriple(table.levels[sb][alloc[ch][sb]], v);
          for (int k = 0; k < 3; ++k) out[ch][gr * 3 + k][sb] = v[k] * scale[ch][sb][part];
        }
      } else if (alloc[0][sb]) {
        readTriple(table.levels[sb][alloc[0][sb]], v);
        for (int ch = 0; ch < channels; ++ch) {
          for (int k = 0; k < 3; ++k) out[ch][gr * 3 + k][sb] = v[k] * scale[ch][sb][part];
        }
      }
    }
  }
}

}  // namespace vplayer::mpeg
