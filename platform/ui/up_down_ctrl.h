// An up-down control: two arrow buttons that step the number shown by its buddy (an edit
// beside it) within a range. The up arrow raises the number.
#pragma once

#include "platform/ui/window.h"

class CUpDownCtrl : public CWnd {
 public:
  // Takes over a template control with the two arrows in its place.
  QWidget* CreateFromTemplate(const DialogControl& control, QWidget* parent) override;

  void SetBuddy(CWnd* buddy) { buddy_ = buddy; }
  void SetRange(int lower, int upper);
  int GetLower() const { return lower_; }
  int GetUpper() const { return upper_; }
  // The buddy's number, clamped to the range (the lower end when the text is no number).
  int GetPos() const;
  void SetPos(int pos);
  // One step up (+1) or down (-1) from the buddy's number.
  void Step(int delta);

 private:
  CWnd* buddy_ = nullptr;
  int lower_ = 0;
  int upper_ = 100;
};
