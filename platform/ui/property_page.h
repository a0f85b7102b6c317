// A page of a sheet: a modeless child dialog that the sheet asks before showing it
// (OnSetActive) and before leaving it (OnKillActive, which validates the page's data).
#pragma once

#include "platform/ui/dialog.h"

class CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(DialogTemplate dialogTemplate, CWnd* parent = nullptr)
      : CDialog(std::move(dialogTemplate), parent) {}

  // False keeps the page from being shown.
  virtual BOOL OnSetActive() { return TRUE; }
  // False keeps the sheet on this page. The default takes the data from the controls.
  virtual BOOL OnKillActive() { return UpdateData(true); }
  // The sheet ends with OK (pages whose window was made): the page keeps what it shows.
  virtual BOOL OnApply() { return TRUE; }
  // The sheet is cancelled (pages whose window was made): the page goes back to what it had.
  virtual void OnReset() {}

  // Enter and Esc belong to the sheet: a page never ends by itself.
  bool OnDialogKey(int qtKey, QWidget* target) override;
  void OnOK() override {}
  void OnCancel() override {}
};
