#include "platform/ui/date_time_ctrl.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "platform/ui/dialog_template.h"
#include "platform/ui/gdi.h"

namespace {
// The time fields take typing as the classic picker does: a click or the focus selects one
// field, digits replace it (a field moves on to the next one once it is full), and the
// separator moves on too. Qt's own editor would insert the digits beside the old ones and
// refuse them until an arrow key had selected a field.
class TimePicker : public QDateTimeEdit {
 public:
  explicit TimePicker(QWidget* parent) : QDateTimeEdit(parent) {
    // Until it is given a time the picker shows the start of 1970.
    setDateTime(QDateTime::fromSecsSinceEpoch(0));
    setTimeSpec(Qt::LocalTime);
    lineEdit()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The press has placed the cursor: its field is selected.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
      typed_.clear();
      movedOn_ = false;
      SelectField(currentSectionIndex());
    }
    return QDateTimeEdit::eventFilter(watched, event);
  }

  void focusInEvent(QFocusEvent* event) override {
    QDateTimeEdit::focusInEvent(event);
    typed_.clear();
    movedOn_ = false;
    if (lineEdit()->selectedText().isEmpty()) SelectField(currentSectionIndex());
  }

  void keyPressEvent(QKeyEvent* event) override {
    // Shift before ":" and the like is no typing of its own.
    if (IsModifierKey(event->key())) return QDateTimeEdit::keyPressEvent(event);
    const QString text = event->text();
    const int field = currentSectionIndex();
    const int limit = Limit(sectionAt(field));
    if (text.size() == 1 && text[0].isDigit() && limit > 0 &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      TypeDigit(field, text[0].digitValue(), limit);
      return;
    }
    if (text.size() == 1 && !text[0].isDigit() && !text[0].isSpace() && IsSeparator(text[0])) {
      // A separator typed after a field filled itself is the move already made.
      if (!movedOn_) SelectField(field + 1);
      typed_.clear();
      movedOn_ = false;
      return;
    }
    typed_.clear();
    movedOn_ = false;
    QDateTimeEdit::keyPressEvent(event);
  }

 private:
  // The largest value of a field typed digit by digit; 0 for the fields left to Qt.
  static int Limit(Section section) {
    switch (section) {
      case HourSection: return 23;
      case MinuteSection:
      case SecondSection: return 59;
      default: return 0;
    }
  }

  static bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
           key == Qt::Key_Meta || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
  }

  bool IsSeparator(QChar c) const { return displayFormat().contains(c) && !QStringLiteral("HhmsyMdAaPpt").contains(c); }

  void TypeDigit(int field, int digit, int limit) {
    int value = typed_.isEmpty() ? digit : typed_.toInt() * 10 + digit;
    if (value > limit) {  // too large with the digit before it: the digit starts over
      typed_.clear();
      value = digit;
    }
    typed_ += QChar('0' + digit);
    QTime time = this->time();
    switch (sectionAt(field)) {
      case HourSection: time.setHMS(value, time.minute(), time.second()); break;
      case MinuteSection: time.setHMS(time.hour(), value, time.second()); break;
      default: time.setHMS(time.hour(), time.minute(), value); break;
    }
    setTime(time);
    // Full (two digits, or no further digit would fit): on to the next field.
    movedOn_ = typed_.size() >= 2 || value * 10 > limit;
    if (movedOn_) {
      typed_.clear();
      SelectField(field + 1 < sectionCount() ? field + 1 : field);
    } else {
      SelectField(field);
    }
  }

  void SelectField(int field) {
    if (field < 0 || field >= sectionCount()) return;
    setCurrentSectionIndex(field);
    setSelectedSection(sectionAt(field));
  }

  QString typed_;         // the digits typed into the selected field so far
  bool movedOn_ = false;  // the last digit filled its field and moved on
};
}  // namespace

bool CDateTimeCtrl::Create(CWnd* parent, const RECT& rect, UINT id) {
  platform::ui::EnsureApplication();
  auto* picker = new TimePicker(parent ? parent->Widget() : nullptr);
  picker->setFont(DefaultGuiFont());
  picker->setGeometry(platform::ui::ToQRect(rect));
  Attach(picker, id);
  picker->show();
  return true;
}

QWidget* CDateTimeCtrl::CreateFromTemplate(const DialogControl& control, QWidget* parent) {
  auto* picker = new TimePicker(parent);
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
