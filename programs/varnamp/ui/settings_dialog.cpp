/*
 * Main window's settings level. OnInitDialog loads every setting and applies position, top-most
 * state and translucency. DestroyWindow saves them once, after the derived level has stored its
 * panel positions.
 */
#include "programs/varnamp/ui/settings_dialog.h"

#include <QGuiApplication>
#include <QScreen>

#include "toolkit/ui/run_at_startup.h"

namespace varnamp {

CSettingsDialog::CSettingsDialog(DialogTemplate dialogTemplate, CWnd* parent, CAudioSettings settings)
    : CSkinHostDialog(std::move(dialogTemplate), parent), settings_(std::move(settings)) {}

RECT CSettingsDialog::WorkArea() { return GetWorkArea(); }

RECT CSettingsDialog::WholeDesktop() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return WorkArea();
  const QRect all = screen->virtualGeometry();
  // Built from left plus width rather than QRect::right(), which is one less, to give the
  // exclusive right and bottom that RECT uses.
  return {all.left(), all.top(), all.left() + all.width(), all.top() + all.height()};
}

BOOL CSettingsDialog::OnInitDialog() {
  CSkinHostDialog::OnInitDialog();
  SetFrameless(true);  // the skin draws the whole window
  settings_.LoadAllSettings(WorkArea(), WholeDesktop());
  if (Widget() != nullptr) Widget()->move(settings_.mainPosition.x, settings_.mainPosition.y);
  SetTopMost(settings_.mainTopMost != 0);
  ApplyTranslucency();
  saved_ = false;
  return TRUE;
}

void CSettingsDialog::ApplyTranslucency() {
  // The integer arithmetic runs first: 80 percent gives 80*255/100 = 204, then 204/255.0 = 0.8.
  // When translucency is off, the window is fully opaque.
  SetWindowOpacity(settings_.alphaBlendOn != 0 ? settings_.alphaBlendPercent * 255 / 100 / 255.0 : 1.0);
}

void CSettingsDialog::DestroyWindow() {
  // saved_ makes repeated calls save only once. StoreWindowPositions runs before SaveAllSettings
  // so the panels' corners are included.
  if (Widget() != nullptr && !saved_) {
    StoreWindowPositions();
    RECT rect;
    GetWindowRect(&rect);
    settings_.SaveAllSettings({rect.left, rect.top});
    SetRunAtStartup("varnamp", settings_.autoRunWithWin != 0);
    saved_ = true;
  }
  CSkinHostDialog::DestroyWindow();
}

}  // namespace varnamp
