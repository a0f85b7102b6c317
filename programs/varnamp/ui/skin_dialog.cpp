/*
 * Builds the main player window from an audio skin: it loads the skin package plus the active
 * picture, extension panel, scrolling texts and spectrum displays, paints them, drags the window
 * with snapping, and looks up elements by name. LoadSkin drives LoadSkinObjects, which first tears
 * down every element and then rebuilds through the package and LoadAudioParts. Spectrum data
 * reaches the GUI thread in one of two ways. Either the engine callback pushes into spectrumSink_
 * and posts kSpectrumMessage, or rowTimer_ wakes the thread to take paced rows. Both paths end in
 * OnSpectrumRows, which drains the sink into the element named kSpectrumElement.
 */
#include "programs/varnamp/ui/skin_dialog.h"

#include <cstdio>
#include <filesystem>
#include <algorithm>

#include <QWidget>

#include "platform/ui/memory_dc.h"
#include "platform/ui/window_extras.h"
#include "programs/varnamp/core/window_snap.h"
#include "programs/varnamp/ui/resource_ids.h"
#include "programs/varnamp/ui/resources.h"
#include "programs/varnamp/ui/skin_window_support.h"
#include "toolkit/skin/skin_files.h"
#include "toolkit/ui/bitmap_helpers.h"
#include "toolkit/ui/error_dialog.h"

namespace fs = std::filesystem;

namespace varnamp {
namespace {

// Linear scan that returns the first element with that name, or null when none matches. A later
// element with the same name can never be reached through this helper.
template <typename Element>
Element* FirstNamed(const std::vector<std::unique_ptr<Element>>& list, const std::string& name) {
  for (const auto& element : list) {
    if (element->Name() == name) return element.get();
  }
  return nullptr;
}

}  // namespace

CSkinDialog::CSkinDialog(DialogTemplate dialogTemplate, CWnd* parent, CAudioSettings settings)
    : CPlayerBaseDialog(std::move(dialogTemplate), parent, std::move(settings)) {
  ownerPaints_ = true;
  // Single-shot timer: OnSpectrumRows restarts it once per row with the delay the engine reports,
  // so each wake-up covers one row.
  rowTimer_.setTimerType(Qt::PreciseTimer);  // a row is due at its millisecond, never early
  rowTimer_.setSingleShot(true);
  QObject::connect(&rowTimer_, &QTimer::timeout, [this] { OnSpectrumRows(); });
}

CSkinDialog::~CSkinDialog() = default;

BOOL CSkinDialog::OnInitDialog() {
  // Registered before the base init, so any audio text used while the dialog starts up or the
  // first skin loads can already be found.
  RegisterAudioStrings();
  if (!CPlayerBaseDialog::OnInitDialog()) return FALSE;
  platform::ui::SetToolTipsEnabled(*this, settings_.showTooltip != 0);
  snapOn_ = true;
  snapDistance_ = 10;
  dragging_ = false;
  // The first skin is always the skin.ini of the configured folder. With no previous skin to fall
  // back on, a failed load ends the dialog.
  if (!LoadSkin(settings_.GetSkinFolder() + "skin.ini")) return FALSE;
  return TRUE;
}

void CSkinDialog::DestroyWindow() {
  StopSpectrumRows();
  // A null callback and null context make the engine stop calling SpectrumCallback before this
  // object goes away. Paced rows are handed back on the line above first.
  if (Engine() != nullptr) Engine()->SetSpectrumCallback(0, 20, 50, 1, 19, 18, nullptr, nullptr);
  CPlayerBaseDialog::DestroyWindow();
}

bool CSkinDialog::LoadSkin(const std::string& skinFile) {
  // Remembered so that a failed load can rebuild the skin that was showing. An empty value means
  // no skin has loaded yet, so there is nothing to fall back on.
  const std::string previous = skinFile_;
  skinFile_ = skinFile;
  if (!LoadSkinObjects()) {
    skinFile_ = previous;
    if (previous.empty() || !LoadSkinObjects()) {
      ShowErrorDialogText(AudioText(kStringProgramBroken), nullptr, MB_ICONINFORMATION, nullptr);
      EndDialog(IDOK);
      return false;
    }
  }
  // These run only after a successful load, so the new elements show the current media, control
  // states and play state.
  OnMediaChanged();
  UpdateControlStates();
  int rate = 0;
  // Without an engine, or when GetRate reports an error, the window is drawn in the paused state.
  if (Engine() == nullptr || Engine()->GetRate(&rate) != 0) rate = kRatePaused;
  OnPlayStateChanged(rate);
  return true;
}

void CSkinDialog::DeleteSkinObjects() {
  scrollTexts_.clear();
  frequencies_.clear();
  package_.Destroy();
  activePicture_.DeleteObject();
  panel_.DeleteObject();
}

bool CSkinDialog::LoadSkinObjects() {
  // The old elements are torn down before the package loads, so nothing from the previous skin
  // survives. Each failure path deletes again, so a half-built skin is never left behind.
  DeleteSkinObjects();
  switch (package_.Load(*this, skinFile_, settings_.showTooltip != 0)) {
    case skin::SkinLoadResult::Loaded: break;
    case skin::SkinLoadResult::NoMainPicture:
      ShowErrorDialogText(AudioText(kStringSkinFileBroken), nullptr, MB_ICONINFORMATION,
                          FormatBrokenSkinDetail(skinFile_).c_str());
      DeleteSkinObjects();
      return false;
    case skin::SkinLoadResult::NoRegion:
      ShowErrorDialogText(AudioText(kStringDataError), nullptr, MB_ICONINFORMATION, nullptr);
      DeleteSkinObjects();
      return false;
    // No dialog is shown here, because the package has already reported the missing picture
    // itself.
    case skin::SkinLoadResult::PictureMissing:  // its error dialog has been shown
      DeleteSkinObjects();
      return false;
  }
  LoadAudioParts();
  Invalidate();
  return true;
}

void CSkinDialog::LoadAudioParts() {
  const skin::SkinIni& ini = package_.Ini();
  const CBitmap& main = package_.MainPicture();
  // The active picture and the panel are loaded only when the skin names an active file different
  // from the main one. Otherwise both stay null, and OnPaint falls back to package_.Paint.
  if (ini.activeBmp != ini.mainBmp) {
    activePicture_ = LoadSkinPicture(package_, ini.activeBmp);
    if (ini.panel) panel_ = LoadSkinPicture(package_, ini.panel->file);
  }
  for (const skin::SkinScrollInfoLine& line : ini.scrollInfos) {
    auto text = std::make_unique<CSkinScrollInfoObject>();
    text->CreateWnd(this, line.rect, 0);
    text->Setup(line.rect, main);
    // The index is the element's position in scrollTexts_ before the push, so the elements are
    // numbered 0, 1, 2… in ini order.
    text->SetIdentity(line.name, static_cast<int>(scrollTexts_.size()));
    if (line.textColor) text->SetTextColor(*line.textColor);
    text->SetText(line.text);
    if (!line.tooltip.empty()) text->Widget()->setToolTip(QString::fromStdString(line.tooltip));
    scrollTexts_.push_back(std::move(text));
  }
  for (const skin::SkinFrequencyLine& line : ini.frequencies) {
    auto spectrum = std::make_unique<CSkinFrequencyObject>();
    spectrum->CreateWnd(this, line.rect, 0);
    // It paints every pixel: a new row repaints only the element, not the window under it.
    if (spectrum->Widget() != nullptr) spectrum->Widget()->setAttribute(Qt::WA_OpaquePaintEvent);
    spectrum->Setup(line.rect, main);
    spectrum->SetIdentity(line.name, static_cast<int>(frequencies_.size()));
    frequencies_.push_back(std::move(spectrum));
  }
}

void CSkinDialog::OnPaint(CDC& target) {
  RECT client;
  GetClientRect(&client);
  // Only the part the paint asks for is composed: a progress step repaints a strip of the
  // window, not all of it.
  CMemoryDC dc(&target, PaintArea(target, client));
  // The window is inactive, or the skin has no separate active picture, so the package paints the
  // main picture with its elements.
  if (!active_ || activePicture_.IsNull()) {
    package_.Paint(dc, client);
    return;
  }
  // Active: the active picture stands for the main one; the extension panel goes on top.
  BlitBitmap(dc, activePicture_, 0, 0, client.right, client.bottom, true, 0, 0);
  const std::optional<skin::SkinPanel>& panel = package_.Ini().panel;
  if (!panel || panel_.IsNull()) return;
  const int height = panel_.Height();
  // The share of the panel picture shown grows with percent, which is clamped to 0–100. Example:
  // with a height of 200 and percent 30, sourceY = 200 − 60 = 140. With percent 0 it is 200, and
  // with 100 it is 0.
  const int sourceY = height - std::clamp(panel->percent, 0, 100) * height / 100;
  BlitBitmap(dc, panel_, panel->x, panel->y, panel->x + panel_.Width(), panel->y + height, false, 0, sourceY);
}

void CSkinDialog::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CPlayerBaseDialog::OnActivate(state, other, minimized);
  active_ = state != WA_INACTIVE;
  // The whole window is repainted because the active and inactive pictures differ everywhere, not
  // only where the elements sit.
  Invalidate();
}

void CSkinDialog::OnLButtonDown(UINT flags, POINT point) {
  dragging_ = true;
  // Mouse capture keeps move and release messages coming while the cursor leaves the window during
  // a drag. dragStart_ is the grab point in client coordinates.
  SetCapture();
  dragStart_ = point;
  CPlayerBaseDialog::OnLButtonDown(flags, point);
}

void CSkinDialog::OnLButtonUp(UINT flags, POINT point) {
  if (dragging_) {
    dragging_ = false;
    ReleaseCapture();
  }
  CPlayerBaseDialog::OnLButtonUp(flags, point);
}

void CSkinDialog::OnMouseMove(UINT flags, POINT point) {
  if (dragging_ && (flags & MK_LBUTTON) != 0) MoveWithSnapping(point);
  // An empty name reports the pointer as over the window's background, and this happens on every
  // move, dragging or not.
  OnSkinMouseMove("", point.x, point.y);
  CPlayerBaseDialog::OnMouseMove(flags, point);
}

void CSkinDialog::MoveWithSnapping(POINT point) {
  POINT offset{0, 0};
  if (point.x != 0 && point.y != 0) offset = {point.x - dragStart_.x, point.y - dragStart_.y};
  // The desktop work area is tried first, then each registered window in the order it was added. A
  // window whose snap target cannot be read is skipped.
  std::vector<SnapTarget> targets{WorkAreaSnapTarget()};
  for (HWND handle : snapWindows_) {
    if (const std::optional<SnapTarget> target = WindowSnapTarget(CWnd::FromHandle(handle), *this)) targets.push_back(*target);
  }
  varnamp::MoveWithSnapping(*this, offset, snapOn_, snapDistance_, targets);
}

LRESULT CSkinDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled here and not passed to the base, since the message only wakes the GUI thread to drain
  // spectrum data.
  if (message == kSpectrumMessage) {
    OnSpectrumRows();
    return 0;
  }
  return CPlayerBaseDialog::WindowProc(message, wParam, lParam);
}

void CSkinDialog::SpectrumCallback(std::uint8_t kind, std::uint8_t barCount, std::uint8_t maximum,
                                   const std::uint8_t* bars, void* context) {
  auto* dialog = static_cast<CSkinDialog*>(context);
  if (dialog == nullptr) return;
  // When the engine calls back from inside TakeSpectrumRows on this thread, takingRows_ is set and
  // no message is posted. OnSpectrumRows drains the sink straight afterwards, so a posted message
  // would only cause an extra empty wake-up.
  if (dialog->spectrumSink_.Push(kind, barCount, maximum, bars) && !dialog->takingRows_.load())
    dialog->PostMessage(kSpectrumMessage);
}

void CSkinDialog::SpectrumRowsWaiting(void* context) {
  // Only a message is posted, so the engine's thread never touches the window. The rows are taken
  // later on the GUI thread.
  if (auto* dialog = static_cast<CSkinDialog*>(context)) dialog->PostMessage(kSpectrumMessage);
}

void CSkinDialog::StartSpectrumRows() {
  // Any earlier pacing is released first, so the engine never holds two registrations for this
  // dialog.
  StopSpectrumRows();
  IVMPlayer* engine = Engine();
  if (engine == nullptr) return;
  ComPtr<IVMSpectrumRows> rows;
  // When the engine lacks the interface or refuses pacing, spectrumRows_ stays empty. In that case
  // the engine keeps delivering blocks through SpectrumCallback.
  if (FAILED(engine->QueryInterface(IID_IVMSpectrumRows, rows.PutVoid())) || !rows) return;
  if (rows->PaceSpectrumRows(&CSkinDialog::SpectrumRowsWaiting, this) != kPlayerOk) return;
  spectrumRows_ = std::move(rows);
}

void CSkinDialog::StopSpectrumRows() {
  // The timer is stopped even when no pacing is active, so no late timeout runs OnSpectrumRows
  // after the stop.
  rowTimer_.stop();
  if (!spectrumRows_) return;
  spectrumRows_->PaceSpectrumRows(nullptr, nullptr);
  spectrumRows_ = {};
}

void CSkinDialog::OnSpectrumRows() {
  // The subclass hook runs before any rows are taken. Its result tells SetData whether other
  // window areas are to be painted in the same pass.
  const bool withWindowPass = OnSpectrumRowsDue();
  int nextMs = -1;
  if (spectrumRows_) {
    takingRows_ = true;
    // On failure nextMs becomes −1, so the timer is not restarted and pacing waits for the next
    // SpectrumRowsWaiting notice.
    if (spectrumRows_->TakeSpectrumRows(&nextMs) != kPlayerOk) nextMs = -1;
    takingRows_ = false;
  }
  CSkinFrequencyObject* display = FirstNamed(frequencies_, kSpectrumElement);
  // The sink is drained even when the skin has no spectrum element; those blocks are then dropped.
  for (const CSpectrumSink::Block& block : spectrumSink_.Take()) {
    if (display != nullptr) display->SetData(block.kind, block.barCount, block.maximum, block.bars.data(), withWindowPass);
  }
  // One millisecond on, so the row is heard when the timer comes (its moment is in whole ms).
  if (spectrumRows_ && nextMs >= 0) rowTimer_.start(nextMs + 1);
}

void CSkinDialog::OnSkinButtonClicked(int index) {
  const auto& buttons = package_.Buttons();
  if (index < 0 || index >= static_cast<int>(buttons.size())) return;
  CSkinButtonObject& button = *buttons[static_cast<std::size_t>(index)];
  if (button.HasSecondSet()) button.ToggleState();
  // The name is copied because loading another skin destroys the package's buttons, which would
  // leave the button reference dangling.
  const std::string name = button.Name();  // the function may load another skin
  OnSkinFunction(name);
}

void CSkinDialog::OnSkinProgressNotify(int index) {
  const auto& bars = package_.ProgressBars();
  if (index < 0 || index >= static_cast<int>(bars.size())) return;
  // The same reasoning applies here: the name is copied before the handler, which may rebuild the
  // package.
  const std::string name = bars[static_cast<std::size_t>(index)]->Name();
  OnSkinProgress(name);
}

void CSkinDialog::SetButtonState(const std::string& name, int state) {
  if (CSkinButtonObject* button = package_.FindButton(name)) {
    button->SetState(state);
    button->Invalidate();
  }
}

int CSkinDialog::GetButtonState(const std::string& name, int defaultState) const {
  const CSkinButtonObject* button = package_.FindButton(name);
  return button != nullptr ? button->GetState() : defaultState;
}

void CSkinDialog::EnableButton(const std::string& name, bool enable) {
  if (CSkinButtonObject* button = package_.FindButton(name)) button->EnableWindow(enable);
}

bool CSkinDialog::GetButtonRect(const std::string& name, RECT* rect) const {
  // This uses the last button of that name, while the state and enable calls above act on the
  // first one found.
  const CSkinButtonObject* button = package_.FindLastButton(name);
  if (button == nullptr) return false;
  button->GetWindowRect(rect);
  return true;
}

void CSkinDialog::SetButtonTooltip(const std::string& name, const std::string& text) {
  for (const auto& button : package_.Buttons()) {
    // Every button with the name gets the tooltip, not only the first.
    if (button->Name() == name && button->Widget() != nullptr) button->Widget()->setToolTip(QString::fromStdString(text));
  }
}

bool CSkinDialog::SetProgressPos(const std::string& name, int value) {
  CSkinSliderObject* bar = package_.FindProgress(name);
  // The position is left alone while the user drags the bar, so playback updates do not fight the
  // drag. The return value then reports whether the bar is enabled.
  if (bar == nullptr || bar->IsDragging()) return false;
  bar->SetPos(value);
  return bar->IsWindowEnabled();
}

int CSkinDialog::GetProgressPos(const std::string& name) const {
  const CSkinSliderObject* bar = package_.FindProgress(name);
  return bar != nullptr ? bar->GetPos() : 0;
}

void CSkinDialog::EnableProgress(const std::string& name, bool enable) {
  if (CSkinSliderObject* bar = package_.FindProgress(name)) bar->EnableWindow(enable);
}

void CSkinDialog::SetScrollText(const std::string& name, const std::string& text) {
  if (CSkinScrollInfoObject* element = FirstNamed(scrollTexts_, name)) element->SetText(text);
}

std::string CSkinDialog::GetScrollText(const std::string& name, const std::string& defaultText) const {
  const CSkinScrollInfoObject* element = FirstNamed(scrollTexts_, name);
  return element != nullptr ? element->GetText() : defaultText;
}

void CSkinDialog::SetTimeText(const std::string& name, const std::string& text) {
  if (CSkinTimerObject* element = package_.FindTimer(name)) element->SetText(text);
}

void CSkinDialog::SetIndicator(const std::string& name, int frame) {
  if (CSkinImageInfoObject* element = package_.FindIndicator(name)) element->SetFrame(frame);
}

void CSkinDialog::DrawFrequency(const std::string& name, std::uint8_t kind, std::uint8_t barCount,
                                std::uint8_t maximum, const std::uint8_t* bars) {
  if (CSkinFrequencyObject* element = FirstNamed(frequencies_, name)) element->SetData(kind, barCount, maximum, bars);
}

void CSkinDialog::ClearFrequency(const std::string& name) {
  if (CSkinFrequencyObject* element = FirstNamed(frequencies_, name)) element->Clear();
}

}  // namespace varnamp
