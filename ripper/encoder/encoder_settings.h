// The settings gathered by MPGE_setConfigure before an encode.
#pragma once

#include <cstdint>
#include <string>

#include "ripper/encoder/mpge_api.h"

namespace mpge {

struct EncoderSettings {
  bool memoryInput = false;
  std::string inputPath;
  MpgeMemoryInput memory{};
  std::string outputPath;
  int mode = 2;  // joint stereo
  int bitRate = 128;
  bool psyAnalysis = false;
  bool fixedLowPass = false;
  bool units[6] = {true, true, true, true, false, false};
  int emphasis = 0;
  bool vbr = false;
  int vbrLevel = 5;
  int vbrLow = 0;   // 0 = encoder's choice
  int vbrHigh = 0;
  int processors = 1;
  int outputFormat = 0;
  bool extFilter = false;
  int extFilterLow = 55;
  int extFilterHigh = 70;
  int msThreshold = 75;
  int msPower = 66;
};

// Stores one item; kMpgeBadSetting for an unknown item or a value out of its range.
int ApplyItem(EncoderSettings& settings, unsigned item, uintptr_t value, uintptr_t pointer);

}  // namespace mpge
