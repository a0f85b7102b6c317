/*
 * Runs one conversion job in a modal dialog. OnInitDialog first settles the existing-target policy
 * through PreparedTarget, asking overwrite and retry questions through message boxes. It then
 * either ends at once or starts the job. After the start, a 300 ms timer refreshes the bar and the
 * times. The job's notifications arrive as WM_CONVERTER_NOTIFY, and DrainEvents pulls queued
 * events until Finish sets finished_ and ends the dialog with a ConversionResult that Run maps
 * back. The countdown dialog advances a ShutdownCountdown on its own timer and closes with IDOK
 * when the countdown ends.
 */
#include "programs/vpsprite/ui/progress_dialog.h"

#include <QLabel>
#include <QWindow>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/base/window_messages.h"
#include "platform/ui/program_resources.h"
#include "platform/ui/resources.h"
#include "platform/ui/services.h"
#include "platform/ui/win_app.h"
#include "programs/vpsprite/core/progress_text.h"
#include "programs/vpsprite/ui/resource_ids.h"
#include "programs/vpsprite/ui/resources.h"

namespace vpsprite {
namespace {
constexpr UINT kProgressTimer = 1;
// This has the same number as kProgressTimer, but each timer is set on a different dialog window,
// so they never meet in one WindowProc.
constexpr UINT kCountdownTimer = 1;

// Falls back to "vpsprite" when no current application object exists.
std::string AppCaption() { return CWinApp::Current() ? CWinApp::Current()->AppName() : "vpsprite"; }
}  // namespace

CProgressDialog::CProgressDialog(CConverter& job, TargetPolicy policy, CWnd* parent)
    : CDialog(platform::ui::LoadDialogTemplate(IDD_PROGRESS), parent), job_(job), policy_(policy) {
  BindControl(IDC_PROGRESS, bar_);
}

ConversionResult CProgressDialog::Run() {
  // DoModal returns the int that Finish passed to EndDialog. Any value other than kConverted or
  // kFailed becomes kSkipped.
  const int result = DoModal();
  return result == static_cast<int>(ConversionResult::kConverted) ? ConversionResult::kConverted
         : result == static_cast<int>(ConversionResult::kFailed)  ? ConversionResult::kFailed
                                                                   : ConversionResult::kSkipped;
}

BOOL CProgressDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  const HWND self = GetSafeHwnd();
  TargetQuestions questions;
  // The callbacks capture the window handle, not this. MB_DEFBUTTON2 makes "No" the default, so
  // pressing Enter does not overwrite the file.
  questions.overwrite = [self](const std::string& target) {
    return ::MessageBox(self, "文件 \"" + target + "\" 已存在,是否覆盖它\n如果覆盖,则该文件原先所有信息将丢失", kConverterCaption,
                        MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
  };
  questions.retryInUse = [self](const std::string& target) {
    return ::MessageBox(self, "文件 \"" + target + "\" 已存在\n而且正在被某个进程使用,您希望", kConverterCaption,
                        MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY;
  };
  const std::string source = job_.GetSource();
  // Prepare takes the two questions and decides kGo, kSkip or kFail. Only kGo starts the job.
  prepared_ = PreparedTarget::Prepare(source, job_.GetTarget(), policy_, questions);
  if (prepared_.GetOutcome() != PreparedTarget::Outcome::kGo) {
    if (prepared_.GetOutcome() == PreparedTarget::Outcome::kFail)
      ::MessageBox(self, "有错误", AppCaption(), MB_OK);
    // kSkip gives kSkipped and every other non-go outcome gives kFailed. The dialog is ended from
    // inside OnInitDialog, before the job is started.
    Finish(prepared_.GetOutcome() == PreparedTarget::Outcome::kSkip ? ConversionResult::kSkipped
                                                                     : ConversionResult::kFailed);
    return TRUE;
  }
  // This uses the same 0–10000 scale that ShowProgress clamps GetProgress to.
  bar_.SetRange(0, 10000);
  bar_.SetPos(0);
  // The start tick is taken before the timer and the first ShowProgress, so elapsed time starts
  // near zero.
  startTick_ = platform::MonotonicMilliseconds();
  SetTimer(kProgressTimer, 300);
  ShowProgress();
  if (CWnd* text = GetDlgItem(IDC_CONVERTING_TEXT))
    text->SetWindowText("正在转换文件 \"" + source + "\"\n\n到文件 \"" + prepared_.Target() + "\"");
  // The job writes to WritePath. The file reaches the prepared Target name only through Commit in
  // DrainEvents.
  job_.SetTarget(prepared_.WritePath().c_str());
  // The notify window is set before Start, so events posted during the start already target this
  // dialog.
  job_.SetNotifyWindow(self, WM_CONVERTER_NOTIFY, 0);
  job_.Start();
  PostMessage(WM_CONVERTER_NOTIFY);  // events the start itself posted
  return TRUE;
}

void CProgressDialog::OnLButtonDown(UINT, POINT) {
  if (QWidget* dialog = Widget())
    if (QWindow* window = dialog->windowHandle()) window->startSystemMove();
}

void CProgressDialog::ShowProgress() {
  int progress = job_.GetProgress();
  // Clamping keeps the bar and FormatRemaining inside 0–10000. For example, 10250 shows as 10000
  // and -3 shows as 0.
  if (progress > 10000) progress = 10000;
  if (progress < 0) progress = 0;
  bar_.SetPos(progress);
  const std::uint64_t elapsed = platform::MonotonicMilliseconds() - startTick_;
  if (CWnd* w = GetDlgItem(IDC_PERCENT)) w->SetWindowText(FormatProgressPercent(progress));
  if (CWnd* w = GetDlgItem(IDC_ELAPSED)) w->SetWindowText(FormatElapsed(elapsed));
  if (CWnd* w = GetDlgItem(IDC_REMAINING)) w->SetWindowText(FormatRemaining(progress, elapsed));
}

void CProgressDialog::DrainEvents() {
  int category = 0, code = 0;
  std::intptr_t param = 0;
  // The loop stops as soon as finished_ is set, so events queued after a Finish are left unread.
  while (!finished_ && job_.GetEvent(&category, &code, &param)) {
    if (category == Notify && code == ConversionComplete) {
      job_.Stop();  // the writers finish and let the file go
      // Commit runs only after Stop. A failed commit shows the error box and ends with kFailed.
      if (prepared_.Commit()) {
        Finish(ConversionResult::kConverted);
      } else {
        ::MessageBox(GetSafeHwnd(), "有错误", AppCaption(), MB_OK);
        Finish(ConversionResult::kFailed);
      }
    } else if (category == Warning) {
      ::MessageBox(GetSafeHwnd(), "有警告", AppCaption(), MB_OK);
    } else if (category == Error) {
      // The event parameter is logged as eight hex digits next to the event code.
      MORVANE_LOG(vpsprite, Error, "\"%s\": the conversion failed (event %d, 0x%08lX)", job_.GetSource(), code,
                  static_cast<unsigned long>(param));
      ::MessageBox(GetSafeHwnd(), "有错误", AppCaption(), MB_OK);
      Finish(ConversionResult::kFailed);
    }
  }
}

void CProgressDialog::Finish(ConversionResult result) {
  // finished_ is set before EndDialog, so later timer ticks, notifications and cancels do nothing.
  finished_ = true;
  EndDialog(static_cast<int>(result));
}

void CProgressDialog::OnCancel() {
  if (finished_) return;
  // While the modal box is open, notifications are not drained. Events from that time stay queued.
  questionOpen_ = true;
  const int answer = ::MessageBox(GetSafeHwnd(), "转换正在进行中，您确定要取消", kConverterCaption,
                                  MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
  questionOpen_ = false;
  if (answer == IDOK && !finished_) {
    Finish(ConversionResult::kSkipped);
    return;
  }
  // A declined cancel reposts a notification, so events queued while the question was open are
  // drained now.
  PostMessage(WM_CONVERTER_NOTIFY);
}

LRESULT CProgressDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CONVERTER_NOTIFY) {
    if (!questionOpen_) DrainEvents();
    return 0;
  }
  if (message == WM_TIMER && wParam == kProgressTimer) {
    if (!finished_) ShowProgress();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CProgressDialog::DestroyWindow() {
  // Stop runs before Discard on every destroy, so the job no longer writes when the prepared
  // target is dropped.
  job_.Stop();
  prepared_.Discard();  // nothing left when the conversion was committed
  CDialog::DestroyWindow();
}

CShutdownCountdownDialog::CShutdownCountdownDialog(CWnd* parent)
    : CDialog(platform::ui::LoadDialogTemplate(IDD_COUNTDOWN), parent) {
  BindControl(IDC_PROGRESS, bar_);
}

BOOL CShutdownCountdownDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The icon is set only when the control's widget is a QLabel.
  if (CWnd* picture = GetDlgItem(IDC_COUNTDOWN_ICON))
    if (auto* label = qobject_cast<QLabel*>(picture->Widget()))
      label->setPixmap(platform::ui::LoadIconResource(IDI_COUNTDOWN).pixmap(32, 32));
  // Each tick sets the bar from countdown_.Position() on this 0–kSteps range.
  bar_.SetRange(0, ShutdownCountdown::kSteps);
  bar_.SetPos(0);
  if (QWidget* w = Widget()) w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  SetTimer(kCountdownTimer, ShutdownCountdown::kTickMs);
  return TRUE;
}

LRESULT CShutdownCountdownDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kCountdownTimer) {
    // Tick reports the end of the countdown. The timer is killed before EndDialog so no further
    // tick arrives.
    const bool done = countdown_.Tick();
    bar_.SetPos(countdown_.Position());
    if (done) {
      KillTimer(kCountdownTimer);
      EndDialog(IDOK);
    }
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

}  // namespace vpsprite
