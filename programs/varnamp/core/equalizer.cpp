/*
 * Turns the ten equalizer bands into EQData text and back, looks presets up by menu command, and
 * moves the preamp and bands between audio.ini and a CEqualizerState. Load and Save each build a
 * temporary CAudioSettings on the given file and touch only its equalizer group. Apply is the
 * single path to the engine.
 */
#include "programs/varnamp/core/equalizer.h"

#include "toolkit/core/settings_table.h"

namespace varnamp {

EqualizerBands ParseEqData(std::string_view text) {
  // The bands start zeroed, so any value the reader does not set stays 0.
  EqualizerBands bands{};
  // 100 is the size of the settings buffer, which holds 99 characters of text.
  settings::ReadNumberList(std::string(text), "", 100, bands);
  return bands;
}

std::string FormatEqData(const EqualizerBands& bands) { return settings::NumberListText(bands); }

const std::array<EqualizerPreset, 9>& EqualizerPresets() {
  // A function-local static is built once, on the first call, so the pointers FindEqualizerPreset
  // returns stay valid for the rest of the run.
  static const std::array<EqualizerPreset, 9> presets = {{
      {32807, "所有频段复零", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {32810, "柔和", {6, 3, -2, -5, -2, 4, 9, 11, 12, 13}},
      {32815, "流行音乐", {-4, 5, 8, 8, 6, -2, -4, -4, -3, -3}},
      {32808, "古典型", {0, 0, 0, 0, 0, 0, -7, -7, -7, -10}},
      {32811, "激情", {-7, 0, 5, 6, 6, 6, 5, 3, 3, 3}},
      {32809, "舞蹈艺术型", {12, 9, 5, 0, 0, -6, -8, -8, 0, 0}},
      {32812, "摇滚型", {8, 6, -7, -8, -5, 6, 8, 10, 10, 10}},
      {32813, "男低音", {8, 8, 8, 5, 0, -4, -8, -9, -9, -8}},
      {32814, "小型电脑耳麦", {6, 12, 6, -5, -3, 2, 6, 10, 12, 15}},
  }};
  return presets;
}

const EqualizerPreset* FindEqualizerPreset(int command) {
  for (const EqualizerPreset& preset : EqualizerPresets()) {
    if (preset.command == command) return &preset;
  }
  // A command that is not in the nine gives null.
  return nullptr;
}

void CEqualizerState::Load(const std::string& iniPath) {
  // The program folder is left empty because only the ini path matters to the equalizer group.
  CAudioSettings file(iniPath, {});
  file.LoadEqualizerSettings();
  preamp = file.equalizerPreamp;
  bands = file.equalizerBands;
}

void CEqualizerState::Save(const std::string& iniPath) const {
  CAudioSettings file(iniPath, {});
  file.equalizerPreamp = preamp;
  file.equalizerBands = bands;
  file.SaveEqualizerSettings();
}

void CEqualizerState::Apply(IVMPlayer* engine, bool on, bool switchOn) const {
  if (engine == nullptr || (on && !switchOn)) return;
  // Mode 1 is tried first; a non-zero result means the engine cannot take an equalizer now, and
  // nothing more is sent.
  if (engine->SetEqualizer(1, preamp, bands.data(), kEqualizerBands) != 0) return;
  if (on) {
    engine->SetEqualizer(0, preamp, bands.data(), kEqualizerBands);
  } else {
    // With `on` false the engine gets preamp 0 and ten zeros, not the stored values.
    const EqualizerBands silent{};
    engine->SetEqualizer(0, 0, silent.data(), kEqualizerBands);
  }
}

}  // namespace varnamp
