/*
 * Runs the skin's equalizer panel. The preamp and band bars are mirrored into a CEqualizerState
 * that is loaded from the settings file when the dialog starts and saved once when the window
 * goes. Slider moves, the switch button and preset commands all change those values and push them
 * to the engine through ApplyEqualizer, so SetEngine must come first. Around a skin change the two
 * switch buttons' states are kept and restored, and the bars are set again from the values.
 */
#include "programs/varnamp/ui/equalizer_window.h"

#include "platform/ui/window_extras.h"
#include "programs/varnamp/core/panel_messages.h"
#include "programs/varnamp/ui/resource_ids.h"
#include "programs/varnamp/ui/resources.h"

namespace varnamp {
namespace {

DialogTemplate EqualizerTemplate() {
  return DialogTemplate{CEqualizerWindow::kDialogId, "均衡器", 320, 116, {}, DS_NOCAPTION | DS_PIXELS, 0};
}

}  // namespace

// Index i names the bar of values_.bands[i]; LoadEqualizer and OnSkinProgress both rely on this
// order.
const std::array<const char*, kEqualizerBands>& CEqualizerWindow::BandNames() {
  static const std::array<const char*, kEqualizerBands> names = {"60BAND_POS",  "170BAND_POS", "310BAND_POS",
                                                                 "600BAND_POS", "1KBAND_POS",  "3KBAND_POS",
                                                                 "6KBAND_POS",  "12KBAND_POS", "14BAND_POS",
                                                                 "16BAND_POS"};
  return names;
}

CEqualizerWindow::CEqualizerWindow(CWnd* owner, std::string settingsFile)
    : CSkinPanel(EqualizerTemplate(), owner), settingsFile_(std::move(settingsFile)) {}

CEqualizerWindow::~CEqualizerWindow() { DestroyWindow(); }

BOOL CEqualizerWindow::OnInitDialog() {
  RegisterAudioMenus();
  SetMenuResource(kMenuAudio);
  CSkinPanel::OnInitDialog();
  LoadEqualizer(true);
  return TRUE;
}

void CEqualizerWindow::DestroyWindow() {
  // Saves only once, because the destructor calls DestroyWindow again; with no widget there is
  // nothing to save.
  if (Widget() != nullptr && !saved_) {
    SaveEqualizer();
    saved_ = true;
  }
  CSkinPanel::DestroyWindow();
}

void CEqualizerWindow::ApplyEqualizer(bool on) { values_.Apply(engine_, on, GetButtonState(kSwitch) != 0); }

void CEqualizerWindow::LoadEqualizer(bool fromSettings) {
  if (fromSettings) {
    values_.Load(settingsFile_);
    SetSliderPos(kPreamp, EqualizerValueToSlider(values_.preamp));
  }
  for (std::size_t band = 0; band < values_.bands.size(); ++band)
    SetSliderPos(BandNames()[band], EqualizerValueToSlider(values_.bands[band]));
}

void CEqualizerWindow::SaveEqualizer() const { values_.Save(settingsFile_); }

bool CEqualizerWindow::ApplyPreset(int command) {
  const EqualizerPreset* preset = FindEqualizerPreset(command);
  if (preset == nullptr) return false;
  values_.bands = preset->bands;
  LoadEqualizer(false);
  // The first preset in the table leaves the switch as it is; any other preset turns the switch on
  // before the values are applied.
  if (preset != &EqualizerPresets().front()) SetButtonState(kSwitch, 1);
  ApplyEqualizer(true);
  return true;
}

void CEqualizerWindow::OnSkinFunction(const std::string& name) {
  CWaitCursor wait;
  if (name == "CLOSEBTN_FUNCTION") {
    SendToOwner(WM_COMMAND, kCommandEqualizerClosed);
  } else if (name == kSwitch) {
    ApplyEqualizer(GetButtonState(kSwitch) != 0);
  } else if (name == "SETUPBTN_FUNCTION") {
    ShowButtonMenu(name, kSubMenuPresets);
  }
}

void CEqualizerWindow::OnSkinProgress(const std::string& name) {
  // Every bar converts its position the same way. A name that matches neither the preamp nor a
  // band still reapplies the unchanged values.
  const int value = EqualizerSliderToValue(GetSliderPos(name));
  if (name == kPreamp) {
    values_.preamp = value;
  } else {
    const auto& names = BandNames();
    for (std::size_t band = 0; band < names.size(); ++band) {
      if (name == names[band]) values_.bands[band] = value;
    }
  }
  ApplyEqualizer(true);
}

void CEqualizerWindow::OnBeforeSkinLoad() {
  keptAutoSwitch_ = GetButtonState(kAutoSwitch);
  keptSwitch_ = GetButtonState(kSwitch);
}

void CEqualizerWindow::OnAfterSkinLoad() {
  SetButtonState(kAutoSwitch, keptAutoSwitch_);
  SetButtonState(kSwitch, keptSwitch_);
  LoadEqualizer(false);
}

BOOL CEqualizerWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (ApplyPreset(LOWORD(wParam))) return TRUE;
  return CSkinPanel::OnCommand(wParam, lParam);
}

void CEqualizerWindow::OnClose() { SendToOwner(WM_COMMAND, kCommandEqualizerClosed); }

BOOL CEqualizerWindow::PreTranslateMessage(MSG* msg) {
  // Escape and Return are consumed here and never reach the base class's message handling.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return TRUE;
  return CSkinPanel::PreTranslateMessage(msg);
}

}  // namespace varnamp
