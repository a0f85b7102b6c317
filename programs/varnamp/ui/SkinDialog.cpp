/*
 * Builds a skinned player window from a skin.ini. It reads the file and loads the main, active,
 * over, down and disabled pictures plus an optional panel. It shapes the window from a mask
 * bitmap, then creates buttons, sliders, scrolling texts, timers, indicators and spectrum elements
 * whose faces are cut from those pictures. LoadSkin falls back to the previous skin when a new one
 * fails. The player's setters find elements by name. Left-button drags move the window with edge
 * snapping. Spectrum data arrives through a sink and a posted message, and is drawn in WindowProc.
 */
#include "programs/varnamp/ui/SkinDialog.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QCursor>
#include <QPixmap>

#include "platform/ui/cursor_file.h"
#include "platform/ui/memory_dc.h"
#include "platform/ui/window_extras.h"
#include "programs/varnamp/core/WindowSnap.h"
#include "programs/varnamp/ui/AudioStrings.h"
#include "toolkit/skin/SkinFiles.h"
#include "toolkit/skin/SkinIni.h"
#include "toolkit/ui/bitmap_helpers.h"
#include "toolkit/ui/error_dialog.h"

namespace fs = std::filesystem;

namespace varnamp {
namespace {

// Linear search: with duplicate names only the first element is used, and the result is null when
// no name matches.
template <typename Element>
Element* FirstNamed(const std::vector<std::unique_ptr<Element>>& list, const std::string& name) {
  for (const auto& element : list) {
    if (element->name == name) return element.get();
  }
  return nullptr;
}

// Reads raw bytes. It gives nullopt only when the file cannot be opened; an empty file gives an
// empty string.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fills each %s of the detail pattern in order, the first with the skin folder's name and every
// later one with the full skin file path. Example: skinFile "skins/blue/skin.ini" with pattern
// "%s: %s" gives "blue: skins/blue/skin.ini". No other printf conversions are interpreted.
std::string FormatBrokenSkinDetail(const std::string& skinFile) {
  const std::string pattern = AudioText(kStringSkinFileBrokenDetail);
  const std::string folderName = fs::path(skinFile).parent_path().filename().string();
  std::string text;
  std::size_t used = 0;
  int argument = 0;
  // used marks the end of the pattern already copied, so each pass copies only the literal span
  // before the next marker, then skips the two marker characters.
  for (std::size_t at = pattern.find("%s"); at != std::string::npos; at = pattern.find("%s", used)) {
    text.append(pattern, used, at - used);
    text += argument++ == 0 ? folderName : skinFile;
    used = at + 2;
  }
  // Copies the tail after the last marker, or the whole pattern when it has none.
  text.append(pattern, used);
  return text;
}

}  // namespace

CSkinDialog::CSkinDialog(DialogTemplate dialogTemplate, CWnd* parent, CAudioSettings settings)
    : CPlayerBaseDialog(std::move(dialogTemplate), parent, std::move(settings)) {
  ownerPaints_ = true;
}

CSkinDialog::~CSkinDialog() = default;

// RegisterAudioStrings runs before the base, whose failure path already shows an AudioText
// message.
BOOL CSkinDialog::OnInitDialog() {
  RegisterAudioStrings();
  if (!CPlayerBaseDialog::OnInitDialog()) return FALSE;
  platform::ui::SetToolTipsEnabled(*this, settings_.showTooltip != 0);
  // These snapping settings are passed to SnapWindowPosition on every drag.
  snapOn_ = true;
  snapDistance_ = 10;
  dragging_ = false;
  // A failed load has already shown its error and ended the dialog inside LoadSkin.
  if (!LoadSkin(settings_.GetSkinFolder() + "skin.ini")) return FALSE;
  return TRUE;
}

// LoadSkinObjects deletes the current objects before loading, so a failed new skin is followed by
// a reload of the previous file. With no previous skin (the first load) or a failed reload, the
// dialog ends with IDOK. On success, media, control and play state are refreshed so the new
// elements show the engine's current state.
bool CSkinDialog::LoadSkin(const std::string& skinFile) {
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
  OnMediaChanged();
  UpdateControlStates();
  int rate = 0;
  // A missing engine or a nonzero GetRate result is shown as paused.
  if (Engine() == nullptr || Engine()->GetRate(&rate) != 0) rate = kRatePaused;
  OnPlayStateChanged(rate);
  return true;
}

// When ResolveSkinFile finds nothing, the plain joined path is returned so the later load fails
// under a readable name.
std::string CSkinDialog::SkinPath(const std::string& name) const {
  const fs::path folder = fs::path(skinFile_).parent_path();
  if (const std::optional<fs::path> found = skin::ResolveSkinFile(folder, name)) return found->string();
  return (folder / name).string();  // missing: the loader reports it with this name
}

// Empties every element list, then releases the six pictures. Clearing panelPresent_ makes OnPaint
// skip the panel until a new one loads.
void CSkinDialog::DeleteSkinObjects() {
  buttons_.clear();
  bars_.clear();
  scrollTexts_.clear();
  timers_.clear();
  indicators_.clear();
  frequencies_.clear();
  for (CBitmap* picture : {&main_, &activePicture_, &over_, &down_, &disabled_, &panel_}) picture->DeleteObject();
  panelPresent_ = false;
}

// Every load starts from an empty skin. An unreadable file parses as empty text, so it is reported
// like a skin.ini without a main bitmap.
bool CSkinDialog::LoadSkinObjects() {
  DeleteSkinObjects();
  const std::optional<std::string> bytes = ReadWholeFile(skinFile_);
  const skin::SkinIni ini = skin::ParseSkinIni(bytes.value_or(std::string()));
  if (ini.mainBmp.empty()) {
    ShowErrorDialogText(AudioText(kStringSkinFileBroken), nullptr, MB_ICONINFORMATION,
                        FormatBrokenSkinDetail(skinFile_).c_str());
    return false;
  }
  // The short-circuit skips the outline when a picture failed. Either failure deletes whatever was
  // loaded so far, leaving no half-built skin.
  if (!LoadPictures(ini) || !ApplyOutline(ini.maskBmp)) {
    DeleteSkinObjects();
    return false;
  }
  // Element creation has no failure path; optional files that fail to load just leave null
  // bitmaps.
  CreateElements(ini);
  Invalidate();
  return true;
}

// The main, active, over, down and disabled pictures are required, and any failure returns false
// at once. size is shared scratch output and is not read. The panel is optional: a missing entry,
// empty name or failed load leaves panelPresent_ false without failing.
bool CSkinDialog::LoadPictures(const skin::SkinIni& ini) {
  SIZE size{};
  if (!LoadBitmapFile(SkinPath(ini.mainBmp), &main_, &size)) return false;
  if (!LoadBitmapFile(SkinPath(ini.activeBmp), &activePicture_, &size)) return false;
  BringWindowToTop();
  for (const auto& [file, picture] : {std::pair{&ini.overBmp, &over_}, {&ini.downBmp, &down_},
                                      {&ini.disabledBmp, &disabled_}}) {
    if (!LoadBitmapFile(SkinPath(*file), picture, &size)) return false;
  }
  if (ini.panel && !ini.panel->file.empty() && LoadBitmapFile(SkinPath(ini.panel->file), &panel_, &size)) {
    panelPresent_ = true;
    panelX_ = ini.panel->x;
    panelY_ = ini.panel->y;
    panelPercent_ = ini.panel->percent;
  }
  return true;
}

// The mask bitmap sets the widget's fixed size and, through RegionFromBitmap, the window's shape.
// A missing mask returns false without a message; an invalid region or a failed SetWindowRgn shows
// the data error text.
bool CSkinDialog::ApplyOutline(const std::string& maskFile) {
  CBitmap mask;
  SIZE size{};
  if (!LoadBitmapFile(SkinPath(maskFile), &mask, &size)) return false;
  if (Widget() != nullptr) Widget()->setFixedSize(mask.Width(), mask.Height());
  const CRgn region = RegionFromBitmap(mask, static_cast<COLORREF>(-1), true);
  if (!region.IsValid() || !SetWindowRgn(region, true)) {
    ShowErrorDialogText(AudioText(kStringDataError), nullptr, MB_ICONINFORMATION, nullptr);
    return false;
  }
  return true;
}

// Only elements with a widget are touched. An empty tooltip keeps the current one. A cursor file
// that is missing or does not parse leaves the default cursor.
void CSkinDialog::PrepareElement(CWnd& element, const std::string& tooltip, const std::string& cursor) {
  if (element.Widget() == nullptr) return;
  if (!tooltip.empty()) element.Widget()->setToolTip(QString::fromStdString(tooltip));
  if (cursor.empty()) return;
  const std::optional<std::string> bytes = ReadWholeFile(SkinPath(cursor));
  if (!bytes) return;
  if (const std::optional<platform::ui::CursorFile> parsed = platform::ui::ParseCursorFile(*bytes)) {
    element.Widget()->setCursor(QCursor(QPixmap::fromImage(parsed->image), parsed->hotspotX, parsed->hotspotY));
  }
}

// Elements are built kind by kind in the ini's order. Each index is the element's position in its
// own list, which OnSkinButtonClicked and OnSkinProgressNotify use to find it again. Faces are cut
// at each element's rect from pictures LoadPictures must already have filled.
void CSkinDialog::CreateElements(const skin::SkinIni& ini) {
  SIZE size{};
  for (const skin::SkinButtonLine& line : ini.buttons) {
    auto button = std::make_unique<CSkinButtonObject>();
    button->Create("", this, line.rect, 0);
    button->name = line.name;
    button->index = static_cast<int>(buttons_.size());
    button->SetBitmaps(0, CutFromPicture(main_, line.rect), CutFromPicture(over_, line.rect),
                       CutFromPicture(down_, line.rect), CutFromPicture(disabled_, line.rect));
    // The optional second set (state 1) comes from four separate files, passed in the same order
    // as the first set's main, over, down and disabled faces.
    if (line.stateFiles) {
      std::array<CBitmap, 4> second;
      for (std::size_t i = 0; i < second.size(); ++i) LoadBitmapFile(SkinPath((*line.stateFiles)[i]), &second[i], &size);
      button->SetBitmaps(1, second[0], second[1], second[2], second[3]);
    }
    button->SetTFlag(line.toggleFlag);
    if (line.mask) {
      const RECT& m = line.mask->rect;
      button->SetMaskRegion(SkinPath(line.mask->file), m.left, m.top, m.right, m.bottom, line.mask->color);
    }
    PrepareElement(*button, line.tooltip, line.cursor);
    buttons_.push_back(std::move(button));
  }
  for (const skin::SkinProgressLine& line : ini.progressBars) {
    auto bar = std::make_unique<CSkinSliderObject>();
    bar->Create("", this, line.rect, 0);
    bar->name = line.name;
    bar->index = static_cast<int>(bars_.size());
    // ExchangeSetting gets 1 for a horizontal bar and 0 otherwise.
    bar->ExchangeSetting(line.horizontal ? 1 : 0);
    bar->SetOffsetMode(line.zeroMode);
    bar->SetBarBitmaps(CutFromPicture(main_, line.rect), CutFromPicture(down_, line.rect));
    if (!line.thumbFile1.empty()) {
      CBitmap thumb, pressed;
      LoadBitmapFile(SkinPath(line.thumbFile1), &thumb, &size);
      if (!line.thumbFile2.empty()) LoadBitmapFile(SkinPath(line.thumbFile2), &pressed, &size);
      // Without a second thumb file, the pressed thumb reuses the normal one.
      bar->SetThumb(thumb, pressed.IsNull() ? thumb : pressed);
    }
    if (line.mask) {
      const RECT& m = line.mask->rect;
      bar->SetMaskRegion(SkinPath(line.mask->file), m.left, m.top, m.right, m.bottom, line.mask->color);
    }
    bar->SetPos(line.value);
    PrepareElement(*bar, line.tooltip, line.cursor);
    bars_.push_back(std::move(bar));
  }
  for (const skin::SkinScrollInfoLine& line : ini.scrollInfos) {
    auto text = std::make_unique<CSkinScrollInfoObject>();
    text->CreateWnd(this, line.rect, 0);
    text->Setup(line.rect, main_);
    text->index = static_cast<int>(scrollTexts_.size());
    text->name = line.name;
    if (line.textColor) text->SetTextColor(*line.textColor);
    text->SetText(line.text);
    PrepareElement(*text, line.tooltip, {});
    scrollTexts_.push_back(std::move(text));
  }
  for (const skin::SkinTimerLine& line : ini.timers) {
    auto timer = std::make_unique<CSkinTimerObject>();
    timer->CreateWnd(this, line.rect, 0);
    timer->name = line.name;
    timer->index = static_cast<int>(timers_.size());
    timer->SetBackground(CutFromPicture(main_, line.rect));
    CBitmap digits;
    LoadBitmapFile(SkinPath(line.digitFile), &digits, &size);
    timer->SetGlyphs(digits);
    timer->SetMetrics(line.cellWidth, line.number1);
    // Render style 1 selects "x-ray"; any other or missing style gives the empty mode.
    timer->SetRenderMode(line.renderStyle.value_or(0) == 1 ? "x-ray" : "");
    timers_.push_back(std::move(timer));
  }
  for (const skin::SkinIndicatorLine& line : ini.indicators) {
    auto indicator = std::make_unique<CSkinImageInfoObject>();
    indicator->CreateWnd(this, line.rect, 0);
    indicator->name = line.name;
    indicator->index = static_cast<int>(indicators_.size());
    // A strip is one picture divided by frameWidth. The other form loads one file per frame; empty
    // names stay null frames, so later frames keep their numbers.
    if (line.form == skin::SkinIndicatorLine::Form::Strip) {
      CBitmap strip;
      LoadBitmapFile(SkinPath(line.stripFile), &strip, &size);
      indicator->SetStrip(strip, line.frameWidth);
    } else {
      std::vector<CBitmap> frames(line.files.size());
      for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!line.files[i].empty()) LoadBitmapFile(SkinPath(line.files[i]), &frames[i], &size);
      }
      indicator->SetFrames(std::move(frames));
    }
    indicators_.push_back(std::move(indicator));
  }
  for (const skin::SkinFrequencyLine& line : ini.frequencies) {
    auto spectrum = std::make_unique<CSkinFrequencyObject>();
    spectrum->CreateWnd(this, line.rect, 0);
    spectrum->Setup(line.rect, main_);
    spectrum->name = line.name;
    spectrum->index = static_cast<int>(frequencies_.size());
    frequencies_.push_back(std::move(spectrum));
  }
}

// Draws into a memory DC: first the active picture while the window is active and the skin has
// one, otherwise the main picture, then the panel.
void CSkinDialog::OnPaint(CDC& target) {
  RECT client;
  GetClientRect(&client);
  CMemoryDC dc(&target, client);
  const CBitmap& picture = active_ && !activePicture_.IsNull() ? activePicture_ : main_;
  if (!picture.IsNull()) BlitBitmap(dc, picture, 0, 0, client.right, client.bottom, true, 0, 0);
  if (panelPresent_ && panelShown_ && !panel_.IsNull()) {
    const int height = panel_.Height();
    // Only the bottom panelPercent_ percent of the panel is copied. Example: height 100 and
    // percent 30 give sourceY 70, so rows 70 to 99 (30 rows) are drawn at panelX_, panelY_.
    const int sourceY = height - panelPercent_ * height / 100;
    dc.BitBlt(panelX_, panelY_, panel_.Width(), height - sourceY, panel_, 0, sourceY);
  }
}

void CSkinDialog::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CPlayerBaseDialog::OnActivate(state, other, minimized);
  // Every state other than WA_INACTIVE counts as active, and the repaint switches the picture.
  active_ = state != WA_INACTIVE;
  Invalidate();
}

// A left press on the dialog's surface starts a window drag. Capture keeps the move and up
// messages arriving when the pointer leaves the window.
void CSkinDialog::OnLButtonDown(UINT flags, POINT point) {
  dragging_ = true;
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
  // The window follows the pointer only while the button is still down, so a lost release message
  // does not keep dragging.
  if (dragging_ && (flags & MK_LBUTTON) != 0) MoveWithSnapping(point);
  // An empty name stands for a move over the dialog itself rather than over a named element.
  OnSkinMouseMove("", point.x, point.y);
  CPlayerBaseDialog::OnMouseMove(flags, point);
}

// The offset is the pointer's distance from the press point in client coordinates. A point with x
// or y equal to zero leaves the request's default offset. The targets are the work area (flagged
// true) and each visible registered snap window other than this one. SnapWindowPosition returns
// the new top-left corner, which moves the widget.
void CSkinDialog::MoveWithSnapping(POINT point) {
  SnapRequest request;
  GetWindowRect(&request.oldRect);
  if (point.x != 0 && point.y != 0) {
    request.offsetX = point.x - dragStart_.x;
    request.offsetY = point.y - dragStart_.y;
  }
  request.snapOn = snapOn_;
  request.distance = snapDistance_;
  std::vector<SnapTarget> targets{{WorkArea(), true}};
  for (HWND handle : snapWindows_) {
    CWnd* window = CWnd::FromHandle(handle);
    if (window == nullptr || window == this || !window->IsWindowVisible()) continue;
    SnapTarget target;
    window->GetWindowRect(&target.rect);
    targets.push_back(target);
  }
  const POINT corner = SnapWindowPosition(request, targets);
  if (Widget() != nullptr) Widget()->move(corner.x, corner.y);
}

LRESULT CSkinDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Spectrum data is drawn on the window's own thread: every block Take returns goes to the
  // element named kSpectrumElement.
  if (message == kSpectrumMessage) {
    for (const CSpectrumSink::Block& block : spectrumSink_.Take())
      DrawFrequency(kSpectrumElement, block.kind, block.barCount, block.maximum, block.bars.data());
    return 0;
  }
  return CPlayerBaseDialog::WindowProc(message, wParam, lParam);
}

// Static, so it fits a plain callback with the dialog as context; a null context is ignored. A
// message is posted only when Push returns true, and the blocks are drawn later in WindowProc.
void CSkinDialog::SpectrumCallback(std::uint8_t kind, std::uint8_t barCount, std::uint8_t maximum,
                                   const std::uint8_t* bars, void* context) {
  auto* dialog = static_cast<CSkinDialog*>(context);
  if (dialog == nullptr) return;
  if (dialog->spectrumSink_.Push(kind, barCount, maximum, bars)) dialog->PostMessage(kSpectrumMessage);
}

// The index is the button's position in buttons_; out-of-range values are ignored. Buttons with a
// second set flip their state before the function runs. The name is copied because a skin reload
// clears buttons_ and destroys this button.
void CSkinDialog::OnSkinButtonClicked(int index) {
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return;
  CSkinButtonObject& button = *buttons_[static_cast<std::size_t>(index)];
  if (button.HasSecondSet()) button.ToggleState();
  const std::string name = button.name;  // the function may load another skin
  OnSkinFunction(name);
}

// The name is copied out for the same reason as in OnSkinButtonClicked: the handler may rebuild
// bars_.
void CSkinDialog::OnSkinProgressNotify(int index) {
  if (index < 0 || index >= static_cast<int>(bars_.size())) return;
  const std::string name = bars_[static_cast<std::size_t>(index)]->name;
  OnSkinProgress(name);
}

void CSkinDialog::SetButtonState(const std::string& name, int state) {
  if (CSkinButtonObject* button = FirstNamed(buttons_, name)) {
    button->SetState(state);
    button->Invalidate();
  }
}

// An unknown name gives defaultState.
int CSkinDialog::GetButtonState(const std::string& name, int defaultState) const {
  const CSkinButtonObject* button = FirstNamed(buttons_, name);
  return button != nullptr ? button->GetState() : defaultState;
}

void CSkinDialog::EnableButton(const std::string& name, bool enable) {
  if (CSkinButtonObject* button = FirstNamed(buttons_, name)) button->EnableWindow(enable);
}

// Unlike the other lookups, this scans every button, so with duplicate names rect ends as the last
// match's window rectangle. It returns false when nothing matches.
bool CSkinDialog::GetButtonRect(const std::string& name, RECT* rect) const {
  bool found = false;
  for (const auto& button : buttons_) {
    if (button->name != name) continue;
    button->GetWindowRect(rect);
    found = true;
  }
  return found;
}

// Sets the tooltip on every button with this name that has a widget, not only the first.
void CSkinDialog::SetButtonTooltip(const std::string& name, const std::string& text) {
  for (const auto& button : buttons_) {
    if (button->name == name && button->Widget() != nullptr) button->Widget()->setToolTip(QString::fromStdString(text));
  }
}

// Returns false for an unknown name, and while the user drags the thumb, so the thumb is not moved
// under the pointer. Otherwise it sets the value and returns whether the bar is enabled.
bool CSkinDialog::SetProgressPos(const std::string& name, int value) {
  CSkinSliderObject* bar = FirstNamed(bars_, name);
  if (bar == nullptr) return false;
  if (bar->IsDragging()) return false;
  bar->SetPos(value);
  return bar->IsWindowEnabled();
}

// An unknown name gives 0.
int CSkinDialog::GetProgressPos(const std::string& name) const {
  const CSkinSliderObject* bar = FirstNamed(bars_, name);
  return bar != nullptr ? bar->GetPos() : 0;
}

void CSkinDialog::EnableProgress(const std::string& name, bool enable) {
  if (CSkinSliderObject* bar = FirstNamed(bars_, name)) bar->EnableWindow(enable);
}

void CSkinDialog::SetScrollText(const std::string& name, const std::string& text) {
  if (CSkinScrollInfoObject* element = FirstNamed(scrollTexts_, name)) element->SetText(text);
}

std::string CSkinDialog::GetScrollText(const std::string& name, const std::string& defaultText) const {
  const CSkinScrollInfoObject* element = FirstNamed(scrollTexts_, name);
  return element != nullptr ? element->GetText() : defaultText;
}

void CSkinDialog::SetTimeText(const std::string& name, const std::string& text) {
  if (CSkinTimerObject* element = FirstNamed(timers_, name)) element->SetText(text);
}

void CSkinDialog::SetIndicator(const std::string& name, int frame) {
  if (CSkinImageInfoObject* element = FirstNamed(indicators_, name)) element->SetFrame(frame);
}

// WindowProc calls this with kSpectrumElement; a skin without that element draws nothing.
void CSkinDialog::DrawFrequency(const std::string& name, std::uint8_t kind, std::uint8_t barCount,
                                std::uint8_t maximum, const std::uint8_t* bars) {
  if (CSkinFrequencyObject* element = FirstNamed(frequencies_, name)) element->SetData(kind, barCount, maximum, bars);
}

}  // namespace varnamp
