/*
 * Layer3Decoder turns a frame's side information and main data into subband samples. DecodeFrame
 * reads the side information and appends the frame's main data to a reservoir kept across frames.
 * For each granule and channel it then reads scale factors into sfLong_/sfShort_ and
 * Huffman-decodes and requantises the lines into xr_. Joint stereo then works on both channels'
 * xr_ together. Hybrid follows with alias reduction, the optional equalizer and the IMDCT, whose
 * overlap_ carries into the next granule. rateIndex_, the reservoir and the scale factors are
 * shared state, and the scale factors from granule 0 may be reused by granule 1.
 */
#include "engine/mpeg/layer3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/mpeg/bit_reader.h"
#include "engine/mpeg/imdct.h"
#include "engine/mpeg/layer3_huffman.h"
#include "engine/mpeg/mpeg_tables.h"
#include "engine/mpeg/vec4.h"

namespace vplayer::mpeg {
namespace {

// MPEG-1 scalefac_compress selects two field lengths: 13 gives slen1 3 and slen2 2.
constexpr int kSlen[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                              {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};
// Added to long scale factors when preflag is set.
constexpr int kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};
// Scale factors per partition for the low sampling frequencies: [table][long, short, mixed][4].
constexpr int kLsfPartitions[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},   {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}}, {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}}};
constexpr float kInvSqrt2 = 0.70710678118654752f;

int RateIndex(const FrameHeader& h) { return h.version * 3 + h.sampleRateIndex; }

// True only for channel 1 when joint stereo has intensity on. It selects the LSF intensity layout
// of the scale factors and suppresses the derived preflag.
bool IntensityRight(const FrameHeader& h, int ch) {
  return ch == 1 && h.mode == kJointStereo && (h.modeExtension & 1);
}

}  // namespace

void Layer3Decoder::Reset() {
  reservoirFill_ = 0;
  ZeroOverlap();
}

void Layer3Decoder::ZeroOverlap() { std::memset(overlap_, 0, sizeof overlap_); }

bool Layer3Decoder::ReadSideInfo(const FrameHeader& h, const uint8_t* body, int bodyBytes, SideInfo* side) {
  const int sideBytes = h.SideInfoBytes();
  if (bodyBytes < sideBytes) return false;
  // The side information is copied into a zeroed buffer, so the reader's look-ahead past sideBytes
  // reads zeros rather than main data.
  uint8_t padded[32 + kBitReaderPadding] = {};
  std::memcpy(padded, body, static_cast<size_t>(sideBytes));
  BitReader bits(padded, static_cast<size_t>(sideBytes));
  const MpegTables& t = Tables();
  const int rate = RateIndex(h);
  const int channels = h.Channels();
  const bool mpeg1 = h.version == kMpeg1;
  SideInfo s;
  // main_data_begin is 9 bits in MPEG-1 and 8 bits otherwise.
  s.mainDataBegin = static_cast<int>(bits.Get(mpeg1 ? 9 : 8));
  // Skips the private bits: 5 (mono) or 3 (stereo) in MPEG-1, and 1 or 2 otherwise.
  bits.Skip(mpeg1 ? (channels == 1 ? 5 : 3) : (channels == 1 ? 1 : 2));
  if (mpeg1) {
    for (int ch = 0; ch < channels; ++ch) s.scfsi[ch] = static_cast<int>(bits.Get(4));
  }
  const int granules = mpeg1 ? 2 : 1;
  for (int gr = 0; gr < granules; ++gr) {
    for (int ch = 0; ch < channels; ++ch) {
      GranuleInfo& g = s.gr[gr][ch];
      g.part23Length = static_cast<int>(bits.Get(12));
      g.bigValues = static_cast<int>(bits.Get(9));
      g.globalGain = static_cast<int>(bits.Get(8));
      g.scalefacCompress = static_cast<int>(bits.Get(mpeg1 ? 4 : 9));
      // Window-switching flag: the block type and subblock gains replace the third table and
      // region counts.
      if (bits.Get1()) {
        g.blockType = static_cast<int>(bits.Get(2));
        g.mixed = bits.Get1() != 0;
        g.tableSelect[0] = static_cast<int>(bits.Get(5));
        g.tableSelect[1] = static_cast<int>(bits.Get(5));
        g.tableSelect[2] = 0;
        for (int w = 0; w < 3; ++w) g.subblockGain[w] = static_cast<int>(bits.Get(3));
        if (g.blockType == 2 && !g.mixed) {
          // A pure short block switches tables after short band 3 of all three windows.
          g.region1Start = t.shortBands[rate][3] * 3;
        } else {
          // MPEG-2 mixed blocks switch tables at line 36, as the reference decoder reads them
          // (band 8 would be line 54 there); MPEG 2.5 keeps band 8.
          g.region1Start = (h.version == kMpeg2 && g.blockType == 2) ? 36 : t.longBands[rate][8];
        }
        // Region 2 starts at 576, so it is empty.
        g.region2Start = 576;
        if (g.blockType == 0) g.blockType = 1;  // forbidden combination: play it as a start block
      } else {
        for (int i = 0; i < 3; ++i) g.tableSelect[i] = static_cast<int>(bits.Get(5));
        const int r0 = static_cast<int>(bits.Get(4));
        const int r1 = static_cast<int>(bits.Get(3));
        // Region boundaries come from the region counts, with the index capped at 22. For example
        // r0 = 7 puts region 1 at longBands[8].
        g.region1Start = t.longBands[rate][std::min(r0 + 1, 22)];
        g.region2Start = t.longBands[rate][std::min(r0 + r1 + 2, 22)];
      }
      // LSF streams carry no preflag; DecodeFrame derives it from scalefac_compress.
      if (mpeg1) g.preflag = bits.Get1() != 0;
      g.scalefacScale = bits.Get1() != 0;
      g.count1Table = static_cast<int>(bits.Get1());
    }
  }
  *side = s;
  return true;
}

bool Layer3Decoder::AppendMainData(const FrameHeader& h, const SideInfo& side, const uint8_t* body,
                                   int bodyBytes) {
  const int sideBytes = h.SideInfoBytes();
  const int crcBytes = h.protection ? 2 : 0;
  // Main data is the frame length minus the 4-byte header, the CRC and the side information. It is
  // capped at the bytes actually present after the side information.
  int mainBytes = h.FrameBytes() - 4 - crcBytes - sideBytes;
  mainBytes = std::clamp(mainBytes, 0, std::max(0, bodyBytes - sideBytes));
  // Complete only if the reservoir already holds the mainDataBegin bytes this frame's data starts
  // back from.
  const bool complete = side.mainDataBegin <= reservoirFill_;
  // Keep what later frames may still reach back to (at most 511 bytes).
  const int keep = complete ? side.mainDataBegin : std::min(reservoirFill_, 511);
  std::memmove(reservoir_, reservoir_ + (reservoirFill_ - keep), static_cast<size_t>(keep));
  reservoirFill_ = keep;
  // Data past the capacity is dropped.
  mainBytes = std::min(mainBytes, kReservoirCapacity - reservoirFill_);
  std::memcpy(reservoir_ + reservoirFill_, body + sideBytes, static_cast<size_t>(mainBytes));
  reservoirFill_ += mainBytes;
  // Zeros after the data keep look-ahead past the end deterministic.
  std::memset(reservoir_ + reservoirFill_, 0, kReservoirPadding);
  return complete;
}

// Fills the reservoir without decoding. If the side information cannot be read, the reservoir is
// left as it was.
void Layer3Decoder::StoreMainData(const FrameHeader& h, const uint8_t* body, int bodyBytes) {
  SideInfo side;
  if (!ReadSideInfo(h, body, bodyBytes, &side)) return;
  AppendMainData(h, side, body, bodyBytes);
}

void Layer3Decoder::ReadScaleFactors(const FrameHeader& h, const SideInfo& side, int gr, int ch,
                                     BitReader& bits) {
  const GranuleInfo& g = side.gr[gr][ch];
  int* sfl = sfLong_[ch];
  int (*sfs)[3] = sfShort_[ch];
  if (h.version == kMpeg1) {
    const int slen1 = kSlen[0][g.scalefacCompress & 15];
    const int slen2 = kSlen[1][g.scalefacCompress & 15];
    if (g.blockType == 2) {
      int s = 0;
      // Mixed: 8 long factors of slen1 bits, then short bands from 3.
      if (g.mixed) {
        for (int sfb = 0; sfb < 8; ++sfb) sfl[sfb] = static_cast<int>(bits.Get(slen1));
        s = 3;
      }
      for (; s < 12; ++s) {
        // Short bands 0..5 use slen1 and bands 6..11 use slen2; band 12 has no factor and is set
        // to 0.
        const int len = s < 6 ? slen1 : slen2;
        for (int w = 0; w < 3; ++w) sfs[s][w] = static_cast<int>(bits.Get(len));
      }
      sfs[12][0] = sfs[12][1] = sfs[12][2] = 0;
    } else {
      static constexpr int kGroups[5] = {0, 6, 11, 16, 21};
      for (int grp = 0; grp < 4; ++grp) {
        // In granule 1, each set scfsi bit (the top bit is group 0) keeps granule 0's values
        // already in sfLong_. This is why granule 0 must be read first.
        const bool reuse = gr == 1 && ((side.scfsi[ch] >> (3 - grp)) & 1);
        if (reuse) continue;
        const int len = grp < 2 ? slen1 : slen2;
        for (int sfb = kGroups[grp]; sfb < kGroups[grp + 1]; ++sfb) sfl[sfb] = static_cast<int>(bits.Get(len));
      }
      sfl[21] = 0;
    }
    return;
  }
  // Low sampling frequencies: scalefac_compress splits into up to four lengths.
  int slen[4] = {};
  int table;
  const bool intensity = IntensityRight(h, ch);
  if (!intensity) {
    const int sfc = g.scalefacCompress;
    if (sfc < 400) {
      // For example, sfc 100 gives 100 >> 4 = 6, so 6 / 5 = 1, 6 % 5 = 1, (100 & 15) >> 2 = 1 and
      // 100 & 3 = 0.
      slen[0] = (sfc >> 4) / 5; slen[1] = (sfc >> 4) % 5; slen[2] = (sfc & 15) >> 2; slen[3] = sfc & 3;
      table = 0;
    } else if (sfc < 500) {
      const int v = sfc - 400;
      slen[0] = (v >> 2) / 5; slen[1] = (v >> 2) % 5; slen[2] = v & 3;
      table = 1;
    } else {
      const int v = sfc - 500;
      slen[0] = v / 3; slen[1] = v % 3;
      table = 2;
    }
  } else {
    // The low bit is not part of the lengths; JointStereo uses it as the intensity scale.
    const int isc = g.scalefacCompress >> 1;
    if (isc < 180) {
      // For example, isc 100 gives 100 / 36 = 2, 28 / 6 = 4 and 28 % 6 = 4.
      slen[0] = isc / 36; slen[1] = (isc % 36) / 6; slen[2] = (isc % 36) % 6;
      table = 3;
    } else if (isc < 244) {
      const int v = isc - 180;
      slen[0] = (v & 63) >> 4; slen[1] = (v & 15) >> 2; slen[2] = v & 3;
      table = 4;
    } else {
      const int v = isc - 244;
      slen[0] = v / 3; slen[1] = v % 3;
      table = 5;
    }
  }
  // Column of kLsfPartitions: 0 long, 1 short, 2 mixed.
  const int kind = g.blockType == 2 ? (g.mixed ? 2 : 1) : 0;
  // Destinations in reading order.
  int* dest[39];
  int n = 0;
  if (kind == 0) {
    for (int sfb = 0; sfb < 21; ++sfb, ++n) dest[n] = &sfl[sfb];
  } else {
    int s = 0;
    if (kind == 2) {
      for (int sfb = 0; sfb < 6; ++sfb, ++n) dest[n] = &sfl[sfb];
      s = 3;
    }
    for (; s < 12; ++s) {
      for (int w = 0; w < 3; ++w, ++n) dest[n] = &sfs[s][w];
    }
  }
  // Every partition's count of fields is read even past n, so the bit position stays correct.
  // Values with no destination are dropped.
  int k = 0;
  for (int part = 0; part < 4; ++part) {
    const int count = kLsfPartitions[table][kind][part];
    for (int i = 0; i < count; ++i, ++k) {
      const int value = static_cast<int>(bits.Get(slen[part]));
      if (k < n) *dest[k] = value;
    }
  }
  // Destinations the partitions did not reach get zero.
  for (; k < n; ++k) *dest[k] = 0;
  sfl[21] = 0;
  sfs[12][0] = sfs[12][1] = sfs[12][2] = 0;
}

int Layer3Decoder::DecodeRequantized(const GranuleInfo& g, int ch, size_t start, size_t end, float* xr) {
  const MpegTables& t = Tables();
  const int* lb = t.longBands[rateIndex_];
  const int* sb = t.shortBands[rateIndex_];
  // scalefac_scale doubles the step of each scale factor unit.
  const int sfShift = g.scalefacScale ? 4 : 2;
  const int base = g.globalGain - 210 + MpegTables::kGainOffset;
  // The index is clamped to the table's kGainOffset + 128 entries.
  auto gainOf = [&](int q) { return t.gain[static_cast<size_t>(std::clamp(q, 0, MpegTables::kGainOffset + 127))]; };
  // Long blocks read all 576 lines as long bands. Mixed blocks read 36 long lines and then short
  // bands from 3. Pure short blocks have no long part.
  int longEnd = 0;  // lines read as long bands
  int shortStart = 13;
  if (g.blockType != 2) {
    longEnd = 576;
  } else if (g.mixed) {
    longEnd = 36;
    shortStart = 3;
  } else {
    shortStart = 0;
  }
  // Every line's gain, in the order of the bitstream.
  alignas(32) float gains[576];
  // Stops at the first band that starts at or beyond longEnd.
  for (int sfb = 0; sfb < 22 && lb[sfb] < longEnd; ++sfb) {
    const int pre = g.preflag ? kPretab[sfb] : 0;
    // For example, globalGain 210, factor 3, no pretab and sfShift 2 give index kGainOffset - 6.
    std::fill(gains + lb[sfb], gains + std::min(lb[sfb + 1], longEnd), gainOf(base - sfShift * (sfLong_[ch][sfb] + pre)));
  }
  const uint16_t* positions = t.longPositions;
  if (g.blockType == 2) {
    positions = g.mixed ? t.mixedPositions[rateIndex_] : t.shortPositions[rateIndex_];
    // MPEG 2.5 at 8 kHz: the lines between a mixed block's long part and its first short band
    // have no scale factor band; they are dropped.
    std::fill(gains + longEnd, gains + 3 * sb[shortStart], 0.0f);
    for (int s = shortStart; s < 13; ++s) {
      const int width = sb[s + 1] - sb[s];
      for (int w = 0; w < 3; ++w) {
        // Within a short band the bitstream holds window 0's lines, then window 1's, then window
        // 2's, each `width` lines long. Each window's gain is also lowered by 8 per step of its
        // subblock gain.
        float* line = gains + 3 * sb[s] + w * width;
        std::fill(line, line + width, gainOf(base - 8 * g.subblockGain[w] - sfShift * sfShort_[ch][s][w]));
      }
    }
  }
  std::memset(xr, 0, sizeof(float) * 576);
  const int count = DecodeSpectrum(g, reservoir_, start, end, {gains, positions, xr});
  // The lines that may hold sound: up to the count, in short blocks to the end of its band.
  if (count == 0) return 0;
  // count is in bitstream order. In a short band, a decoded line can land anywhere in that band
  // once reordered, so the bound runs to the end of the last band that starts below count.
  int bound = std::min(count, longEnd);
  for (int s = shortStart; s < 13 && 3 * sb[s] < count; ++s) bound = 3 * sb[s + 1];
  return std::min(bound, 576);
}

void Layer3Decoder::JointStereo(const FrameHeader& h, const GranuleInfo& g, int* bounds) {
  const MpegTables& t = Tables();
  float* left = xr_[0];
  float* right = xr_[1];
  const bool ms = (h.modeExtension & 2) != 0;
  // Saved before bounds change: right-channel lines from rightEnd upward are zero.
  const int rightEnd = bounds[1];  // the right channel's lines from here on are zero
  const int limit = std::max(bounds[0], bounds[1]);
  bounds[0] = bounds[1] = limit;
  // M/S on the lines from..to-1 (every step-th), above the last line with sound only zeros.
  auto midSide = [&](int from, int to, int step) {
    if (!ms) return;
    for (int i = from; i < std::min(to, limit); i += step) {
      const float m = left[i], s = right[i];
      left[i] = (m + s) * kInvSqrt2;
      right[i] = (m - s) * kInvSqrt2;
    }
  };
  // Without intensity, M/S covers all lines up to the common limit.
  if ((h.modeExtension & 1) == 0) {
    midSide(0, limit, 1);
    return;
  }
  // Intensity stereo above the right channel's last line with sound, band by band; M/S on the
  // other lines.
  const int* lb = t.longBands[rateIndex_];
  const int* sb = t.shortBands[rateIndex_];
  const bool mpeg1 = h.version == kMpeg1;
  // The low bit of the right channel's scalefac_compress selects the LSF intensity table.
  const int scale = g.scalefacCompress & 1;
  // The two channels' gains of an intensity position; false for "no intensity".
  auto gains = [&](int pos, float* kl, float* kr) {
    // MPEG-1 positions 0..6 index the ratio tables; 7 and above mean no intensity.
    if (mpeg1) {
      if (pos >= 7) return false;
      *kl = t.isRatioLeft[pos];
      *kr = t.isRatioRight[pos];
      return true;
    }
    // Position 7 means "no intensity" here too, as the reference decoder reads it.
    if (pos == 7) return false;
    *kl = *kr = 1.0f;
    // Odd positions lower the left gain and even positions other than 0 lower the right gain. For
    // example, position 3 gives kl = isLsf[scale][2] and kr = 1.
    if (pos & 1) {
      *kl = t.isLsf[scale][std::min((pos + 1) / 2, 31)];
    } else if (pos != 0) {
      *kr = t.isLsf[scale][std::min(pos / 2, 31)];
    }
    return true;
  };
  // The right channel is rebuilt from the left one, and the left one is scaled.
  auto intensity = [&](int from, int to, int step, float kl, float kr) {
    for (int i = from; i < to; i += step) {
      const float v = left[i];
      left[i] = v * kl;
      right[i] = v * kr;
    }
  };
  // Long bands below toLine: intensity from the band after the right channel's last line with
  // sound (from band 0 when it has none), unless told there is none.
  auto longBands = [&](int toLine, bool allowIntensity) {
    // 22 means no intensity band, so only M/S runs.
    int first = 22;
    if (allowIntensity) {
      int last = std::min(toLine, rightEnd) - 1;
      while (last >= 0 && right[last] == 0.0f) --last;
      first = 0;
      if (last >= 0) {
        while (first < 22 && lb[first + 1] <= last) ++first;
        ++first;
      }
    }
    int msFrom = 0;
    for (int sfb = first; sfb < 22 && lb[sfb] < toLine; ++sfb) {
      float kl, kr;
      // Band 21 reuses band 20's position. A band with no intensity is skipped and left to the
      // next M/S run, which starts at msFrom.
      if (!gains(sfLong_[1][sfb < 21 ? sfb : 20], &kl, &kr)) continue;
      const int from = lb[sfb], to = std::min(lb[sfb + 1], toLine);
      midSide(msFrom, from, 1);
      intensity(from, to, 1, kl, kr);
      msFrom = to;
    }
    midSide(msFrom, toLine, 1);
  };
  if (g.blockType != 2) {
    longBands(576, true);
    return;
  }
  const int firstShort = g.mixed ? 3 : 0;
  int lastSfb[3];
  bool anyShortNonzero = false;
  for (int w = 0; w < 3; ++w) {
    // lastSfb[w] is window w's highest short band with a sounding right line, or firstShort - 1 if
    // there is none. Bands starting at or beyond rightEnd are skipped.
    lastSfb[w] = firstShort - 1;
    for (int s = 12; s >= firstShort && lastSfb[w] < firstShort; --s) {
      if (3 * sb[s] >= rightEnd) continue;
      for (int f = sb[s]; f < sb[s + 1]; ++f) {
        // After reordering, the three windows' lines interleave, so 3f + w is line f of window w.
        if (right[3 * f + w] != 0.0f) {
          lastSfb[w] = s;
          break;
        }
      }
    }
    anyShortNonzero = anyShortNonzero || lastSfb[w] >= firstShort;
  }
  for (int s = firstShort; s < 13; ++s) {
    const int from = 3 * sb[s], to = 3 * sb[s + 1];
    float kl[3], kr[3];
    bool coded[3];
    // Band 12 reuses band 11's position. A window is coded only above its last sounding band.
    for (int w = 0; w < 3; ++w) coded[w] = s > lastSfb[w] && gains(sfShort_[1][s < 12 ? s : 11][w], &kl[w], &kr[w]);
    if (!coded[0] && !coded[1] && !coded[2]) {
      midSide(from, to, 1);
      continue;
    }
    for (int w = 0; w < 3; ++w) {
      if (coded[w]) {
        // Step 3 visits only window w's lines.
        intensity(from + w, to, 3, kl[w], kr[w]);
      } else {
        midSide(from + w, to, 3);
      }
    }
  }
  if (g.mixed) {
    // If any short window has right-channel sound, the long part gets only M/S.
    longBands(36, !anyShortNonzero);
    // MPEG 2.5 at 8 kHz: the lines between the long part and the first short band.
    midSide(36, 3 * sb[firstShort], 1);
  }
}

void Layer3Decoder::Hybrid(const GranuleInfo& g, int ch, int bound, SubbandBlock& out, int slotBase, int shift,
                           const Layer3Equalizer& eq) {
  const MpegTables& t = Tables();
  float* xr = xr_[ch];
  // shift reduces the output to 32 >> shift subbands.
  const int subbands = 32 >> shift;
  const int longSubbands = g.blockType != 2 ? 32 : (g.mixed ? 2 : 0);
  // Subbands holding lines below the bound: bound 100 gives (100 + 17) / 18 = 6.
  const int active = std::min(subbands, (bound + 17) / 18);
  // Alias reduction between long subbands.
  const int aliasLimit = std::min({active + 1, longSubbands, subbands});
  // The eight butterflies of a boundary: lines 1..8 below it (up, read backwards) with 0..7 above.
  const V4 cs[2] = {Load4(t.aliasCs), Load4(t.aliasCs + 4)};
  const V4 ca[2] = {Load4(t.aliasCa), Load4(t.aliasCa + 4)};
  for (int sb = 1; sb < aliasLimit; ++sb) {
    float* a = xr + 18 * sb;
    for (int q = 0; q < 2; ++q) {
      // up holds the lines below the boundary in reverse, so element j is line a-1-4q-j. It pairs
      // with line a+4q+j above the boundary.
      const V4 up = Reversed(Load4(a - 4 - 4 * q)), down = Load4(a + 4 * q);
      Store4(a - 4 - 4 * q, Reversed(up * cs[q] - down * ca[q]));
      Store4(a + 4 * q, down * cs[q] + up * ca[q]);
    }
  }
  const int processed = std::min(subbands, std::max(active, aliasLimit));
  if (eq.lineGains) {
    for (int sb = 0; sb < processed; ++sb) {
      float* a = xr + 18 * sb;
      if (sb < longSubbands) {
        // Long subbands scale by means over three lines; short subbands scale line by line.
        for (int i = 0; i < 18; ++i) a[i] *= eq.tripleMeans[(18 * sb + i) / 3];
      } else {
        for (int i = 0; i < 18; ++i) a[i] *= eq.lineGains[18 * sb + i];
      }
    }
  }
  float(*ov)[32] = overlap_[ch];
  float(*slots)[32] = out[ch] + slotBase;
  const int longEnd = std::min(processed, longSubbands);
  if (longEnd > 0) {
    // Mixed blocks: the long part with the normal window.
    const int type = g.blockType == 2 ? 0 : g.blockType;
    // Mixed blocks send their long part through window type 0.
    kernels_->imdctLong(xr, 0, longEnd, imdct::ImdctFactors().longWindow[type], ov, slots);
  }
  if (processed > longEnd) kernels_->imdctShort(xr, longEnd, processed - longEnd, ov, slots);
  // Above the last line with sound only the overlap plays out.
  for (int i = 0; i < 18; ++i) {
    for (int sb = processed; sb < subbands; ++sb) {
      // Odd subbands are negated in odd slots. The overlap is then cleared so the next granule
      // starts silent there.
      slots[i][sb] = (sb & 1) && (i & 1) ? -ov[i][sb] : ov[i][sb];
      ov[i][sb] = 0.0f;
    }
  }
}

void Layer3Decoder::DecodeFrame(const FrameHeader& h, const uint8_t* body, int bodyBytes, SubbandBlock& out,
                                int slotBase, int shift, const Layer3Equalizer& eq) {
  const int channels = h.Channels();
  const int granules = h.version == kMpeg1 ? 2 : 1;
  SideInfo side;
  // If the side information is unreadable, the frame is handled as missing.
  if (!ReadSideInfo(h, body, bodyBytes, &side)) {
    MissingFrame(channels, granules, out, slotBase, shift);
    return;
  }
  // Set before DecodeRequantized, JointStereo and Hybrid read it.
  rateIndex_ = RateIndex(h);
  const bool complete = AppendMainData(h, side, body, bodyBytes);
  // Byte 0 of the reservoir is this frame's main data start (see AppendMainData).
  BitReader bits(reservoir_, static_cast<size_t>(reservoirFill_));
  size_t start = 0;
  for (int gr = 0; gr < granules; ++gr) {
    int bounds[2] = {0, 0};
    for (int ch = 0; ch < channels; ++ch) {
      const GranuleInfo& g = side.gr[gr][ch];
      if (!complete) {
        // The reservoir does not reach back far enough: this granule is silent.
        std::memset(xr_[ch], 0, sizeof xr_[ch]);
        continue;
      }
      // Each granule and channel starts where the previous one's part23Length ends, however many
      // bits it consumed.
      bits.set_position(start);
      const size_t end = start + static_cast<size_t>(g.part23Length);
      ReadScaleFactors(h, side, gr, ch, bits);
      GranuleInfo adjusted = g;
      // LSF streams take preflag from scalefac_compress ≥ 500, except for the intensity channel.
      if (h.version != kMpeg1 && !IntensityRight(h, ch)) adjusted.preflag = g.scalefacCompress >= 500;
      // The end is clamped to the bits the reservoir holds.
      bounds[ch] = DecodeRequantized(adjusted, ch, bits.position(), std::min(end, bits.size_bits()), xr_[ch]);
      start = end;
    }
    if (complete && channels == 2 && h.mode == kJointStereo && h.modeExtension != 0) {
      JointStereo(h, side.gr[gr][1], bounds);
    }
    for (int ch = 0; ch < channels; ++ch) {
      // An incomplete granule passes bound 0, so only the overlap plays out.
      Hybrid(side.gr[gr][ch], ch, complete ? bounds[ch] : 0, out, slotBase + 18 * gr, shift, eq);
    }
  }
}

void Layer3Decoder::MissingFrame(int channels, int granules, SubbandBlock& out, int slotBase, int shift) {
  // Default granule: block type 0, no equalizer, zeroed lines and bound 0, so each granule only
  // plays out the overlap.
  const GranuleInfo silent;
  const Layer3Equalizer none;
  for (int gr = 0; gr < granules; ++gr) {
    for (int ch = 0; ch < channels; ++ch) {
      std::memset(xr_[ch], 0, sizeof xr_[ch]);
      Hybrid(silent, ch, 0, out, slotBase + 18 * gr, shift, none);
    }
  }
}

}  // namespace vplayer::mpeg
