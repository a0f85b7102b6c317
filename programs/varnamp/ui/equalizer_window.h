// The equalizer panel (dialog 131): the preamp and ten band bars of the skin's equalizer.ini,
// the on/off switch, the preset menu, and EQBase/EQData of audio.ini kept from start to end.
#pragma once

#include <array>
#include <string>

#include "engine/interface/ivm_player.h"
#include "programs/varnamp/core/equalizer.h"
#include "programs/varnamp/ui/skin_panel.h"

namespace varnamp {

class CEqualizerWindow : public CSkinPanel {
 public:
  static constexpr int kDialogId = 131;
  static constexpr const char* kSwitch = "KEYBTN_FUNCTION";
  static constexpr const char* kAutoSwitch = "AUTOBTN_FUNCTION";
  static constexpr const char* kPreamp = "EQUALIZER_POS";
  static const std::array<const char*, kEqualizerBands>& BandNames();

  // settingsFile: audio.ini, read at the start and written when the window goes.
  CEqualizerWindow(CWnd* owner, std::string settingsFile);
  ~CEqualizerWindow() override;

  // The engine the values go to (the owner's; set before the window is made).
  void SetEngine(IVMPlayer* engine) { engine_ = engine; }

  // Hands the values to the engine (see CEqualizerState::Apply) with the switch's state.
  void ApplyEqualizer(bool on);
  // With fromSettings: EQBase/EQData and the preamp bar; in every case the band bars.
  void LoadEqualizer(bool fromSettings);
  void SaveEqualizer() const;
  // A preset command (32807..32815); false for any other command.
  bool ApplyPreset(int command);

  const CEqualizerState& Values() const { return values_; }

  void DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnSkinFunction(const std::string& name) override;
  void OnSkinProgress(const std::string& name) override;
  void OnBeforeSkinLoad() override;
  void OnAfterSkinLoad() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnClose() override;

 private:
  std::string settingsFile_;
  IVMPlayer* engine_ = nullptr;
  CEqualizerState values_;
  int keptSwitch_ = 0;
  int keptAutoSwitch_ = 0;
  bool saved_ = false;
};

}  // namespace varnamp
