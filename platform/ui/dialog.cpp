/*
 * Builds CDialog windows from a DialogTemplate and runs them either modally on a private event
 * loop or as modeless windows, moving values between controls and members. Build makes the QDialog
 * and one widget per template control, and routes every button click to WindowProc as WM_COMMAND
 * with BN_CLICKED. One event filter on the dialog and on each control turns Esc, Enter, Alt+letter
 * and the close box into the dialog's handlers. OnOK validates through UpdateData(true) before
 * EndDialog, which ends the loop with the result that DoModal returns.
 */
#include "platform/ui/dialog.h"

#include <charconv>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTimer>

#include "platform/ui/dialog_mnemonics.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/services.h"
#include "platform/ui/win_app.h"

namespace {
// A function-local static, so there is one hook shared by every dialog; when it is empty, dialogs
// run normally.
std::function<void(CDialog&)>& ModalHook() {
  static std::function<void(CDialog&)> hook;
  return hook;
}
}  // namespace

class DialogKeyFilter : public QObject {
 public:
  explicit DialogKeyFilter(CDialog* dialog) : dialog_(dialog) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    return dialog_->FilterDialogEvent(qobject_cast<QWidget*>(watched), event);
  }

 private:
  CDialog* dialog_;
};

void CDataExchange::Fail(int controlId, const std::string& message) {
  failed_ = true;
  if (!message.empty())
    platform::ui::Services().messageBox(dialog_->GetSafeHwnd(), message, AfxGetAppTitle(), MB_OK | MB_ICONEXCLAMATION);
  // The focus moves to the failing control, if it exists, so the user lands on the input that must
  // change.
  if (CWnd* control = dialog_->GetDlgItem(static_cast<UINT>(controlId))) control->SetFocus();
}

void DDX_Text(CDataExchange& dx, int id, std::string& value) {
  // Once any step has failed, later DDX calls in the same exchange do nothing, so only the first
  // error is reported.
  if (dx.Failed()) return;
  CWnd* control = dx.Dialog()->GetDlgItem(static_cast<UINT>(id));
  if (!control) return;
  if (dx.Saving()) value = control->GetWindowText();
  else control->SetWindowText(value);
}

void DDX_Text(CDataExchange& dx, int id, int& value) {
  if (dx.Failed()) return;
  CWnd* control = dx.Dialog()->GetDlgItem(static_cast<UINT>(id));
  if (!control) return;
  if (!dx.Saving()) {
    control->SetWindowText(std::to_string(value));
    return;
  }
  std::string text = control->GetWindowText();
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  // Surrounding spaces and tabs are trimmed, so " 42\t" becomes "42"; an all-blank text becomes
  // empty and fails below.
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  int parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // from_chars rejects overflow and the end check rejects trailing text, so "12a" and
  // "99999999999" both fail and leave value unchanged.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    dx.Fail(id, "请输入一个整数。");
    return;
  }
  value = parsed;
}

void DDX_Check(CDataExchange& dx, int id, int& value) {
  if (dx.Failed()) return;
  CWnd* control = dx.Dialog()->GetDlgItem(static_cast<UINT>(id));
  auto* box = control ? qobject_cast<QAbstractButton*>(control->Widget()) : nullptr;
  if (!box) return;
  if (dx.Saving()) value = box->isChecked() ? 1 : 0;
  else box->setChecked(value != 0);
}

void DDV_MinMaxInt(CDataExchange& dx, int id, int value, int minimum, int maximum) {
  // Only checks while saving, and value is taken by copy, so this must come after the DDX_Text
  // that read it.
  if (dx.Failed() || !dx.Saving()) return;
  if (value < minimum || value > maximum)
    dx.Fail(id, "请输入一个介于 " + std::to_string(minimum) + " 和 " + std::to_string(maximum) + " 之间的整数。");
}

CDialog::CDialog(DialogTemplate dialogTemplate, CWnd* parent)
    : parent_(parent), template_(std::move(dialogTemplate)) {}

CDialog::~CDialog() {
  plainControls_.clear();
  DestroyWindow();
}

void CDialog::SetModalHook(std::function<void(CDialog&)> hook) { ModalHook() = std::move(hook); }

void CDialog::BindControl(int id, CWnd& control) { bound_[id] = &control; }

bool CDialog::Build(QWidget* parentWidget, bool modal) {
  platform::ui::EnsureApplication();
  auto* dialog = new QDialog(parentWidget);
  // A modeless dialog with a parent is a child window inside it (a page), not a window.
  if (!modal && parentWidget) dialog->setWindowFlags(Qt::Widget);
  else if (template_.style & DS_NOCAPTION) dialog->setWindowFlag(Qt::FramelessWindowHint, true);
  dialog->setFont(DefaultGuiFont());
  // Disabled texts in the classic grey, so they stay readable on the button-face fill.
  QPalette palette = dialog->palette();
  const QColor grey = platform::ui::ToQColor(GetSysColor(COLOR_GRAYTEXT));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    palette.setColor(QPalette::Disabled, role, grey);
  dialog->setPalette(palette);
  dialog->setWindowTitle(QString::fromStdString(template_.caption));
  const bool pixels = (template_.style & DS_PIXELS) != 0;
  // Without DS_PIXELS the sizes are dialog units: cx 200 gives 200*6/4 = 300 pixels, and cy 100
  // gives 100*12/8 = 150 pixels.
  if (pixels) dialog->resize(template_.cx, template_.cy);
  else dialog->resize(DluToPixelsX(template_.cx), DluToPixelsY(template_.cy));
  Attach(dialog, static_cast<UINT>(template_.id));
  ownsWidget_ = true;
  ownerPaints_ = true;
  keyFilter_ = std::make_unique<DialogKeyFilter>(this);
  dialog->installEventFilter(keyFilter_.get());
  for (const DialogControl& control : template_.controls) {
    // A control bound with BindControl is created by that object; any other control gets a plain
    // CWnd owned by plainControls_.
    auto found = bound_.find(control.id);
    CWnd* owner = nullptr;
    if (found != bound_.end()) {
      owner = found->second;
    } else {
      plainControls_.push_back(std::make_unique<CWnd>());
      owner = plainControls_.back().get();
    }
    QWidget* widget = owner->CreateFromTemplate(control, dialog);
    // A control that cannot be made stops the build, so DoModal returns -1 and Create returns
    // false.
    if (!widget) return false;
    // With DS_PIXELS the template geometry is applied as pixels over the dialog-unit placement.
    if (pixels) widget->setGeometry(control.x, control.y, control.cx, control.cy);
    if (!owner->Widget()) owner->Attach(widget, static_cast<UINT>(control.id));
    widget->installEventFilter(keyFilter_.get());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      const int id = control.id;
      // Every button click, OK and Cancel included, reaches WindowProc as if the control had sent
      // WM_COMMAND with its id.
      QObject::connect(button, &QAbstractButton::clicked, dialog, [this, id, owner] {
        SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED),
                    reinterpret_cast<LPARAM>(owner->GetSafeHwnd()));
      });
    }
  }
  if (template_.menu != 0) menuBar_ = std::make_unique<platform::ui::MenuBar>(*this, template_.menu);
  return true;
}

CMenu* CDialog::GetMenu() { return menuBar_ && menuBar_->IsLoaded() ? &menuBar_->Menu() : nullptr; }

int CDialog::DoModal() {
  // A dialog asked for while the session ends (a second error after the first was
  // cancelled) would wait for an answer that never comes: it is cancelled before it shows.
  if (IsSessionEnding()) {
    result_ = IDCANCEL;
    return IDCANCEL;
  }
  result_ = -1;
  if (!Build(parent_ ? parent_->Widget() : nullptr, true)) return -1;
  QDialog* dialog = DialogWidget();
  // Window-modal without a parent blocks nothing but runs its own loop all the same.
  if (!blocksOtherWindows_ && parent_ == nullptr) dialog->setWindowModality(Qt::WindowModal);
  dialog->setModal(true);
  if (parent_) ++parent_->modalDepth_;
  running_ = true;
  // ending_ is cleared before OnInitDialog, so an EndDialog called from OnInitDialog skips the
  // loop and DoModal returns its result at once.
  ending_ = false;
  OnInitDialog();
  KeepFrameSize();
  if (!ending_) {
    // The hook is queued to run once the loop is processing events; running_ is checked again
    // because the dialog may already have ended.
    if (ModalHook()) QTimer::singleShot(0, dialog, [this] { if (running_ && ModalHook()) ModalHook()(*this); });
    RunModalLoop(*dialog);
  }
  running_ = false;
  if (parent_) --parent_->modalDepth_;
  const int result = result_;
  plainControls_.clear();
  DestroyWindow();
  return result;
}

// Our own loop rather than QDialog::exec: that one also ends when the window is hidden (a
// main dialog minimised to the tray) or re-created by a change of its window flags. Only
// EndDialog ends this one, or the window going away.
void CDialog::RunModalLoop(QDialog& dialog) {
  dialog.show();
  QEventLoop loop;
  modalLoop_ = &loop;
  // If the dialog widget is destroyed, the loop quits, so it cannot outlive its window.
  const QMetaObject::Connection gone = QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
  if (!ending_) loop.exec(QEventLoop::DialogExec);
  QObject::disconnect(gone);
  modalLoop_ = nullptr;
}

bool CDialog::Create(CWnd* parent) {
  // A null parent keeps the parent given to the constructor.
  if (parent) parent_ = parent;
  if (!Build(parent_ ? parent_->Widget() : nullptr, false)) return false;
  OnInitDialog();
  KeepFrameSize();
  return true;
}

// A dialog window has a fixed frame: the window manager then offers no resizing (nor draws
// its resize handle along the bottom edge). The program still sizes it (MoveWindow).
void CDialog::KeepFrameSize() {
  QDialog* dialog = DialogWidget();
  // Only a framed top-level dialog gets a fixed size; a page inside a parent and a frameless
  // window do not.
  if (dialog && dialog->isWindow() && !(template_.style & DS_NOCAPTION)) dialog->setFixedSize(dialog->size());
}

void CDialog::EndDialog(int result) {
  result_ = result;
  ending_ = true;
  if (QDialog* dialog = DialogWidget()) {
    if (running_) dialog->done(result);
    else dialog->hide();
  }
  // done() alone does not quit the loop of RunModalLoop; this exit does.
  if (modalLoop_) modalLoop_->exit(result);
}

bool CDialog::UpdateData(bool saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(dx);
  return !dx.Failed();
}

void CDialog::CheckDlgButton(int id, bool checked) {
  CWnd* control = GetDlgItem(static_cast<UINT>(id));
  if (auto* button = control ? qobject_cast<QAbstractButton*>(control->Widget()) : nullptr) button->setChecked(checked);
}

bool CDialog::IsDlgButtonChecked(int id) const {
  CWnd* control = GetDlgItem(static_cast<UINT>(id));
  auto* button = control ? qobject_cast<QAbstractButton*>(control->Widget()) : nullptr;
  return button && button->isChecked();
}

RECT CDialog::ControlScreenRect(int id) const {
  RECT r{};
  if (CWnd* control = GetDlgItem(static_cast<UINT>(id))) control->GetWindowRect(&r);
  return r;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(false);
  return TRUE;
}

void CDialog::OnOK() {
  // When validation fails, the dialog stays open with the focus on the bad control.
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnClose() { OnCancel(); }

bool CDialog::OnDialogKey(int qtKey, QWidget* target) {
  if (qtKey == Qt::Key_Escape) {
    OnCancel();
    return true;
  }
  if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) {
    // A multi-line edit that wants Return keeps it.
    if (qobject_cast<QPlainTextEdit*>(target) && target->property("wantReturn").toBool()) return false;
    OnOK();
    return true;
  }
  return false;
}

bool CDialog::FilterDialogEvent(QWidget* target, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) return OnDialogKey(key, target);
    // Any other key press is offered as an Alt+letter mnemonic.
    return platform::ui::PressDialogMnemonic(*this, *static_cast<QKeyEvent*>(event));
  }
  // Close events that arrive after EndDialog pass through unchanged.
  if (event->type() == QEvent::Close && Widget() && !ending_) {
    // The close box goes through OnClose (by default Cancel); the dialog closes only if that
    // ends it.
    event->ignore();
    OnClose();
    return true;
  }
  return false;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only clicks from the ids IDOK and IDCANCEL are taken here; other messages go to CWnd.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDOK) { OnOK(); return 0; }
    if (LOWORD(wParam) == IDCANCEL) { OnCancel(); return 0; }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CDialog::DestroyWindow() {
  if (QWidget* w = Widget()) w->removeEventFilter(keyFilter_.get());
  CWnd::DestroyWindow();
  menuBar_.reset();
}
