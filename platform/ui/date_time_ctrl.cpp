#include "platform/ui/date_time_ctrl.h"

#include <QDateTimeEdit>

#include "platform/ui/dialog_template.h"
#include "platform/ui/gdi.h"

namespace {
QDateTimeEdit* MakePicker(QWidget* parent) {
  auto* picker = new QDateTimeEdit(parent);
  // Until it is given a time the picker shows the start of 1970.
  picker->setDateTime(QDateTime::fromSecsSinceEpoch(0));
  picker->setTimeSpec(Qt::LocalTime);
  return picker;
}
}  // namespace

bool CDateTimeCtrl::Create(CWnd* parent, const RECT& rect, UINT id) {
  platform::ui::EnsureApplication();
  QDateTimeEdit* picker = MakePicker(parent ? parent->Widget() : nullptr);
  picker->setFont(DefaultGuiFont());
  picker->setGeometry(platform::ui::ToQRect(rect));
  Attach(picker, id);
  picker->show();
  return true;
}

QWidget* CDateTimeCtrl::CreateFromTemplate(const DialogControl& control, QWidget* parent) {
  QDateTimeEdit* picker = MakePicker(parent);
  platform::ui::PlaceTemplateWidget(picker, control);
  return picker;
}

QDateTimeEdit* CDateTimeCtrl::Picker() const { return qobject_cast<QDateTimeEdit*>(Widget()); }

void CDateTimeCtrl::SetFormat(const std::string& format) {
  if (Picker()) Picker()->setDisplayFormat(QString::fromStdString(format));
}

std::string CDateTimeCtrl::GetFormat() const { return Picker() ? Picker()->displayFormat().toStdString() : std::string(); }

void CDateTimeCtrl::SetTime(std::time_t time) {
  if (Picker()) Picker()->setDateTime(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(time)));
}

std::time_t CDateTimeCtrl::GetTime() const {
  return Picker() ? static_cast<std::time_t>(Picker()->dateTime().toSecsSinceEpoch()) : 0;
}
