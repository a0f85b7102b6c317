// Dialogs built from templates: modal (DoModal) or modeless (Create), with OnInitDialog,
// OnOK/OnCancel, data exchange and the Esc/Enter rules.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "platform/ui/dialog_template.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

class CDialog;
class QEventLoop;
namespace platform::ui {
class MenuBar;
}

// Moves values between a dialog's controls and its members; a failed validation stops
// the exchange and leaves the focus on the control.
class CDataExchange {
 public:
  CDataExchange(CDialog* dialog, bool saveAndValidate) : dialog_(dialog), save_(saveAndValidate) {}
  bool Saving() const { return save_; }
  bool Failed() const { return failed_; }
  CDialog* Dialog() const { return dialog_; }
  void Fail(int controlId, const std::string& message);

 private:
  CDialog* dialog_;
  bool save_;
  bool failed_ = false;
};

void DDX_Text(CDataExchange& dx, int id, std::string& value);
void DDX_Text(CDataExchange& dx, int id, int& value);
void DDX_Check(CDataExchange& dx, int id, int& value);
void DDV_MinMaxInt(CDataExchange& dx, int id, int value, int minimum, int maximum);

class CDialog : public CWnd {
 public:
  explicit CDialog(DialogTemplate dialogTemplate, CWnd* parent = nullptr);
  ~CDialog() override;

  // A control object takes over the template's control `id` when the window is made.
  void BindControl(int id, CWnd& control);
  // Runs the dialog modally; returns the EndDialog value (-1 when it cannot be made).
  int DoModal();
  // A modeless dialog, a child of parent when parent is given.
  bool Create(CWnd* parent);
  void EndDialog(int result);
  bool UpdateData(bool saveAndValidate = true);
  // Check boxes and radio buttons of the template by id.
  void CheckDlgButton(int id, bool checked);
  bool IsDlgButtonChecked(int id) const;
  bool IsModalRunning() const { return running_; }
  // A program's main dialog has no owner to disable: run modally, it then blocks none of the
  // program's other top-level windows (they stay usable, as the original platform's are).
  void SetBlocksOtherWindows(bool blocks) { blocksOtherWindows_ = blocks; }
  const DialogTemplate& Template() const { return template_; }
  // The screen rectangle of a template control (pixels).
  RECT ControlScreenRect(int id) const;
  QDialog* DialogWidget() const { return qobject_cast<QDialog*>(Widget()); }
  // The menu bar of a template with a menu (null without one, or before the window is made).
  CMenu* GetMenu();

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // The close box and WM_CLOSE: a dialog's own close handling first, then (by default) Cancel.
  void OnClose() override;
  virtual void DoDataExchange(CDataExchange&) {}
  // Esc and Enter inside the dialog (target: the widget the key went to). True when handled.
  virtual bool OnDialogKey(int qtKey, QWidget* target);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DestroyWindow() override;

  // Tests answer modal dialogs through this hook: it runs once the dialog's modal loop
  // has started (after OnInitDialog). Null restores normal running.
  static void SetModalHook(std::function<void(CDialog&)> hook);

 protected:
  CWnd* parent_;
  int result_ = -1;

 private:
  bool Build(QWidget* parentWidget, bool modal);
  bool FilterDialogEvent(QWidget* target, QEvent* event);
  void RunModalLoop(QDialog& dialog);
  void KeepFrameSize();

  DialogTemplate template_;
  std::map<int, CWnd*> bound_;
  std::vector<std::unique_ptr<CWnd>> plainControls_;
  std::unique_ptr<QObject> keyFilter_;
  std::unique_ptr<platform::ui::MenuBar> menuBar_;
  bool running_ = false;
  bool ending_ = false;
  QEventLoop* modalLoop_ = nullptr;
  bool blocksOtherWindows_ = true;
  friend class DialogKeyFilter;
};
