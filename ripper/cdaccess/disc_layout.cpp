/*
 * Converts between absolute frame counts and binary minute/second/frame address bytes, and builds
 * a table-of-contents record from a disc layout. FillTableOfContents checks the whole layout
 * before it writes anything. It then writes one entry per track plus a lead-out entry, each placed
 * by FillEntry through FramesToAddress with the lead-in frames added.
 */
#include "ripper/cdaccess/disc_layout.h"

#include <cstring>

namespace varnrip {

void FramesToAddress(int64_t frames, uint8_t address[4]) {
  if (frames < 0) frames = 0;
  // Clamps to 255:59:74, the largest address the minute byte can hold.
  if (frames > 255 * 4500 + 4499) frames = 255 * 4500 + 4499;
  address[0] = 0;
  address[1] = static_cast<uint8_t>(frames / 4500);
  address[2] = static_cast<uint8_t>(frames / 75 % 60);
  address[3] = static_cast<uint8_t>(frames % 75);
}

int64_t AddressToFrames(const uint8_t address[4]) {
  return int64_t{address[0]} * 270000 + address[1] * 4500 + address[2] * 75 + address[3];
}

namespace {
void FillEntry(CdTocEntry* entry, uint8_t number, uint8_t control, int32_t sector) {
  std::memset(entry, 0, sizeof *entry);
  // ADR 1 goes in the high nibble and the track's control bits in the low one. Sector 1000 becomes
  // 1150 frames, written as 0, 0, 15, 25.
  entry->adrControl = static_cast<uint8_t>(0x10 | (control & 0x0F));
  entry->trackNumber = number;
  FramesToAddress(int64_t{sector} + kLeadInFrames, entry->address);
}
}  // namespace

bool FillTableOfContents(const DiscLayout& layout, CdTableOfContents* toc) {
  const auto count = layout.tracks.size();
  if (count == 0 || count > 99) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const auto& track = layout.tracks[i];
    if (track.number < 1 || track.number > 99 || track.startSector < 0) return false;
    const int32_t next = i + 1 < count ? layout.tracks[i + 1].startSector : layout.leadOutSector;
    if (next <= track.startSector) return false;
    if (i > 0 && track.number != layout.tracks[i - 1].number + 1) return false;
  }
  std::memset(toc, 0, sizeof *toc);
  // Counts the lead-out entry too: 12 tracks give 2 + 8 x 13 = 106, stored low byte first.
  const unsigned length = 2 + 8 * (count + 1);
  toc->dataLength[0] = static_cast<uint8_t>(length & 0xFF);
  toc->dataLength[1] = static_cast<uint8_t>(length >> 8);
  toc->firstTrack = static_cast<uint8_t>(layout.tracks.front().number);
  toc->lastTrack = static_cast<uint8_t>(layout.tracks.back().number);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& track = layout.tracks[i];
    FillEntry(&toc->entries[i], static_cast<uint8_t>(track.number), track.control,
              track.startSector);
  }
  FillEntry(&toc->entries[count], kLeadOutTrack, layout.tracks.back().control & kControlData,
            layout.leadOutSector);
  return true;
}

}  // namespace varnrip
