// The synthesiser behind the MIDI source. FluidSynth and the two dozen libraries it needs
// (sound servers, SDL, sound-file readers) live in a module of their own,
// libplatform_midi_synth.so, loaded the first time a MIDI stream plays, so that loading the
// media filters for any other playback does not load them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class MidiSynthesiser {
 public:
  virtual ~MidiSynthesiser() = default;
  // Plays the Standard MIDI File afresh from its tick `fromTick`. False when it cannot (no
  // sound font, a song the synthesiser refuses).
  virtual bool StartSong(const std::vector<std::uint8_t>& smf, std::int64_t fromTick) = 0;
  // The next `frames` frames, interleaved 16-bit stereo; after the song's end the notes still
  // sounding die away.
  virtual void Render(std::int16_t* out, int frames) = 0;
};

inline constexpr char kMidiSynthModuleFile[] = "libplatform_midi_synth.so";
// extern "C" MidiSynthesiser* MorvaneNewMidiSynthesiser(int rate, const char* soundFont);
inline constexpr char kMidiSynthEntrySymbol[] = "MorvaneNewMidiSynthesiser";

// A synthesiser at `rate` frames a second with the sound font at `soundFont` loaded, or null
// when the module cannot be loaded (logged). The module stays loaded.
std::unique_ptr<MidiSynthesiser> NewMidiSynthesiser(int rate, const char* soundFont);
