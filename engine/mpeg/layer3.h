// Layer III: side information, bit reservoir, scale factors, Huffman decoding, requantisation,
// joint stereo, alias reduction, IMDCT and overlap, giving subband samples.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/mpeg/dsp_kernels.h"
#include "engine/mpeg/mpeg_header.h"

namespace vplayer::mpeg {

struct GranuleInfo {
  int part23Length = 0;
  int bigValues = 0;
  int globalGain = 0;
  int scalefacCompress = 0;
  int blockType = 0;  // 0 normal, 1 start, 2 short, 3 stop
  bool mixed = false;
  int tableSelect[3] = {};
  int subblockGain[3] = {};
  int region1Start = 0;  // in lines
  int region2Start = 0;
  bool preflag = false;
  bool scalefacScale = false;
  int count1Table = 0;
};

struct SideInfo {
  int mainDataBegin = 0;
  int scfsi[2] = {};
  GranuleInfo gr[2][2];
};

// Subband samples of one block: [channel][time slot][subband].
using SubbandBlock = float[2][36][32];

struct Layer3Equalizer {
  const float* lineGains = nullptr;   // 576 >> shift, or null when off
  const float* tripleMeans = nullptr; // 192 >> shift
};

class Layer3Decoder {
 public:
  void Reset();         // empties the reservoir and zeroes the overlap
  void ZeroOverlap();
  void EmptyReservoir() { reservoirFill_ = 0; }

  // Decodes one frame whose header was read; body holds the bytes after the header (and CRC),
  // bodyBytes of them valid. Writes 18 slots per granule from slotBase.
  void DecodeFrame(const FrameHeader& h, const uint8_t* body, int bodyBytes, SubbandBlock& out,
                   int slotBase, int shift, const Layer3Equalizer& eq);
  // A frame that is not there: its granules play out the overlap, then silence.
  void MissingFrame(int channels, int granules, SubbandBlock& out, int slotBase, int shift);
  // Only moves the frame's main data into the reservoir (pre-roll).
  void StoreMainData(const FrameHeader& h, const uint8_t* body, int bodyBytes);

  void SetKernels(const DspKernels& kernels) { kernels_ = &kernels; }

  static bool ReadSideInfo(const FrameHeader& h, const uint8_t* body, int bodyBytes, SideInfo* side);

 private:
  static constexpr int kReservoirCapacity = 4096;

  // Returns false when the frame's main data begins before the bytes held.
  bool AppendMainData(const FrameHeader& h, const SideInfo& side, const uint8_t* body, int bodyBytes);
  void ReadScaleFactors(const FrameHeader& h, const SideInfo& side, int gr, int ch, class BitReader& bits);
  // Huffman decoding and requantisation of one granule of a channel into xr (lines in their
  // order after the short blocks' reordering); returns the line up to which there may be sound.
  int DecodeRequantized(const GranuleInfo& g, int ch, size_t start, size_t end, float* xr);
  // M/S and intensity stereo on xr_; bounds: each channel's line up to which there may be sound
  // (both become the larger).
  void JointStereo(const FrameHeader& h, const GranuleInfo& g, int* bounds);
  void Hybrid(const GranuleInfo& g, int ch, int bound, SubbandBlock& out, int slotBase, int shift,
              const Layer3Equalizer& eq);

  // Zero bytes follow the data for the bit readers' look-ahead (also past a granule that
  // claims more bits than there are): they read at most 22 bytes past it.
  static constexpr size_t kReservoirPadding = 32;
  alignas(16) uint8_t reservoir_[kReservoirCapacity + kReservoirPadding] = {};
  int reservoirFill_ = 0;
  alignas(32) float overlap_[2][18][32] = {};  // [channel][slot][subband]
  alignas(32) float xr_[2][576] = {};
  // scale factors: long [22], short [13][3]
  int sfLong_[2][22] = {};
  int sfShort_[2][13][3] = {};
  int rateIndex_ = 0;
  const DspKernels* kernels_ = &BestKernels();
};

}  // namespace vplayer::mpeg
