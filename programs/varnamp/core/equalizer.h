// The equalizer's values: preamp and ten bands (60 Hz to 16 kHz), the slider arithmetic, the
// nine presets, audio.ini's EQBase/EQData, and what is handed to the engine.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/interface/ivm_player.h"
#include "programs/varnamp/core/audio_settings.h"

namespace varnamp {

// value = position x 0.4 and position = value x 2.5, truncated toward zero.
constexpr int EqualizerSliderToValue(int position) { return position * 2 / 5; }
constexpr int EqualizerValueToSlider(int value) { return value * 5 / 2; }

// EQData: ten numbers split at commas (what is missing or not a number reads 0); the text
// is taken to 99 characters as the settings buffer holds.
EqualizerBands ParseEqData(std::string_view text);
std::string FormatEqData(const EqualizerBands& bands);

struct EqualizerPreset {
  int command;
  const char* text;
  EqualizerBands bands;
};
// In menu order; the first ("所有频段复零") leaves the switch alone.
const std::array<EqualizerPreset, 9>& EqualizerPresets();
const EqualizerPreset* FindEqualizerPreset(int command);

struct CEqualizerState {
  int preamp = 0;
  EqualizerBands bands{};

  // EQBase and EQData of audio.ini, through its settings table.
  void Load(const std::string& iniPath);
  void Save(const std::string& iniPath) const;
  // Hands the values to the engine: nothing while `switchOn` is off and `on` is asked, nothing
  // unless the engine can take an equalizer now; `on` off sends preamp 0 and ten zeros.
  void Apply(IVMPlayer* engine, bool on, bool switchOn) const;
};

}  // namespace varnamp
