// Choosing a folder: the browse dialog with an optional check box under its folder tree,
// and the browser that opens at the folder chosen last.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/window.h"

class QFileDialog;

namespace toolkit {
// The folder chosen last in this program (only real folder paths are kept).
const std::string& LastChosenFolder();
void SetLastChosenFolder(const std::string& path);
}  // namespace toolkit

class CFolderBrowseDialog {
 public:
  CFolderBrowseDialog(CWnd* owner, const std::string& root, int titleStringId);
  virtual ~CFolderBrowseDialog();

  void SetFlags(unsigned flags) { if (!dialog_) flags_ = flags; }
  void SetTitle(const std::string& title) { if (!dialog_) title_ = title; }
  bool SetTitleId(int stringId);
  const std::string& Title() const { return title_; }
  void SetCheckBox(const std::string& text, bool checked) { checkText_ = text; checked_ = checked; }
  bool IsChecked() const { return checked_; }

  // True when the user chose a folder with a real path.
  bool DoModal();
  const std::string& ChosenPath() const { return chosen_; }
  void SetSelection(const std::string& path);
  void SetStatusText(const std::string& text);
  std::string StatusText() const;
  QFileDialog* DialogWindow() const { return dialog_; }

  virtual void OnInitialized();
  virtual void OnSelChanged(const std::string&) {}

  // Tests answer the dialog through this hook (run once it is shown).
  static void SetTestHook(std::function<void(CFolderBrowseDialog&)> hook);

 protected:
  std::string initial_;

 private:
  CWnd* owner_;
  std::string root_;
  unsigned flags_ = 0;
  std::string title_;
  std::string checkText_;
  bool checked_ = false;
  std::string chosen_;
  QFileDialog* dialog_ = nullptr;
  class QCheckBox* checkBox_ = nullptr;
  class QLabel* status_ = nullptr;
};

class CFolderBrowser : public CFolderBrowseDialog {
 public:
  CFolderBrowser(CWnd* owner, int titleStringId);
  void OnInitialized() override;
};
