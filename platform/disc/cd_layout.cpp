/*
 * Answers questions about a DiscLayout: finding a track by number, where each track ends, whether
 * a sector range is all audio, and a 32-bit serial for the layout. IsAudioRange and AudioRunEnd
 * share one rule for what is not audio: a data track's sectors from its start to the next track's
 * start (or the lead-out), plus whatever follows an audio track's own endSector before the next
 * track. A data first track's span is taken from sector 0. LayoutSerial feeds the track count,
 * each start sector and audio flag, and the lead-out through Mix.
 */
#include "platform/disc/cd_layout.h"

namespace platform::disc {
namespace {
// FNV-1a over 32-bit words.
std::uint32_t Mix(std::uint32_t hash, std::uint32_t value) {
  // Feeds the four bytes of `value` low byte first, each xored in and then multiplied by the FNV
  // prime.
  for (int i = 0; i < 4; ++i) {
    hash ^= (value >> (8 * i)) & 0xFF;
    hash *= 16777619u;
  }
  return hash;
}
}  // namespace

bool DiscLayout::HasAudioTrack() const {
  for (const DiscTrack& track : tracks)
    if (track.IsAudio()) return true;
  return false;
}

const DiscTrack* DiscLayout::Find(int number) const {
  for (const DiscTrack& track : tracks)
    if (track.number == number) return &track;
  return nullptr;
}

std::int32_t DiscLayout::EndOf(std::size_t index) const {
  // An index past the last track ends at the lead-out.
  if (index >= tracks.size()) return leadOutSector;
  // An endSector at or below the start (0 by default) means the track has no end of its own.
  if (tracks[index].endSector > tracks[index].startSector) return tracks[index].endSector;
  return index + 1 < tracks.size() ? tracks[index + 1].startSector : leadOutSector;
}

bool IsAudioRange(const DiscLayout& layout, std::int64_t start, std::int64_t count) {
  // A negative start or count, or a layout without tracks, is never audio.
  if (start < 0 || count < 0 || layout.tracks.empty()) return false;
  const std::int64_t end = start + count;
  // The range must stop at or before the lead-out; [start, end) is half-open.
  if (end > layout.leadOutSector) return false;
  for (std::size_t i = 0; i < layout.tracks.size(); ++i) {
    const std::int64_t to =
        i + 1 < layout.tracks.size() ? layout.tracks[i + 1].startSector : layout.leadOutSector;
    // A data track, or what follows an audio track's own end (a data session's gap).
    // (The gap before the first track belongs to it.)
    std::int64_t from = layout.tracks[i].IsAudio() ? layout.EndOf(i) : layout.tracks[i].startSector;
    if (i == 0 && !layout.tracks[i].IsAudio()) from = 0;
    // Half-open overlap test. Example: audio track 1 at 0, data track 2 at 20000, lead-out 30000:
    // start 19990, count 20 gives end 20010, which overlaps [20000, 30000) and fails.
    if (from < to && start < to && end > from) return false;
  }
  return true;
}

std::int32_t AudioRunEnd(const DiscLayout& layout, std::int32_t start) {
  // A start that is not audio ends its own run at once.
  if (!IsAudioRange(layout, start, 1)) return start;
  std::int32_t end = layout.leadOutSector;
  for (std::size_t i = 0; i < layout.tracks.size(); ++i) {
    const std::int32_t to = i + 1 < layout.tracks.size() ? layout.tracks[i + 1].startSector : layout.leadOutSector;
    std::int32_t from = layout.tracks[i].IsAudio() ? layout.EndOf(i) : layout.tracks[i].startSector;
    if (i == 0 && !layout.tracks[i].IsAudio()) from = 0;
    // Keeps the nearest non-audio span beginning after `start`. Example: audio endSector 15000,
    // data at 26400, start 1000: the first span gives 15000, and 26400 is not nearer, so the run
    // ends at 15000.
    if (from < to && from > start && from < end) end = from;
  }
  return end;
}

std::uint32_t LayoutSerial(const DiscLayout& layout) {
  // An empty layout is the only one that gives 0.
  if (layout.tracks.empty()) return 0;
  std::uint32_t hash = 2166136261u;
  hash = Mix(hash, static_cast<std::uint32_t>(layout.tracks.size()));
  for (const DiscTrack& track : layout.tracks) {
    hash = Mix(hash, static_cast<std::uint32_t>(track.startSector));
    hash = Mix(hash, track.IsAudio() ? 1u : 0u);
  }
  hash = Mix(hash, static_cast<std::uint32_t>(layout.leadOutSector));
  // A hash that comes out 0 is moved to 1, so 0 stays reserved for an empty layout.
  return hash == 0 ? 1 : hash;
}

}  // namespace platform::disc
