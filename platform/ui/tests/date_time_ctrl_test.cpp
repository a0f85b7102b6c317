#include "platform/ui/date_time_ctrl.h"

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "platform/ui/dialog.h"
#include "platform/ui/up_down_ctrl.h"

namespace {

DialogTemplate PickerTemplate() {
  return DialogTemplate{900, "", 200, 60,
                        {{ControlKind::Edit, 10, "", 4, 4, 60, 14},
                         {ControlKind::Edit, 11, "", 4, 24, 30, 14},
                         {ControlKind::Spin, 12, "", 34, 24, 10, 14}}};
}

class PickerDialog : public CDialog {
 public:
  PickerDialog() : CDialog(PickerTemplate()) {
    BindControl(10, picker);
    BindControl(12, upDown);
  }
  CDateTimeCtrl picker;
  CUpDownCtrl upDown;
};

TEST(DateTimeCtrl, EditsTheTimeOfDayAndKeepsTheDate) {
  platform::ui::EnsureApplication();
  PickerDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr));
  auto* edit = qobject_cast<QDateTimeEdit*>(dialog.picker.Widget());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(dialog.picker.GetTime(), 0);  // the start of 1970 until it is given a time
  dialog.picker.SetFormat("HH:mm:ss");
  EXPECT_EQ(dialog.picker.GetFormat(), "HH:mm:ss");
  const std::time_t given = 1700000000;  // a day in 2023
  dialog.picker.SetTime(given);
  EXPECT_EQ(dialog.picker.GetTime(), given);
  const QString shown = edit->text();
  EXPECT_EQ(shown, QDateTime::fromSecsSinceEpoch(given).toString("HH:mm:ss"));
  // The hour field steps by an hour; the date is not shown and stays.
  edit->setFocus();
  edit->setCurrentSection(QDateTimeEdit::HourSection);
  const int hour = edit->time().hour();
  QTest::keyClick(edit, hour == 23 ? Qt::Key_Down : Qt::Key_Up);
  EXPECT_EQ(dialog.picker.GetTime(), given + (hour == 23 ? -3600 : 3600));
  EXPECT_EQ(edit->date(), QDateTime::fromSecsSinceEpoch(given).date());
  dialog.DestroyWindow();
}

// A click selects the field under it and typed digits replace it; a full field, or the
// separator, moves on to the next one, as the classic picker takes typing.
TEST(DateTimeCtrl, TypedDigitsFillTheClickedFieldAndMoveOn) {
  platform::ui::EnsureApplication();
  PickerDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr));
  dialog.Widget()->show();
  auto* picker = qobject_cast<QDateTimeEdit*>(dialog.picker.Widget());
  auto* edit = picker->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  dialog.picker.SetFormat("HH:mm:ss");
  const QDate day(2023, 11, 14);
  struct Case {
    int clickAt;  // a character of the field clicked: 0 hour, 3 minute, 6 second
    const char* keys;
    const char* shown;
  };
  const Case cases[] = {
      {0, "18:29:12", "18:29:12"}, {0, "182912", "18:29:12"}, {1, "7:5", "07:05:30"},
      {3, "5", "10:05:30"},        {6, "79", "10:20:09"},     {0, "345", "03:45:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    dialog.picker.SetTime(QDateTime(day, QTime(10, 20, 30)).toSecsSinceEpoch());
    // A point whose nearest cursor place is just after the character c.clickAt.
    QPoint at;
    for (int x = 0; x < edit->width() && at.isNull(); ++x)
      if (edit->cursorPositionAt(QPoint(x, edit->height() / 2)) == c.clickAt + 1) at = QPoint(x, edit->height() / 2);
    ASSERT_FALSE(at.isNull());
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, at);
    // As a keyboard types them: the separator with Shift held, which is pressed on its own first.
    for (const char* key = c.keys; *key != '\0'; ++key) {
      if (*key != ':') {
        QTest::keyClick(picker, *key);
        continue;
      }
      QTest::keyPress(picker, Qt::Key_Shift);
      QTest::keyClick(picker, ':', Qt::ShiftModifier);
      QTest::keyRelease(picker, Qt::Key_Shift, Qt::ShiftModifier);
    }
    EXPECT_EQ(picker->text().toStdString(), c.shown);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(dialog.picker.GetTime()).toString("HH:mm:ss").toStdString(), c.shown);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(dialog.picker.GetTime()).date(), day);
  }
  dialog.DestroyWindow();
}

TEST(UpDownCtrl, StepsTheBuddysNumberInsideItsRange) {
  platform::ui::EnsureApplication();
  PickerDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr));
  CWnd* buddy = dialog.GetDlgItem(11);
  dialog.upDown.SetBuddy(buddy);
  auto arrows = dialog.upDown.Widget()->findChildren<QToolButton*>();
  ASSERT_EQ(arrows.size(), 2);
  EXPECT_EQ(arrows[0]->arrowType(), Qt::UpArrow);
  struct Case {
    const char* text;
    int arrow;  // 0 up, 1 down
    const char* after;
  };
  const Case cases[] = {{"7", 0, "8"}, {"7", 1, "6"}, {"100", 0, "100"}, {"0", 1, "0"},
                        {"abc", 0, "1"}, {" 5", 0, "6"}, {"250", 1, "99"}};
  for (const Case& c : cases) {
    buddy->SetWindowText(c.text);
    arrows[c.arrow]->click();
    EXPECT_EQ(buddy->GetWindowText(), c.after) << c.text << " " << c.arrow;
  }
  dialog.upDown.SetRange(20, 1);  // given the wrong way round
  EXPECT_EQ(dialog.upDown.GetLower(), 1);
  EXPECT_EQ(dialog.upDown.GetUpper(), 20);
  buddy->SetWindowText("20");
  arrows[0]->click();
  EXPECT_EQ(buddy->GetWindowText(), "20");
  dialog.DestroyWindow();
}

}  // namespace
