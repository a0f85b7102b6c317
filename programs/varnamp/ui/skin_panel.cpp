/*
 * Runs a skinned tool window owned by the main window. It loads a panel skin with fallback to the
 * previous one, paints the active or main picture, drags with snapping to listed windows or the
 * work area, and forwards right clicks, unhandled commands and element function names. A KeyFilter
 * installed on the widget turns Qt key presses into MSG records for PreTranslateMessage, which
 * applies the accelerator table only while the panel is the active window. LoadPanelSkin wraps
 * LoadMainSection between OnBeforeSkinLoad and OnAfterSkinLoad, and ApplyPanelSkin runs after
 * every successful load.
 */
#include "programs/varnamp/ui/skin_panel.h"

#include <QKeyEvent>

#include "platform/ui/input_messages.h"
#include "platform/ui/memory_dc.h"
#include "platform/ui/window_extras.h"
#include "programs/varnamp/core/panel_messages.h"
#include "programs/varnamp/ui/resource_ids.h"
#include "programs/varnamp/ui/resources.h"
#include "programs/varnamp/ui/skin_window_support.h"
#include "toolkit/ui/bitmap_helpers.h"
#include "toolkit/ui/error_dialog.h"
#include "toolkit/ui/owner_draw_menu.h"

namespace varnamp {
namespace {

// Maps the Qt Shift, Control and Alt modifiers to the accelerator flag bits, one bit each, or 0
// with none held.
BYTE AcceleratorModifiers(Qt::KeyboardModifiers modifiers) {
  BYTE bits = 0;
  if (modifiers & Qt::ShiftModifier) bits |= FSHIFT;
  if (modifiers & Qt::ControlModifier) bits |= FCONTROL;
  if (modifiers & Qt::AltModifier) bits |= FALT;
  return bits;
}

}  // namespace

// Key presses that reach the panel (it has the focus, or a child left them) pass the
// panel's PreTranslateMessage first.
class CSkinPanel::KeyFilter : public QObject {
 public:
  explicit KeyFilter(CSkinPanel& panel) : panel_(panel) {}

  bool eventFilter(QObject*, QEvent* event) override {
    // Only key presses are converted, and a press with no matching key message passes through
    // untouched.
    if (event->type() != QEvent::KeyPress) return false;
    const auto input = platform::ui::KeyMessageOf(*event);
    if (!input) return false;
    MSG msg{panel_.GetSafeHwnd(), input->message, input->wParam, input->lParam,
            AcceleratorModifiers(static_cast<QKeyEvent*>(event)->modifiers())};
    // Returning true consumes the key, so the widget never sees a press that an accelerator used.
    return panel_.PreTranslateMessage(&msg) != FALSE;
  }

 private:
  CSkinPanel& panel_;
};

CSkinPanel::CSkinPanel(DialogTemplate dialogTemplate, CWnd* owner)
    : CSkinPanelBase(std::move(dialogTemplate), nullptr), owner_(owner) {
  ownerPaints_ = true;
}

CSkinPanel::~CSkinPanel() {
  // The filter is removed from the widget before keyFilter_ frees it, so the widget holds no
  // pointer to a deleted filter.
  if (Widget() != nullptr && keyFilter_) Widget()->removeEventFilter(keyFilter_.get());
  DeleteSkinObjects();
}

bool CSkinPanel::CreatePanel() {
  if (!Create(nullptr)) return false;
  if (owner_ != nullptr) platform::ui::MakeOwnedToolWindow(*this, *owner_);
  return true;
}

BOOL CSkinPanel::OnInitDialog() {
  RegisterAudioStrings();
  CSkinPanelBase::OnInitDialog();
  tooltips_ = true;
  platform::ui::SetToolTipsEnabled(*this, true);
  snapOn_ = true;
  snapDistance_ = 10;
  dragging_ = false;
  accelerators_ = LoadAccelerators(kAccelerators);
  keyFilter_ = std::make_unique<KeyFilter>(*this);
  Widget()->installEventFilter(keyFilter_.get());
  // panelFile_ must be set before creation, since the first load reads it here.
  LoadPanelSkin(panelFile_);
  return TRUE;
}

bool CSkinPanel::LoadPanelSkin(const std::string& path) {
  // Both hooks run on success and on failure alike, so subclasses can pair their setup and
  // teardown.
  OnBeforeSkinLoad();
  CWaitCursor wait;
  const std::string previous = loadedFile_;
  loadedFile_ = path;
  bool loaded = LoadMainSection();
  if (!loaded) {
    loadedFile_ = previous;
    // An empty previous file means there is nothing to restore, so the load counts as failed.
    loaded = !previous.empty() && LoadMainSection();
    if (!loaded) {
      ShowErrorDialogText(AudioText(kStringProgramBroken), nullptr, MB_ICONINFORMATION, nullptr);
      EndDialog(IDOK);
    }
  }
  OnAfterSkinLoad();
  return loaded;
}

void CSkinPanel::DeleteSkinObjects() {
  package_.Destroy();
  activePicture_.DeleteObject();
}

bool CSkinPanel::LoadMainSection() {
  DeleteSkinObjects();
  // The extra true asks the package for panel behaviour. On a region failure, the panel still
  // loads and only the error below is shown.
  switch (package_.Load(*this, loadedFile_, tooltips_, true)) {
    case skin::SkinLoadResult::Loaded: break;
    case skin::SkinLoadResult::NoMainPicture:
      ShowErrorDialogText(AudioText(kStringSkinFileBroken), nullptr, MB_ICONINFORMATION,
                          FormatBrokenSkinDetail(loadedFile_).c_str());
      DeleteSkinObjects();
      return false;
    case skin::SkinLoadResult::NoRegion:
    // A missing picture has already shown its own error dialog. A missing region shows none here
    // and simply fails the load.
    case skin::SkinLoadResult::PictureMissing:  // its error dialog has been shown
      DeleteSkinObjects();
      return false;
  }
  // The panel stays rectangular; the load goes on.
  if (package_.RegionFailed()) ShowErrorDialogText(AudioText(kStringDataError), nullptr, MB_ICONINFORMATION, nullptr);
  const skin::SkinIni& ini = package_.Ini();
  // As in the main window, an active picture is loaded only when the skin names a file different
  // from the main one.
  if (ini.activeBmp != ini.mainBmp) activePicture_ = LoadSkinPicture(package_, ini.activeBmp);
  // Raised only when already visible, so a reload never shows a panel that the user has hidden.
  if (Widget() != nullptr && Widget()->isVisible()) BringWindowToTop();
  Invalidate();
  // Runs last, so subclasses see the complete package and active picture.
  ApplyPanelSkin();
  return true;
}

void CSkinPanel::ShowTooltips(bool on) {
  tooltips_ = on;
  platform::ui::SetToolTipsEnabled(*this, on);
}

void CSkinPanel::MoveBy(int dx, int dy) {
  if (Widget() == nullptr) return;
  const QPoint corner = Widget()->pos();
  // The new position is the current corner plus the offset. Example: (100, 50) moved by (5, −10)
  // becomes (105, 40).
  Widget()->move(corner.x() + dx, corner.y() + dy);
}

void CSkinPanel::SetButtonState(const std::string& name, int state) {
  if (CSkinButtonObject* button = package_.FindButton(name)) {
    button->SetState(state);
    button->Invalidate();
  }
}

int CSkinPanel::GetButtonState(const std::string& name) const {
  const CSkinButtonObject* button = package_.FindButton(name);
  return button != nullptr ? button->GetState() : 0;
}

bool CSkinPanel::GetButtonRect(const std::string& name, RECT* rect) const {
  const CSkinButtonObject* button = package_.FindLastButton(name);
  if (button == nullptr) return false;
  button->GetWindowRect(rect);
  return true;
}

void CSkinPanel::SetSliderPos(const std::string& name, int position) {
  if (CSkinSliderObject* bar = package_.FindProgress(name)) bar->SetPos(position);
}

int CSkinPanel::GetSliderPos(const std::string& name) const {
  const CSkinSliderObject* bar = package_.FindProgress(name);
  return bar != nullptr ? bar->GetPos() : 0;
}

void CSkinPanel::OnSkinButtonClicked(int index) {
  const auto& buttons = package_.Buttons();
  if (index < 0 || index >= static_cast<int>(buttons.size())) return;
  CSkinButtonObject& button = *buttons[static_cast<std::size_t>(index)];
  if (button.HasSecondSet()) button.ToggleState();
  const std::string name = button.Name();  // the function may load another panel skin
  OnSkinFunction(name);
}

void CSkinPanel::OnSkinProgressNotify(int index) {
  const auto& bars = package_.ProgressBars();
  if (index < 0 || index >= static_cast<int>(bars.size())) return;
  const std::string name = bars[static_cast<std::size_t>(index)]->Name();
  OnSkinProgress(name);
}

void CSkinPanel::OnPaint(CDC& target) {
  RECT client;
  GetClientRect(&client);
  // Only the part the paint asks for is composed: a progress step repaints a strip of the
  // window, not all of it.
  CMemoryDC dc(&target, PaintArea(target, client));
  if (active_ && !activePicture_.IsNull())
    BlitBitmap(dc, activePicture_, 0, 0, client.right, client.bottom, true, 0, 0);
  else
    package_.Paint(dc, client);
}

void CSkinPanel::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CSkinPanelBase::OnActivate(state, other, minimized);
  active_ = state != WA_INACTIVE;
  Invalidate();
}

void CSkinPanel::OnLButtonDown(UINT flags, POINT point) {
  dragging_ = true;
  SetCapture();
  dragStart_ = point;
  CSkinPanelBase::OnLButtonDown(flags, point);
}

void CSkinPanel::OnLButtonUp(UINT flags, POINT point) {
  if (dragging_) {
    dragging_ = false;
    ReleaseCapture();
  }
  CSkinPanelBase::OnLButtonUp(flags, point);
}

void CSkinPanel::OnMouseMove(UINT flags, POINT point) {
  if (dragging_ && (flags & MK_LBUTTON) != 0) {
    std::vector<SnapTarget> targets;
    // A null entry stands for the work area, and targets keep the order in which they were added.
    // Unlike the main window, the offset is always the pointer's distance from the grab point.
    for (const CWnd* window : snapWindows_) {
      if (window == nullptr) {
        targets.push_back(WorkAreaSnapTarget());
      } else if (const std::optional<SnapTarget> target = WindowSnapTarget(window, *this)) {
        targets.push_back(*target);
      }
    }
    MoveWithSnapping(*this, POINT{point.x - dragStart_.x, point.y - dragStart_.y}, snapOn_, snapDistance_, targets);
  }
  OnSkinMouseMove("", point.x, point.y);
  CSkinPanelBase::OnMouseMove(flags, point);
}

void CSkinPanel::OnContextMenu(CWnd*, POINT screen) {
  // The owner receives the panel's handle, so it can tell which panel was right-clicked, together
  // with the click's screen point.
  SendToOwner(kMessagePanelRightClick, reinterpret_cast<WPARAM>(GetSafeHwnd()), PackScreenPoint(screen));
}

BOOL CSkinPanel::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Menu and accelerator commands only; the elements' own notifications stay here.
  if (owner_ == nullptr || lParam != 0) return FALSE;
  owner_->SendMessage(WM_COMMAND, wParam, lParam);
  return TRUE;
}

bool CSkinPanel::OnDialogKey(int qtKey, QWidget*) {
  // Returning true for these keys takes them before the dialog's default Esc and Enter handling.
  return qtKey == Qt::Key_Escape || qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter;
}

BOOL CSkinPanel::PreTranslateMessage(MSG* msg) {
  // Accelerators are applied only while this panel is the active window, so keys meant for another
  // window are left alone.
  if (accelerators_ && Widget() != nullptr && Widget()->isActiveWindow() &&
      TranslateAccelerator(GetSafeHwnd(), accelerators_, msg))
    return TRUE;
  return FALSE;
}

LRESULT CSkinPanel::SendToOwner(UINT message, WPARAM wParam, LPARAM lParam) {
  return owner_ != nullptr ? owner_->SendMessage(message, wParam, lParam) : 0;
}

void CSkinPanel::ShowButtonMenu(const std::string& functionName, int subMenu) {
  RECT button{};
  // Nothing is shown when no button has that function name or the menu resource cannot be loaded.
  if (!GetButtonRect(functionName, &button)) return;
  COwnerDrawMenu menu;
  if (!menu.LoadMenu(menuResource_, subMenu, nullptr, nullptr, nullptr, 0)) return;
  COwnerDrawMenu::SetColor(2, RGB(255, 255, 255));
  COwnerDrawMenu::SetMenuColor(RGB(231, 235, 222));
  COwnerDrawMenu::SetGradientColors(RGB(156, 211, 247), RGB(156, 211, 247));
  SetForegroundWindow();
  // GetWindowRect gives screen coordinates, so the menu opens at the button's top-left corner on
  // screen, with this panel receiving the chosen commands.
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, button.left, button.top, this);
}

}  // namespace varnamp
