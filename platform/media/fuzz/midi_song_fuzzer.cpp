// libFuzzer target: a MIDI file as the MIDI source reads it before it synthesises anything:
// the RIFF "RMID" wrapper taken off, the song's events and tempo changes read for its length.
// The length stays within its cap and the tick played advances with the time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/media/ffmpeg/midi_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<BYTE> bytes(data, data + size);
  const auto smf = UnwrapMidiFile(bytes);
  if (!smf) return 0;
  if (smf->size() > bytes.size()) std::abort();
  const auto song = MidiSong::Parse(*smf);
  if (!song) return 0;
  const REFERENCE_TIME length = song->Duration();
  if (length < 0 || length > MidiSong::kLongest) std::abort();
  int64_t last = song->TickAt(0);
  for (int step = 1; step <= 16; ++step) {
    const int64_t tick = song->TickAt(length / 16 * step);
    if (tick < last) std::abort();
    last = tick;
  }
  return 0;
}
