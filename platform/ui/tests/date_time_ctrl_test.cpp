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
