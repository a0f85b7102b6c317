// The track layout of a disc and the pure arithmetic around it: table-of-contents records
// with binary minute/second/frame addresses, and which sector ranges hold audio.
#pragma once

#include <cstdint>
#include <vector>

#include "ripper/cdaccess/cd_records.h"

namespace varnrip {

constexpr int32_t kLeadInFrames = 150;  // address of sector 0 in frames
constexpr uint8_t kLeadOutTrack = 0xAA;
constexpr uint8_t kControlData = 0x04;
constexpr uint8_t kControlCopyPermitted = 0x02;
constexpr uint8_t kControlPreEmphasis = 0x01;

struct DiscTrack {
  int number = 0;
  int32_t startSector = 0;  // logical sector of index 1
  uint8_t control = 0;      // kControl* bits
};

struct DiscLayout {
  std::vector<DiscTrack> tracks;  // in disc order
  int32_t leadOutSector = 0;
};

// Binary address bytes (0, minute, second, frame) of an absolute frame count (minutes
// beyond 255 are clamped).
void FramesToAddress(int64_t frames, uint8_t address[4]);
int64_t AddressToFrames(const uint8_t address[4]);

// False when the layout cannot be expressed (no tracks, more than 99, unordered).
bool FillTableOfContents(const DiscLayout& layout, CdTableOfContents* toc);

// True when every sector of [start, start + count) lies before the lead-out and in an
// audio track (the gap before the first track counts as part of it).
bool IsAudioRange(const DiscLayout& layout, int64_t start, int64_t count);

}  // namespace varnrip
