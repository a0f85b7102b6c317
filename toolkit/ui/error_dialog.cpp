/*
 * Builds and shows the modal error dialog from a fixed template. SetUp stores the message, title,
 * style and detail before the window exists. OnInitDialog then adds the message icon, title and
 * detail text and collapses the dialog through one ToggleDetails call, and OnPaint draws the
 * message. Hidden frame controls serve only as layout marks. ShowErrorDialogText sends each
 * request to the replaceable runner when one is set, and otherwise shows the real dialog.
 */
#include "toolkit/ui/error_dialog.h"

#include <QPlainTextEdit>

#include "platform/ui/resources.h"
#include "platform/ui/string_table.h"
#include "toolkit/ui/toolkit_strings.h"

namespace {
// The hidden frames are layout marks. The bottoms of the collapsed and expanded marks set the
// dialog's height, and the icon and message marks place the icon and the text.
DialogTemplate Template129() {
  return DialogTemplate{
      CErrorDialog::kTemplateId,
      "MorvaneLumora III",
      222,
      189,
      {
          {ControlKind::DefPushButton, IDOK, "确定", 41, 59, 50, 14},
          {ControlKind::PushButton, CErrorDialog::kIgnoreButton, "忽略", 97, 59, 50, 14, CS_DISABLED},
          {ControlKind::PushButton, CErrorDialog::kDetailsButton, "详细资料>>", 153, 59, 61, 14},
          {ControlKind::EtchedLine, -1, "", 0, 79, 222, 1},
          {ControlKind::MultiLineEdit, CErrorDialog::kDetailEdit, "", 7, 84, 207, 98, CS_READONLY},
          {ControlKind::Frame, CErrorDialog::kMarkerIcon, "", 12, 7, 28, 25, CS_HIDDEN},
          {ControlKind::Frame, CErrorDialog::kMarkerMessage, "", 50, 9, 164, 44, CS_HIDDEN},
          {ControlKind::Frame, CErrorDialog::kMarkerCollapsed, "", 7, 7, 207, 72, CS_HIDDEN},
          {ControlKind::Frame, CErrorDialog::kMarkerExpanded, "", 7, 79, 207, 110, CS_HIDDEN},
      }};
}

std::string Text(int id) { return platform::ui::LoadStringText(id).value_or(std::string()); }

// A function-local static shared by every caller; it stays empty until SetErrorDialogRunner sets
// it.
std::function<int(const toolkit::ErrorDialogRequest&)>& Runner() {
  static std::function<int(const toolkit::ErrorDialogRequest&)> runner;
  return runner;
}
}  // namespace

CErrorDialog::CErrorDialog() : CDialog(Template129()) { toolkit::RegisterToolkitStrings(); }

void CErrorDialog::SetUp(const std::string& message, const char* title, UINT style, const char* detail) {
  message_ = message;
  title_ = title ? title : "";
  style_ = style;
  if (detail) {
    hasDetail_ = true;
    // The detail is wrapped between an intro string and a hint string. Without a detail the edit
    // shows the no-detail text, and OnInitDialog disables the details button.
    detail_ = Text(toolkit::IDS_DETAIL_INTRO) + detail + Text(toolkit::IDS_DETAIL_HINT);
  } else {
    hasDetail_ = false;
    detail_ = Text(toolkit::IDS_NO_DETAIL);
  }
}

RECT CErrorDialog::MarkerClientRect(int id) const {
  CWnd* marker = GetDlgItem(static_cast<UINT>(id));
  // A missing mark gives an all-zero rect, which ToggleDetails would turn into a height of 0.
  if (!marker || !marker->Widget()) return RECT{};
  return platform::ui::FromQRect(marker->Widget()->geometry());
}

BOOL CErrorDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The message icon by the style's second nibble.
  const QImage icon = platform::ui::SystemMessageIcon(style_ & 0xF0);
  if (!icon.isNull()) {
    // The label is created only when the system has an icon for the style; otherwise no icon is
    // shown.
    iconStatic_ = new QLabel(Widget());
    iconStatic_->setPixmap(QPixmap::fromImage(icon));
    iconStatic_->setProperty("controlId", kIconStatic);
    iconStatic_->show();
  }
  SetWindowText(title_.empty() ? Text(toolkit::IDS_DEFAULT_TITLE) : title_);
  if (CWnd* details = GetDlgItem(kDetailsButton)) details->EnableWindow(hasDetail_);
  // Clearing the flag before the toggle leaves the dialog collapsed, with the collapsed button
  // text and the collapsed mark's height.
  collapsed_ = false;
  ToggleDetails();
  const QIcon programIcon = platform::ui::LoadIconResource(128);
  if (!programIcon.isNull()) Widget()->setWindowIcon(programIcon);
  if (iconStatic_) {
    const RECT place = MarkerClientRect(kMarkerIcon);
    // The icon goes at the icon mark's corner at a fixed 32 by 32, whatever the mark's size.
    iconStatic_->setGeometry(place.left, place.top, 32, 32);
  }
  if (CWnd* edit = GetDlgItem(kDetailEdit)) edit->SetWindowText(detail_);
  return TRUE;
}

void CErrorDialog::ToggleDetails() {
  // Each call flips the state, relabels the button and fixes the height to the chosen mark's
  // bottom; the width is kept.
  collapsed_ = !collapsed_;
  if (CWnd* button = GetDlgItem(kDetailsButton))
    button->SetWindowText(Text(collapsed_ ? toolkit::IDS_DETAILS_COLLAPSED : toolkit::IDS_DETAILS_EXPANDED));
  const RECT marker = MarkerClientRect(collapsed_ ? kMarkerCollapsed : kMarkerExpanded);
  QWidget* w = Widget();
  w->setFixedSize(w->width(), marker.bottom);
}

LRESULT CErrorDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Clicks on the details button are handled here and never reach CDialog, so they only resize the
  // dialog.
  if (message == WM_COMMAND && LOWORD(wParam) == kDetailsButton && HIWORD(wParam) == BN_CLICKED) {
    ToggleDetails();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CErrorDialog::OnPaint(CDC& dc) {
  RECT area = MarkerClientRect(kMarkerMessage);
  dc.SelectFont(Widget()->font());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  // The text is word-wrapped inside the message mark, and DT_NOPREFIX keeps '&' as a literal
  // character.
  dc.DrawText(message_, &area, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
}

void CErrorDialog::OnDestroy() {
  iconStatic_ = nullptr;  // deleted with the dialog window
}

namespace toolkit {
void SetErrorDialogRunner(std::function<int(const ErrorDialogRequest&)> runner) { Runner() = std::move(runner); }
}  // namespace toolkit

int ShowErrorDialogText(const std::string& message, const char* title, UINT style, const char* detail) {
  if (Runner()) {
    // With a runner set, no window is made. A null title becomes "", and hasDetail tells a null
    // detail apart from an empty one.
    toolkit::ErrorDialogRequest request{message, title ? title : "", style, detail != nullptr,
                                        detail ? detail : ""};
    return Runner()(request);
  }
  CErrorDialog dialog;
  dialog.SetUp(message, title, style, detail);
  return dialog.DoModal();
}

int ShowErrorText(const std::string& message, const char* title, UINT style, const char* detail) {
  return ShowErrorDialogText(message, title, style, detail);
}

int ShowErrorDialog(int stringId, UINT style, const char* detail) {
  toolkit::RegisterToolkitStrings();
  // The toolkit strings are registered before the id is looked up; an id with no text gives an
  // empty message.
  return ShowErrorDialogText(Text(stringId), nullptr, style, detail);
}
