// The main form's controls by number, as its pages use them.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

namespace varnripper {

class TFormControls {
 public:
  explicit TFormControls(CDialog& form) : form_(form) {}

  void SetText(int id, const std::string& text);
  std::string Text(int id) const;
  void Enable(int id, bool enabled);
  void Show(int id, bool visible);
  bool Checked(int id) const;
  void SetChecked(int id, bool checked);
  // A push button's picture from the program's bitmaps.
  void SetButtonImage(int id, int bitmapId);
  // A menu item of the form's menu bar whose caption follows its button.
  void SetMenuText(UINT id, const std::string& text);

 private:
  CDialog& form_;
};

}  // namespace varnripper
