/*
 * Implements the demo's about box and main dialog. The main dialog reads its counter from the
 * settings file in the constructor and shows it after every change. It writes the counter back
 * together with how the program ended: OnCancel writes "user" after a Yes, and WindowProc writes
 * "session" on WM_ENDSESSION. A WM_COPYDATA from a later start replaces the counter. OnInitDialog
 * creates an InstanceListener with the dialog's caption, the caption later starts look the window
 * up by.
 */
#include "programs/shelldemo/ui/shell_demo_dialog.h"

#include <cstdio>

#include <QLabel>
#include <QPixmap>

#include "platform/base/profile.h"
#include "platform/ui/instance_registry.h"
#include "platform/ui/program_resources.h"
#include "platform/ui/resources.h"
#include "platform/ui/string_table.h"
#include "platform/ui/win_app.h"
#include "programs/shelldemo/ui/resource_ids.h"

namespace shelldemo {
namespace {
constexpr const char* kSection = "Demo";
}

CShellDemoAboutDialog::CShellDemoAboutDialog(CWnd* parent)
    : CDialog(platform::ui::LoadDialogTemplate(IDD_ABOUT), parent) {}

BOOL CShellDemoAboutDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The icon is set only if the picture control exists and is a QLabel; otherwise the box shows
  // without it.
  if (CWnd* picture = GetDlgItem(IDC_BANNER))
    if (auto* label = qobject_cast<QLabel*>(picture->Widget()))
      label->setPixmap(platform::ui::LoadIconResource(IDI_PROGRAM).pixmap(32, 32));
  return TRUE;
}

CShellDemoDialog::CShellDemoDialog(std::filesystem::path settingsFile)
    : CDialog(platform::ui::LoadDialogTemplate(IDD_MAIN)), settingsFile_(std::move(settingsFile)) {
  // atoi turns text that is not a number into 0; a missing entry leaves count_ at 0.
  if (auto saved = platform::ReadProfileString(settingsFile_, kSection, "Count")) count_ = std::atoi(saved->c_str());
}

CShellDemoDialog::~CShellDemoDialog() = default;

BOOL CShellDemoDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(platform::ui::LoadIconResource(IDI_PROGRAM));
  if (CWnd* banner = GetDlgItem(IDC_BANNER))
    if (auto* label = qobject_cast<QLabel*>(banner->Widget()))
      label->setPixmap(QPixmap::fromImage(platform::ui::LoadBitmapResource(IDB_BANNER)));
  ShowCount();
  // Created last, once the dialog is set up, with its current caption; it lives as long as the
  // dialog object.
  listener_ = std::make_unique<platform::ui::InstanceListener>(*this, GetWindowText());
  return TRUE;
}

void CShellDemoDialog::ShowCount() {
  // Without the string the format falls back to "%d", so the label shows the bare number.
  const std::string format = platform::ui::LoadStringText(IDS_COUNT_FORMAT).value_or("%d");
  char text[128];
  // The text is cut to 127 characters plus the terminator.
  std::snprintf(text, sizeof text, format.c_str(), count_);
  if (CWnd* label = GetDlgItem(IDC_COUNT_TEXT)) label->SetWindowText(text);
}

bool CShellDemoDialog::SaveSettings(const std::string& endedBy) {
  // Both entries are written in one call, and its result is returned.
  return platform::WriteProfileEntries(settingsFile_, {{kSection, "Count", std::to_string(count_)},
                                                      {kSection, "EndedBy", endedBy}});
}

BOOL CShellDemoDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_COUNT:
    // The menu item, its Ctrl+K accelerator and the count button all add one.
    case IDC_COUNT_BUTTON:
      ++count_;
      ShowCount();
      return TRUE;
    case ID_RESET:
      count_ = 0;
      ShowCount();
      return TRUE;
    case ID_EXIT:
      // Routed through OnCancel so that the menu's Exit asks the same question as the cancel
      // button.
      OnCancel();
      return TRUE;
    case ID_ABOUT:
      CShellDemoAboutDialog(this).DoModal();
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

void CShellDemoDialog::OnCancel() {
  // The user's own close asks first; a session's end does not come here.
  const std::string question = platform::ui::LoadStringText(IDS_REALLY_QUIT).value_or("");
  // Any answer but Yes keeps the dialog open and writes nothing.
  if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  SaveSettings("user");
  CDialog::OnCancel();
}

LRESULT CShellDemoDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A non-zero wParam means the session really ends. Settings are written without a question, and
  // the message is not passed on.
  if (message == WM_ENDSESSION && wParam) {
    SaveSettings("session");
    return 0;
  }
  if (message == WM_COPYDATA) {
    // A second start hands its command line over: the counter takes the number it names.
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data && data->lpData && data->cbData > 0) {
      // cbData counts a terminating NUL the sender includes, so one byte is dropped; "41" sent
      // with its NUL has cbData 3 and gives 41.
      const std::string text(static_cast<const char*>(data->lpData), data->cbData - 1);
      count_ = std::atoi(text.c_str());
      ShowCount();
    }
    // Answers 1 even when the data was empty and the counter stayed unchanged.
    return 1;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

}  // namespace shelldemo
