/*
 * Loads a skin package onto the dialog and routes between its element objects and the player. The
 * package reports a click, drag or change by element index. The dialog checks the index and passes
 * the element's name to a virtual hook that subclasses override. Subclasses reach elements back
 * through the by-name setters and getters, which do nothing, or return a default, when the skin
 * has no such element. LoadSkin keeps skinFile_ pointing at the last skin that loaded, and the
 * mouse handlers let the user drag the window by its background.
 */
#include "programs/varnplayer/ui/skin_dialog.h"

#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "platform/ui/string_table.h"
#include "programs/varnplayer/ui/resource_ids.h"
#include "programs/varnplayer/ui/resources.h"
#include "toolkit/ui/error_dialog.h"

namespace {
// The wait cursor while a skin loads.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Fills the first two %s of the skin-file error text in order, skin name then path: with a text
// like "Skin %s bad: %s", name "Blue" and path "/s/Blue/skin.ini" it gives "Skin Blue bad:
// /s/Blue/skin.ini". A missing string gives an empty text, and a text with fewer %s leaves the
// extra values out.
std::string Format113(const std::string& skinName, const std::string& path) {
  std::string text = platform::ui::LoadStringText(varnplayer::kStringSkinFileBad).value_or("");
  for (const std::string* value : {&skinName, &path}) {
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, *value);
  }
  return text;
}

template <typename T>
int Bounded(const T& elements, int index) {
  // Returns the index unchanged when it names an element of the list and -1 otherwise, so a stale
  // or negative index from an element report is dropped: with three buttons, 2 passes while 3 or
  // -1 give -1.
  return index >= 0 && static_cast<std::size_t>(index) < elements.size() ? index : -1;
}
}  // namespace

CSkinDialog::CSkinDialog(DialogTemplate dialogTemplate, CWnd* parent, varnplayer::CVideoSettings settings)
    : CPlayerBaseDialog(std::move(dialogTemplate), parent, std::move(settings)) {
  ownerPaints_ = true;
}

BOOL CSkinDialog::OnInitDialog() {
  CPlayerBaseDialog::OnInitDialog();
  // The dialog's texts are registered before LoadSkin, whose error dialogs show string ids.
  varnplayer::RegisterPlayerDialogStrings();
  SetFrameless(true);
  dragging_ = false;
  LoadSkin(settings_.GetSkinFolder() + "skin.ini");
  return TRUE;
}

bool CSkinDialog::LoadSkin(const std::string& iniPath) {
  bool loaded = true;
  {
    // The wait cursor lives only for the load and its error dialogs; it is restored before the
    // dialog ends or the window is adjusted.
    WaitCursor wait;
    const std::string previous = skinFile_;
    skinFile_ = iniPath;
    // On failure the previous path is loaded again, so a bad new skin leaves the old one in place;
    // on the first load there is no previous path, so there is nothing to fall back to and the
    // dialog ends.
    if (!LoadSkinObjects()) {
      skinFile_ = previous;
      if (skinFile_.empty() || !LoadSkinObjects()) {
        ShowErrorDialog(varnplayer::kStringSkinBroken, MB_ICONINFORMATION, nullptr);
        loaded = false;
      }
    }
  }
  if (!loaded) {
    EndDialog(IDOK);
    return false;
  }
  // Order matters here: the window is kept on the work area now that the skin has set its size,
  // then the new elements are brought up to the engine's current media, button states and rate.
  KeepOnWorkArea();  // the skin gave the window its size
  OnMediaChanged();
  UpdateControlStates();
  int rate = 5;
  // With no engine, or one that cannot report a rate, rate code 5 is passed, the value the
  // variable starts with.
  if (Engine() == nullptr || Engine()->GetRate(&rate) != 0) rate = 5;
  OnPlayStateChanged(rate);
  return true;
}

bool CSkinDialog::LoadSkinObjects() {
  const std::filesystem::path path(skinFile_);
  switch (skin_.Load(*this, path, settings_.showTooltip != 0)) {
    case skin::SkinLoadResult::Loaded:
      return true;
    case skin::SkinLoadResult::NoMainPicture: {
      // The skin's name in the message is its folder's name: for "/skins/Blue/skin.ini" that is
      // "Blue".
      const std::string detail = Format113(path.parent_path().filename().string(), skinFile_);
      ShowErrorDialog(varnplayer::kStringSkinFileCorrupt, MB_ICONINFORMATION, detail.c_str());
      return false;
    }
    case skin::SkinLoadResult::NoRegion:
      ShowErrorDialog(varnplayer::kStringDataError, MB_ICONINFORMATION, nullptr);
      return false;
    case skin::SkinLoadResult::PictureMissing:
      // Fails without a message of its own.
      return false;
  }
  // Reached only for a result value outside the listed cases.
  return false;
}

LRESULT CSkinDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that belong to a skin element are consumed here and never reach the base dialog.
  if (skin::DispatchSkinElementMessage(*this, message, wParam, lParam)) return 0;
  return CPlayerBaseDialog::WindowProc(message, wParam, lParam);
}

// --- reports of the elements ---------------------------------------------------------------

void CSkinDialog::OnSkinButtonClicked(int index) {
  const auto& buttons = skin_.Buttons();
  if (Bounded(buttons, index) < 0) return;
  CSkinButtonObject& button = *buttons[static_cast<std::size_t>(index)];
  // The state is toggled and redrawn before the hook runs, so a handler that reads the button back
  // (mute, the sound channels) sees the new state.
  button.ToggleState();
  button.Invalidate();
  const std::string name = button.Name();  // the call may reload the skin
  OnSkinFunction(name);
}

void CSkinDialog::OnSkinTrackbarNotify(int index, int code, int position) {
  const auto& bars = skin_.Trackbars();
  if (Bounded(bars, index) < 0) return;
  const std::string name = bars[static_cast<std::size_t>(index)]->Name();
  OnSkinTrackbar(name, code, position);
}

void CSkinDialog::OnSkinProgressNotify(int index) {
  const auto& bars = skin_.ProgressBars();
  if (Bounded(bars, index) < 0) return;
  const std::string name = bars[static_cast<std::size_t>(index)]->Name();
  OnSkinProgress(name);
}

void CSkinDialog::OnSkinKnobNotify(int index) {
  const auto& knobs = skin_.Knobs();
  if (Bounded(knobs, index) < 0) return;
  const std::string name = knobs[static_cast<std::size_t>(index)]->Name();
  OnSkinKnob(name);
}

// --- elements by name -----------------------------------------------------------------------

void CSkinDialog::SetButtonState(const std::string& name, int state) {
  if (auto* button = skin_.FindButton(name)) button->SetState(state);
}

int CSkinDialog::GetButtonState(const std::string& name, int defaultState) const {
  const auto* button = skin_.FindButton(name);
  return button ? button->GetState() : defaultState;
}

void CSkinDialog::EnableButton(const std::string& name, bool enable) {
  if (auto* button = skin_.FindButton(name)) button->EnableWindow(enable);
}

bool CSkinDialog::GetButtonRect(const std::string& name, RECT* rect) const {
  const auto* button = skin_.FindLastButton(name);
  if (button == nullptr || rect == nullptr) return false;
  button->GetWindowRect(rect);
  return true;
}

int CSkinDialog::SetProgressPos(const std::string& name, int value) {
  auto* bar = skin_.FindProgress(name);
  if (bar == nullptr) return 0;
  bar->SetPos(value);
  // Returns 1 only when the bar shows the value as set: a disabled bar, or one the user is
  // dragging, gives 0, and the timer then leaves the time text to the drag.
  return bar->IsWindowEnabled() && !bar->IsDragging() ? 1 : 0;
}

int CSkinDialog::GetProgressPos(const std::string& name) const {
  const auto* bar = skin_.FindProgress(name);
  return bar ? bar->GetPos() : 0;
}

void CSkinDialog::EnableProgress(const std::string& name, bool enable) {
  if (auto* bar = skin_.FindProgress(name)) bar->EnableWindow(enable);
}

void CSkinDialog::SetKnobPos(const std::string& name, int position) {
  if (auto* knob = skin_.FindKnob(name)) knob->SetPos(position);
}

int CSkinDialog::GetKnobPos(const std::string& name) const {
  const auto* knob = skin_.FindKnob(name);
  return knob ? knob->GetPos() : 0;
}

void CSkinDialog::EnableKnobPosition(const std::string& name, int position, bool enable) {
  if (auto* knob = skin_.FindKnob(name)) knob->EnablePosition(position, enable);
}

void CSkinDialog::SetKnobDefault(const std::string& name, int position, bool move) {
  auto* knob = skin_.FindKnob(name);
  if (knob == nullptr) return;
  // The default is changed without moving the knob unless asked; skin reloads pass false so the
  // current speed stays shown.
  knob->SetDefaultPos(position);
  if (move) knob->SetPos(position);
}

void CSkinDialog::SetTimeText(const std::string& name, const std::string& text) {
  if (auto* timer = skin_.FindTimer(name)) timer->SetText(text);
}

void CSkinDialog::SetIndicator(const std::string& name, int frame) {
  if (auto* indicator = skin_.FindIndicator(name)) indicator->SetFrame(frame);
}

int CSkinDialog::GetIndicator(const std::string& name, int defaultFrame) const {
  const auto* indicator = skin_.FindIndicator(name);
  return indicator ? indicator->GetFrame() : defaultFrame;
}

// --- painting and dragging -------------------------------------------------------------------

void CSkinDialog::OnPaint(CDC& dc) {
  RECT client;
  GetClientRect(&client);
  skin_.Paint(dc, client);
}

void CSkinDialog::OnLButtonDown(UINT flags, POINT point) {
  (void)flags;
  // The move starts once the pointer moves with the button down: the desktop's move takes
  // the pointer, and begun at the press it swallowed the second click of a double click.
  pressed_ = true;
  pressPoint_ = point;
  const QPoint at = QCursor::pos();
  lastCursor_ = POINT{at.x(), at.y()};
}

void CSkinDialog::OnMouseMove(UINT flags, POINT point) {
  if (pressed_ && (flags & MK_LBUTTON) != 0) {
    // The distance is the sum of the x and y moves in client coordinates: from a press at (10,10),
    // a move to (16,15) gives 11, which starts the move when the threshold is 10.
    if (std::abs(point.x - pressPoint_.x) + std::abs(point.y - pressPoint_.y) >= QApplication::startDragDistance()) {
      // Cleared so the threshold test runs once per press.
      pressed_ = false;
      // The desktop moves the window; where it cannot (no window manager), we move it ourselves.
      if (!StartWindowDrag()) {
        dragging_ = true;
        SetCapture();
      }
    }
  }
  if (dragging_) {
    // Screen coordinates are used because client coordinates shift as the window moves under the
    // pointer; the window moves by the pointer's change since the last event.
    const QPoint at = QCursor::pos();
    RECT window;
    GetWindowRect(&window);
    Widget()->move(window.left + at.x() - lastCursor_.x, window.top + at.y() - lastCursor_.y);
    lastCursor_ = POINT{at.x(), at.y()};
    UpdateWindow();
  }
  // Every move is also reported to the skin hook, with an empty name.
  OnSkinMouseMove("", point.x, point.y);
}

void CSkinDialog::OnLButtonUp(UINT flags, POINT point) {
  (void)flags;
  (void)point;
  pressed_ = false;
  dragging_ = false;
  // Capture is released only when this window holds it, which is the case where the manual move
  // took it.
  if (GetCapture() == this) ReleaseCapture();
}

void CSkinDialog::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CPlayerBaseDialog::OnActivate(state, other, minimized);
  // Every element is redrawn when activation changes.
  skin_.InvalidateElements();
}
