// A time picker: shows a calendar time in a display format ("HH:mm:ss" edits the time of day)
// and lets the user step or type each field. The date part of the time it was given is kept.
#pragma once

#include <ctime>
#include <string>

#include "platform/ui/window.h"

class QDateTimeEdit;

class CDateTimeCtrl : public CWnd {
 public:
  bool Create(CWnd* parent, const RECT& rect, UINT id);
  // Takes over any template control with a picker of the same place.
  QWidget* CreateFromTemplate(const DialogControl& control, QWidget* parent) override;

  // Field letters: yyyy MM dd HH mm ss (two letters show leading zeros).
  void SetFormat(const std::string& format);
  std::string GetFormat() const;
  // Local calendar time, seconds since 1970.
  void SetTime(std::time_t time);
  std::time_t GetTime() const;

 private:
  QDateTimeEdit* Picker() const;
};
