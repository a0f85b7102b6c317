/*
 * Checks one MPGE_setConfigure item and stores it in EncoderSettings. Depending on the item, the
 * pointer argument is a C string, a MpgeMemoryInput to copy, or a second number. Each case checks
 * its values before storing anything, so a refused item leaves the settings unchanged.
 */
#include "ripper/encoder/encoder_settings.h"

namespace mpge {
namespace {
// Inclusive bounds on signed values, so a negative number passed through uintptr_t fails a lower
// bound of 0.
bool In(intptr_t value, intptr_t low, intptr_t high) { return value >= low && value <= high; }
}  // namespace

int ApplyItem(EncoderSettings& s, unsigned item, uintptr_t value, uintptr_t pointer) {
  const auto v = static_cast<intptr_t>(value);
  const auto p = static_cast<intptr_t>(pointer);
  switch (item) {
    case kMpgeInput:
      if (!pointer) return kMpgeBadSetting;
      if (value == kMpgeInputFile) {
        s.memoryInput = false;
        // The name is copied into the string, so the caller's buffer need not outlive the call;
        // the memory input's callback and context, in contrast, must stay valid until the encode
        // ends.
        s.inputPath = reinterpret_cast<const char*>(pointer);
      } else if (value == kMpgeInputMemory) {
        s.memoryInput = true;
        s.memory = *reinterpret_cast<const MpgeMemoryInput*>(pointer);
      } else {
        return kMpgeBadSetting;
      }
      return kMpgeOk;
    case kMpgeOutput:
      if (value != 0 || !pointer) return kMpgeBadSetting;
      s.outputPath = reinterpret_cast<const char*>(pointer);
      return kMpgeOk;
    case kMpgeMode:
      if (!In(v, 0, 4)) return kMpgeBadSetting;
      s.mode = static_cast<int>(v);
      return kMpgeOk;
    case kMpgeBitRate:
      if (!In(v, 8, 320)) return kMpgeBadSetting;
      s.bitRate = static_cast<int>(v);
      return kMpgeOk;
    case kMpgePsyAnalysis: s.psyAnalysis = value != 0; return kMpgeOk;
    case kMpgeLowPass: s.fixedLowPass = value != 0; return kMpgeOk;
    case kMpgeUnitMmx: case kMpgeUnit3dNow: case kMpgeUnitSse:
    case kMpgeUnitEx3dNow: case kMpgeUnitSpc1: case kMpgeUnitSpc2:
      // Items 10 to 15 fill units[0] to units[5] in that order.
      s.units[item - kMpgeUnitMmx] = value != 0;
      return kMpgeOk;
    case kMpgeEmphasis:
      if (v != 0 && v != 1 && v != 3) return kMpgeBadSetting;
      s.emphasis = static_cast<int>(v);
      return kMpgeOk;
    case kMpgeVbrLevel:
      if (!In(v, 0, 9)) return kMpgeBadSetting;
      // Choosing a level is what turns VBR on; no item here turns it off again.
      s.vbr = true;
      s.vbrLevel = static_cast<int>(v);
      return kMpgeOk;
    case kMpgeProcessors:
      if (v < 1) return kMpgeBadSetting;
      s.processors = static_cast<int>(v);
      return kMpgeOk;
    case kMpgeOutputFormat:
      if (!In(v, 0, 2)) return kMpgeBadSetting;
      s.outputFormat = static_cast<int>(v);
      return kMpgeOk;
    case kMpgeVbrRange:
      // 0 leaves either end to the encoder, so the order check applies only when both are set:
      // (192, 128) is refused, (0, 128) accepted.
      if (!In(v, 0, 320) || !In(p, 0, 320) || (v && p && v > p)) return kMpgeBadSetting;
      s.vbrLow = static_cast<int>(v);
      s.vbrHigh = static_cast<int>(p);
      return kMpgeOk;
    case kMpgeExtFilter:
      if (!In(v, 0, 100) || !In(p, 0, 100)) return kMpgeBadSetting;
      s.extFilter = true;
      s.extFilterLow = static_cast<int>(v);
      s.extFilterHigh = static_cast<int>(p);
      return kMpgeOk;
    case kMpgeMsSetting:
      if (!In(v, 0, 100) || !In(p, 0, 100)) return kMpgeBadSetting;
      s.msThreshold = static_cast<int>(v);
      s.msPower = static_cast<int>(p);
      return kMpgeOk;
    default:
      return kMpgeBadSetting;
  }
}

}  // namespace mpge
