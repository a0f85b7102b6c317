/*
 * Builds and updates the modal rip-progress dialog. OnInitDialog opens it at the brief height,
 * restyles both bars, empties them and centres the dialog over its owner. Show turns one
 * RipProgress snapshot into label texts, group-box titles and bar positions. The details button
 * switches between the brief and detail heights, so the lower labels are only visible after
 * expanding. The stop button, Esc and the close box all go through OnStopClick, and only Close
 * ends the dialog.
 */
#include "programs/varnripper/ui/progress_form.h"

#include <cmath>
#include <cstdio>

#include <QDialog>
#include <QGroupBox>
#include <QProgressBar>

#include "platform/ui/program_resources.h"
#include "platform/ui/win_defs.h"
#include "programs/varnripper/ui/resource_ids.h"

namespace varnripper {
namespace {
// The brief height cuts the dialog off just below the two buttons (y 204 to 232), hiding the
// detail labels that start at y 244.
constexpr int kBriefHeight = 237;
// Equals the template's client height (cy 307), so the expanded dialog shows every control.
constexpr int kDetailHeight = 307;

// Output longer than 255 bytes is truncated by snprintf, and the result is still NUL-terminated.
std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}
}  // namespace

// Splits the path into UTF-8 characters by lead byte, so Chinese names are never cut inside a
// character. Example: 10 characters "abcdefghij" with maxCharacters 7 gives keep 4, then "ab" +
// "..." + "ij", which is 7 characters.
std::string ShortenedName(const std::string& path, std::size_t maxCharacters) {
  // Counted in characters, cut in the middle with "...".
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < path.size();) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(path[i]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    characters.push_back(path.substr(i, length));
    i += length;
  }
  // Below 5, keep would leave fewer than one character for each side of the "...", so the path is
  // returned unchanged.
  if (characters.size() <= maxCharacters || maxCharacters < 5) return path;
  const std::size_t keep = maxCharacters - 3;
  std::string out;
  for (std::size_t i = 0; i < keep / 2; ++i) out += characters[i];
  out += "...";
  // The tail gets keep - keep/2 characters, so an odd keep gives the extra character to the end.
  // With keep 5, the result has 2 leading and 3 trailing characters.
  for (std::size_t i = characters.size() - (keep - keep / 2); i < characters.size(); ++i) out += characters[i];
  return out;
}

// Rounds to the nearest percent (1 of 3 gives 33, 2 of 3 gives 67). A zero or negative maximum
// gives 0 instead of dividing by zero.
int Percent(int position, int maximum) {
  return maximum > 0 ? static_cast<int>(std::lround(100.0 * position / maximum)) : 0;
}

TProgressForm::TProgressForm(CWnd* parent) : CDialog(platform::ui::LoadDialogTemplate(IDD_PROGRESS), parent) {}

BOOL TProgressForm::OnInitDialog() {
  CDialog::OnInitDialog();
  QDialog* dialog = DialogWidget();
  // Starts at the brief height to match detail_ starting false.
  dialog->setFixedSize(dialog->width(), kBriefHeight);
  for (int id : {IDC_RIP_PROGRESS, IDC_ENCODE_PROGRESS})
    if (CWnd* bar = GetDlgItem(static_cast<UINT>(id)))
      bar->Widget()->setStyleSheet("QProgressBar { border: 1px solid gray; background: white; }"
                                   "QProgressBar::chunk { background: rgb(0, 0, 255); }");
  // A 0-of-1 range keeps both bars empty until the first Show.
  SetBar(IDC_RIP_PROGRESS, 0, 1);
  SetBar(IDC_ENCODE_PROGRESS, 0, 1);
  if (parent_ && parent_->Widget()) {
    const QRect owner = parent_->Widget()->frameGeometry();
    dialog->move(owner.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
  }
  return TRUE;
}

void TProgressForm::SetText(int id, const std::string& text) {
  CWnd* control = GetDlgItem(static_cast<UINT>(id));
  if (!control) return;
  // Group boxes carry their text as a title, so SetText sets the title instead of the window text.
  if (auto* group = qobject_cast<QGroupBox*>(control->Widget())) group->setTitle(QString::fromStdString(text));
  else control->SetWindowText(text);
}

void TProgressForm::SetBar(int id, int position, int maximum) {
  if (CWnd* control = GetDlgItem(static_cast<UINT>(id)))
    if (auto* bar = qobject_cast<QProgressBar*>(control->Widget())) {
      // Using max(maximum, 1) avoids an empty 0..0 range, and the position is clamped into the
      // range. Example: SetBar(id, 5, 0) gives range 0..1 and value 1.
      bar->setRange(0, std::max(maximum, 1));
      bar->setValue(std::clamp(position, 0, std::max(maximum, 1)));
      // The bar shows no text because the percentage goes into the group title.
      bar->setTextVisible(false);
    }
}

void TProgressForm::ToggleDetail() {
  detail_ = !detail_;
  DialogWidget()->setFixedSize(DialogWidget()->width(), detail_ ? kDetailHeight : kBriefHeight);
  SetText(IDC_DETAIL, detail_ ? "简明信息<<" : "详细信息>>");
}

void TProgressForm::Show(const RipProgress& p) {
  // A negative index leaves the whole dialog unchanged.
  if (p.listIndex < 0) return;
  SetText(IDC_CURRENT_TRACK, Format("正在处理第%d首曲目", p.listIndex + 1));
  SetText(IDC_TRACK_DETAIL, "音轨序号: " + std::to_string(p.listIndex + 1));
  SetText(IDC_TRACK_LENGTH, "曲目长度:" + p.lengthText);
  SetText(IDC_WAVE_DETAIL, ShortenedName(p.waveName, 48));
  SetText(IDC_MP3_DETAIL, ShortenedName(p.mp3Name, 48));
  SetBar(IDC_RIP_PROGRESS, p.ripPos, p.ripMax);
  SetBar(IDC_ENCODE_PROGRESS, p.encodeNow, p.encodeAll);
  SetText(IDC_RIP_GROUP, "正在抓取CD音轨 (" + std::to_string(Percent(p.ripPos, p.ripMax)) + "%)");
  SetText(IDC_ENCODE_GROUP, "正在转换为MP3文件 (" + std::to_string(Percent(p.encodeNow, p.encodeAll)) + "%)");
  SetText(IDC_TOTAL_SIZE, Format("文件大小: %f Mb", p.sizeMB));
  SetText(IDC_TOTAL_SECTOR, Format("总扇区数: %d", p.ripMax));
  // Estimates the megabytes written from the sector share. Example: ripPos 500 of ripMax 2000 with
  // sizeMB 40 gives 10.00.
  SetText(IDC_DISC_WRITE, Format("已经完成: %.2f Mb", p.ripMax > 0 ? double(p.ripPos) / p.ripMax * p.sizeMB : 0.0));
  SetText(IDC_READING_SECTOR, Format("已经完成: %d", p.ripPos));
  if (CWnd* stop = GetDlgItem(IDC_STOP)) stop->EnableWindow(p.stopEnabled);
}

BOOL TProgressForm::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word of wParam is the id of the control that sent the command.
  switch (LOWORD(wParam)) {
    case IDC_DETAIL:
      ToggleDetail();
      return TRUE;
    case IDC_STOP:
      if (OnStopClick) OnStopClick();
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

// Does not end the dialog, so it stays open until the owner calls Close.
void TProgressForm::OnCancel() {
  // Closing while the rip runs is the stop button; the owner closes the form at the end.
  if (OnStopClick) OnStopClick();
}

}  // namespace varnripper
