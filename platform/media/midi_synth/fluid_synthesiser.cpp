// libplatform_midi_synth.so: the MIDI source's synthesiser on FluidSynth (see
// platform/media/ffmpeg/midi_synthesiser.h).
#include <fluidsynth.h>

#include <algorithm>
#include <limits>
#include <new>

#include "platform/media/ffmpeg/midi_synthesiser.h"

namespace {

// The synthesiser with the sound font loaded (which takes a while), kept for every run of
// the stream; each run plays the song afresh from its starting tick.
class FluidSynthesiser final : public MidiSynthesiser {
 public:
  FluidSynthesiser(int rate, const char* soundFont) {
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    settings_ = new_fluid_settings();
    if (!settings_) return;
    fluid_settings_setnum(settings_, "synth.sample-rate", rate);
    fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
    synth_ = new_fluid_synth(settings_);
    loaded_ = synth_ && fluid_synth_sfload(synth_, soundFont, 1) != FLUID_FAILED;
  }
  ~FluidSynthesiser() override {
    StopSong();
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
  }
  FluidSynthesiser(const FluidSynthesiser&) = delete;
  FluidSynthesiser& operator=(const FluidSynthesiser&) = delete;

  bool StartSong(const std::vector<std::uint8_t>& smf, std::int64_t fromTick) override {
    StopSong();
    if (!loaded_) return false;
    player_ = new_fluid_player(synth_);
    if (!player_ || fluid_player_add_mem(player_, smf.data(), smf.size()) != FLUID_OK ||
        fluid_player_play(player_) != FLUID_OK)
      return false;
    if (fromTick == 0) return true;
    // The player reads the song at its first block and can seek only then; the seek silences
    // what that block started.
    std::int16_t discarded[2 * kFirstBlock];
    Render(discarded, kFirstBlock);
    const int tick = static_cast<int>(std::min<std::int64_t>(fromTick, std::numeric_limits<int>::max()));
    return fluid_player_seek(player_, tick) == FLUID_OK;
  }
  void Render(std::int16_t* out, int frames) override { fluid_synth_write_s16(synth_, frames, out, 0, 2, out, 1, 2); }

 private:
  static constexpr int kFirstBlock = 64;  // the synthesiser's own block

  void StopSong() {
    if (player_) delete_fluid_player(player_);
    player_ = nullptr;
    if (synth_) fluid_synth_system_reset(synth_);
  }

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  bool loaded_ = false;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) MidiSynthesiser* MorvaneNewMidiSynthesiser(int rate,
                                                                                            const char* soundFont) {
  return new (std::nothrow) FluidSynthesiser(rate, soundFont);
}
