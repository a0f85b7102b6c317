/*
 * Runs a modal dialog that edits the output folder and output type used before a rip. The
 * constructor takes the starting values and OnInitDialog copies them into the controls. The browse
 * command and UpdateAccept keep OK enabled only while the folder text is non-empty. OnOK copies
 * the controls back into the fields that the accessors read, then closes with IDYES.
 */
#include "programs/varnripper/ui/ripper_options_form.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include "platform/ui/program_resources.h"
#include "platform/ui/win_defs.h"
#include "programs/varnripper/ui/resource_ids.h"
#include "toolkit/ui/folder_browser.h"

namespace varnripper {

TRipperOptionsForm::TRipperOptionsForm(CWnd* parent, std::filesystem::path outputDir, int outputType)
    : CDialog(platform::ui::LoadDialogTemplate(IDD_RIP_OPTIONS), parent),
      outputDir_(std::move(outputDir)),
      outputType_(outputType) {}

BOOL TRipperOptionsForm::OnInitDialog() {
  CDialog::OnInitDialog();
  // Grouping the two radio buttons makes them exclusive. The group is parented to the dialog
  // widget, so it is deleted along with it.
  auto* group = new QButtonGroup(DialogWidget());
  for (int id : {IDC_SAVE_MP3, IDC_SAVE_WAVE})
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(static_cast<UINT>(id))->Widget())) group->addButton(button);
  GetDlgItem(IDC_OUTPUT_DIR)->SetWindowText(outputDir_.string());
  // Type 1 checks the wave button, and any other value checks MP3.
  CheckDlgButton(outputType_ == 1 ? IDC_SAVE_WAVE : IDC_SAVE_MP3, true);
  UpdateAccept();
  return TRUE;
}

void TRipperOptionsForm::UpdateAccept() { GetDlgItem(IDOK)->EnableWindow(!GetDlgItem(IDC_OUTPUT_DIR)->GetWindowText().empty()); }

BOOL TRipperOptionsForm::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_BROWSE_OUTPUT) {
    CFolderBrowseDialog browse(this, outputDir_.string(), 0);
    browse.SetTitle("选择存放音轨的目录");
    if (browse.DoModal() && !browse.ChosenPath().empty()) GetDlgItem(IDC_OUTPUT_DIR)->SetWindowText(browse.ChosenPath());
    UpdateAccept();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void TRipperOptionsForm::OnOK() {
  outputDir_ = GetDlgItem(IDC_OUTPUT_DIR)->GetWindowText();
  // An empty folder keeps the dialog open, although outputDir_ already holds the empty path at
  // this point.
  if (outputDir_.empty()) return;
  outputType_ = IsDlgButtonChecked(IDC_SAVE_WAVE) ? 1 : 0;
  dontAsk_ = IsDlgButtonChecked(IDC_PROMPT_OPTIONS);
  // The dialog closes with IDYES, not IDOK.
  EndDialog(IDYES);
}

}  // namespace varnripper
