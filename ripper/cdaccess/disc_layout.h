// Table-of-contents records with binary minute/second/frame addresses, from a disc layout.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/disc/cd_layout.h"
#include "ripper/cdaccess/cd_records.h"

namespace varnrip {

constexpr int32_t kLeadInFrames = 150;  // address of sector 0 in frames
constexpr uint8_t kLeadOutTrack = 0xAA;
using platform::disc::kControlCopyPermitted;
using platform::disc::kControlData;
using platform::disc::kControlPreEmphasis;
using platform::disc::DiscLayout;
using platform::disc::DiscTrack;
using platform::disc::IsAudioRange;

// Binary address bytes (0, minute, second, frame) of an absolute frame count (minutes
// beyond 255 are clamped).
void FramesToAddress(int64_t frames, uint8_t address[4]);
int64_t AddressToFrames(const uint8_t address[4]);

// False when the layout cannot be expressed (no tracks, more than 99, unordered).
bool FillTableOfContents(const DiscLayout& layout, CdTableOfContents* toc);


}  // namespace varnrip
