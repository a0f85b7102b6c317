/*
 * Runs a modal, non-native Qt folder picker. DoModal builds the dialog on its own stack and points
 * dialog_ at it only while exec runs. OnInitialized adds a status line and an optional check box.
 * Afterwards DoModal copies back the check state and any chosen real folder, then clears every
 * widget pointer. A chosen folder also becomes the process-wide last folder that CFolderBrowser
 * opens at.
 */
#include "toolkit/ui/folder_browser.h"

#include <filesystem>

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include "platform/ui/services.h"
#include "platform/ui/string_table.h"

namespace toolkit {
namespace {
// A function-local static, so there is one remembered folder, shared by every browser in the
// process.
std::string& LastFolder() {
  static std::string last;
  return last;
}
}  // namespace
const std::string& LastChosenFolder() { return LastFolder(); }
void SetLastChosenFolder(const std::string& path) { LastFolder() = path; }
}  // namespace toolkit

namespace {
std::function<void(CFolderBrowseDialog&)>& Hook() {
  static std::function<void(CFolderBrowseDialog&)> hook;
  return hook;
}
}  // namespace

void CFolderBrowseDialog::SetTestHook(std::function<void(CFolderBrowseDialog&)> hook) { Hook() = std::move(hook); }

CFolderBrowseDialog::CFolderBrowseDialog(CWnd* owner, const std::string& root, int titleStringId)
    : owner_(owner), root_(root) {
  SetTitleId(titleStringId);
}

CFolderBrowseDialog::~CFolderBrowseDialog() = default;

bool CFolderBrowseDialog::SetTitleId(int stringId) {
  // Bad ids leave the title unchanged. The constructor ignores this result, so with a bad id the
  // dialog simply opens untitled.
  if (stringId <= 0) return false;
  const auto text = platform::ui::LoadStringText(stringId);
  if (!text) return false;
  SetTitle(*text);
  return true;
}

bool CFolderBrowseDialog::DoModal() {
  platform::ui::EnsureApplication();
  QFileDialog dialog(owner_ ? owner_->Widget() : nullptr, QString::fromStdString(title_));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);  // our check box and status line live in it
  // initial_ wins over root_; with both empty the dialog keeps its own default directory.
  const std::string start = !initial_.empty() ? initial_ : root_;
  if (!start.empty()) dialog.setDirectory(QString::fromStdString(start));
  dialog_ = &dialog;
  QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                   [this](const QString& path) { OnSelChanged(path.toStdString()); });
  OnInitialized();
  platform::ui::FitFileDialog(dialog);
  // Queued with zero delay so the hook runs once exec has shown the dialog; the dialog_ check
  // skips it if the dialog is already gone.
  if (Hook()) QTimer::singleShot(0, &dialog, [this] { if (dialog_ && Hook()) Hook()(*this); });
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (checkBox_) checked_ = checkBox_->isChecked();
  chosen_.clear();
  bool chosen = false;
  if (accepted && !dialog.selectedFiles().isEmpty()) {
    const std::string path = dialog.selectedFiles().first().toStdString();
    std::error_code error;
    // Only a real folder is remembered; anything else counts as no choice.
    if (std::filesystem::is_directory(path, error)) {
      chosen_ = path;
      toolkit::SetLastChosenFolder(path);
      chosen = true;
    }
  }
  // The status line and check box are children of the local dialog and die with it, so these
  // pointers are cleared; SetSelection and SetStatusText then do nothing.
  dialog_ = nullptr;
  checkBox_ = nullptr;
  status_ = nullptr;
  return chosen;
}

void CFolderBrowseDialog::OnInitialized() {
  auto* layout = qobject_cast<QGridLayout*>(dialog_->layout());
  if (!layout) return;
  status_ = new QLabel(dialog_);
  // Each widget gets a new row spanning all columns, so the check box sits under the status line.
  layout->addWidget(status_, layout->rowCount(), 0, 1, layout->columnCount());
  if (!checkText_.empty()) {
    checkBox_ = new QCheckBox(QString::fromStdString(checkText_), dialog_);
    checkBox_->setChecked(checked_);
    checkBox_->setProperty("controlId", 1000);
    layout->addWidget(checkBox_, layout->rowCount(), 0, 1, layout->columnCount());
  }
}

void CFolderBrowseDialog::SetSelection(const std::string& path) {
  if (dialog_) dialog_->setDirectory(QString::fromStdString(path));
}

void CFolderBrowseDialog::SetStatusText(const std::string& text) {
  if (status_) status_->setText(QString::fromStdString(text));
}

std::string CFolderBrowseDialog::StatusText() const { return status_ ? status_->text().toStdString() : std::string(); }

CFolderBrowser::CFolderBrowser(CWnd* owner, int titleStringId) : CFolderBrowseDialog(owner, "", titleStringId) {
  initial_ = toolkit::LastChosenFolder();
}

void CFolderBrowser::OnInitialized() {
  // The base must run first, so that status_ exists when the start folder is shown in it.
  CFolderBrowseDialog::OnInitialized();
  SetSelection(initial_);
  SetStatusText(initial_);
}
