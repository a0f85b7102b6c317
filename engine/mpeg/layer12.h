// Layers I and II: bit allocation, scale factors and sample requantisation into subband samples.
#pragma once

#include "engine/mpeg/bit_reader.h"
#include "engine/mpeg/layer3.h"
#include "engine/mpeg/mpeg_header.h"

namespace vplayer::mpeg {

// One Layer I frame: 12 time slots from slotBase.
void DecodeLayer1Frame(const FrameHeader& h, BitReader& bits, SubbandBlock& out, int slotBase);
// One Layer II frame: 36 time slots.
void DecodeLayer2Frame(const FrameHeader& h, BitReader& bits, SubbandBlock& out);
// The Layer II allocation table the header selects (index into MpegTables::layer2).
int Layer2TableIndex(const FrameHeader& h);

}  // namespace vplayer::mpeg
