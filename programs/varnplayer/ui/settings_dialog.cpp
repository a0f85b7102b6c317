/*
 * Keeps the player's settings in memory for the life of the main window. OnInitDialog loads them
 * all, then places the window and sets its translucency from them. DestroyWindow writes them back
 * with the window's top-left corner, and saved_ makes that write happen once per window even if
 * DestroyWindow runs again.
 */
#include "programs/varnplayer/ui/settings_dialog.h"

CSettingsDialog::CSettingsDialog(DialogTemplate dialogTemplate, CWnd* parent, varnplayer::CVideoSettings settings)
    : CDialog(std::move(dialogTemplate), parent), settings_(std::move(settings)) {}

BOOL CSettingsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetFrameless(true);  // the skin draws the whole window
  settings_.LoadAllSettings();
  PlaceWindow();
  ApplyTranslucency();
  // These two values are reset right after the load, so whatever was read for them does not carry
  // into this run.
  settings_.wallpaperStyle = 0;
  settings_.doorOpen = 0;
  saved_ = false;
  return TRUE;
}

void CSettingsDialog::PlaceWindow() {
  const RECT area = GetWorkArea();
  const varnplayer::ScreenPoint point = varnplayer::ComputeMainWindowPosition(
      settings_.windowPosition, area.right - area.left, area.bottom - area.top);
  if (Widget() != nullptr) Widget()->move(point.x, point.y);
  SetTopMost(settings_.mainTopMost != 0);
}

void CSettingsDialog::KeepOnWorkArea() {
  if (Widget() == nullptr) return;
  const RECT area = GetWorkArea();
  RECT window{};
  GetWindowRect(&window);
  const varnplayer::ScreenPoint at{window.left, window.top};
  const varnplayer::ScreenPoint kept =
      varnplayer::KeepWindowOnWorkArea(at, window.right - window.left, window.bottom - window.top,
                                       area.right - area.left, area.bottom - area.top);
  if (!(kept == at)) Widget()->move(kept.x, kept.y);
}

void CSettingsDialog::ApplyTranslucency() {
  if (settings_.alphaBlendOn == 0) return;
  // The percent is turned into a 0..255 step first: 80 gives 80*255/100 = 204, then 204/255.0 =
  // 0.8 opacity.
  const int alpha = settings_.alphaBlendPercent * 255 / 100;
  SetWindowOpacity(alpha / 255.0);
}

void CSettingsDialog::DestroyWindow() {
  if (Widget() != nullptr && !saved_) {
    RECT rect;
    GetWindowRect(&rect);
    settings_.SaveAllSettings(rect.left, rect.top);
    saved_ = true;
  }
  CDialog::DestroyWindow();
}
