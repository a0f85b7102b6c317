// The demo program driven through the shell: in this process through the modal hook, and as
// a child process for the single-instance hand-over, SIGTERM and the screenshot mode.
#include <signal.h>

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/base/profile.h"
#include "platform/ui/instance_registry.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/services.h"
#include "programs/shelldemo/ui/resource_ids.h"
#include "programs/shelldemo/app/shell_demo_app.h"
#include "programs/shelldemo/ui/shell_demo_dialog.h"
#include "tests/support/child_program.h"
#include "tests/support/event_pump.h"
#include "tests/support/message_box_answers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace {
using namespace shelldemo;
using test_support::PumpEvents;
using test_support::WaitUntilPumped;
using namespace std::chrono_literals;

constexpr const char* kCaption = "MorvaneLumora 程序外壳样例";

std::optional<std::string> Setting(const test_support::XdgSandbox& sandbox, const char* key) {
  return platform::ReadProfileString(sandbox.SettingsFolder() / "shelldemo.ini", "Demo", key);
}

// Runs the demo in this process; `drive` acts inside the main dialog's modal loop.
int RunDemo(const std::function<void(CShellDemoDialog&)>& drive) {
  platform::ui::EnsureApplication();
  CDialog::SetModalHook([&drive](CDialog& dialog) {
    const auto* act = &drive;        // the hook object ends with the next line
    CDialog::SetModalHook(nullptr);  // message boxes and other dialogs run normally
    (*act)(dynamic_cast<CShellDemoDialog&>(dialog));
  });
  CShellDemoApp app;
  char name[] = "shelldemo";
  char* argv[] = {name, nullptr};
  const int code = app.Main(1, argv);
  CDialog::SetModalHook(nullptr);
  return code;
}

QAction* MenuAction(CDialog& dialog, UINT id) {
  auto* bar = dialog.Widget()->findChild<QMenuBar*>();
  if (!bar) return nullptr;
  for (QAction* top : bar->actions())
    if (top->menu())
      for (QAction* action : top->menu()->actions())
        if (action->data().toUInt() == id) return action;
  return nullptr;
}

TEST(ShellDemo, DialogFromTemplateWithMenuAndAcceleratorsThenUserCloseAsks) {
  test_support::XdgSandbox sandbox;
  test_support::MessageBoxAnswers answers({IDNO, IDYES});
  bool drove = false;
  const int code = RunDemo([&](CShellDemoDialog& dialog) {
    drove = true;
    EXPECT_EQ(dialog.GetWindowText(), kCaption);
    ASSERT_NE(dialog.GetMenu(), nullptr);
    QWidget* banner = dialog.GetDlgItem(IDC_BANNER)->Widget();
    // The menu bar sits above the template's area; the controls moved down with it.
    EXPECT_GE(banner->y(), dialog.Widget()->findChild<QMenuBar*>()->height());

    QAction* count = MenuAction(dialog, ID_COUNT);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text().toStdString(), "计数\tCtrl+K");
    count->trigger();
    ASSERT_TRUE(WaitUntilPumped([&] { return dialog.Count() == 1; }));
    dialog.PostMessage(WM_COMMAND, ID_COUNT, 0);
    ASSERT_TRUE(WaitUntilPumped([&] { return dialog.Count() == 2; }));
    EXPECT_EQ(dialog.GetDlgItem(IDC_COUNT_TEXT)->GetWindowText(), "已计数 2 次");

    dialog.Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.Widget()));
    QWidget* focus = dialog.GetDlgItem(IDC_COUNT_BUTTON)->Widget();
    struct KeyCase {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      int expected;
    };
    const KeyCase keys[] = {
        {Qt::Key_K, Qt::ControlModifier, 3},                      // the table's Ctrl+K
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, 3},  // extra modifier: no match
        {Qt::Key_K, Qt::NoModifier, 3},                           // modifier missing: no match
        {Qt::Key_R, Qt::ControlModifier, 0},                      // Ctrl+R resets
    };
    for (const KeyCase& k : keys) {
      QTest::keyClick(focus, k.key, k.modifiers);
      PumpEvents();
      EXPECT_EQ(dialog.Count(), k.expected) << "key " << k.key << " modifiers " << k.modifiers.toInt();
    }
    dialog.PostMessage(WM_COMMAND, ID_COUNT, 0);
    // The user's close asks; "No" keeps the dialog, "Yes" ends it.
    dialog.PostMessage(WM_COMMAND, ID_EXIT, 0);
    ASSERT_TRUE(WaitUntilPumped([&] { return answers.Asked().size() == 1; }));
    EXPECT_TRUE(dialog.IsModalRunning());
    dialog.PostMessage(WM_COMMAND, ID_EXIT, 0);
  });
  EXPECT_TRUE(drove);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(answers.Asked().size(), 2u);
  EXPECT_EQ(answers.Asked()[0].text, "确实要退出吗？");
  EXPECT_EQ(answers.Asked()[0].caption, "程序外壳样例");
  EXPECT_EQ(answers.Asked()[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(Setting(sandbox, "Count"), "1");
  EXPECT_EQ(Setting(sandbox, "EndedBy"), "user");
}

TEST(ShellDemo, SigtermClosesOpenQuestionAndMainDialogAndWritesSettings) {
  test_support::XdgSandbox sandbox;
  // The user's "really quit?" is open (never answered) when the signal comes.
  int boxes = 0;
  bool boxOpen = false;
  auto& service = platform::ui::Services().messageBox;
  const auto previous = service;
  service = [&](HWND, const std::string&, const std::string&, UINT) {
    ++boxes;
    boxOpen = true;
    QDialog box;
    box.setModal(true);
    QTimer::singleShot(0, [] { raise(SIGTERM); });
    const int result = box.exec();
    boxOpen = false;
    return result == QDialog::Accepted ? IDYES : IDNO;
  };
  const int code = RunDemo([&](CShellDemoDialog& dialog) {
    dialog.PostMessage(WM_COMMAND, ID_COUNT, 0);
    dialog.PostMessage(WM_COMMAND, ID_EXIT, 0);
  });
  service = previous;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(boxes, 1);
  EXPECT_FALSE(boxOpen);
  EXPECT_EQ(Setting(sandbox, "Count"), "1");
  EXPECT_EQ(Setting(sandbox, "EndedBy"), "session");
}

using test_support::ChildProgram;

std::optional<platform::ui::InstancePeer> WaitForInstance(qint64 pid) {
  std::optional<platform::ui::InstancePeer> peer;
  test_support::WaitUntil([&] {
    peer = platform::ui::FindInstanceWindow(kCaption);
    return peer && peer->pid == pid;
  }, 10s);
  return peer && peer->pid == pid ? peer : std::nullopt;
}

TEST(ShellDemoProcess, SecondStartHandsOverAndSigtermWritesSettingsWithoutQuestions) {
  platform::ui::EnsureApplication();
  test_support::XdgSandbox sandbox;
  test_support::MessageBoxAnswers answers({IDNO});  // a question would keep the program open
  ChildProgram first(SHELLDEMO_PROGRAM, {});
  ASSERT_TRUE(first.Started());
  const auto peer = WaitForInstance(first.Pid());
  ASSERT_TRUE(peer);

  ChildProgram second(SHELLDEMO_PROGRAM, {"41"});
  ASSERT_TRUE(second.WaitForExit(10000));
  EXPECT_EQ(second.ExitCode(), 0);
  ASSERT_TRUE(platform::ui::PostInstanceMessage(*peer, WM_COMMAND, ID_COUNT, 0, 2000));

  ASSERT_TRUE(first.Signal(SIGTERM));
  ASSERT_TRUE(first.WaitForExit(10000));
  EXPECT_EQ(first.ExitCode(), 0);
  EXPECT_EQ(Setting(sandbox, "Count"), "42");
  EXPECT_EQ(Setting(sandbox, "EndedBy"), "session");
  EXPECT_TRUE(answers.AskedByChildren().empty());
}

// The start that ended a hung instance holds the mutex: the next start hands over to it
// instead of running beside it.
TEST(ShellDemoProcess, AHungFirstInstanceIsEndedAndTheNewStartIsTheOnlyOne) {
  platform::ui::EnsureApplication();
  test_support::XdgSandbox sandbox;
  ChildProgram hung(SHELLDEMO_PROGRAM, {});
  ASSERT_TRUE(hung.Started());
  ASSERT_TRUE(WaitForInstance(hung.Pid()));
  ASSERT_TRUE(hung.Signal(SIGSTOP));

  ChildProgram next(SHELLDEMO_PROGRAM, {});
  ASSERT_TRUE(next.Started());
  ASSERT_TRUE(hung.WaitForExit(15000));  // ended after the 2 s probe
  ASSERT_TRUE(WaitForInstance(next.Pid()));
  ChildProgram third(SHELLDEMO_PROGRAM, {});
  ASSERT_TRUE(third.WaitForExit(15000)) << "a third start runs beside the second";
  EXPECT_EQ(third.ExitCode(), 0);
  EXPECT_EQ(next.Process().state(), QProcess::Running);
  ASSERT_TRUE(next.Signal(SIGTERM));
  ASSERT_TRUE(next.WaitForExit(10000));
  EXPECT_EQ(next.ExitCode(), 0);
}

// A stopped first instance (job control) is let go on when asked to end: it ends at once,
// without the grace a busy one gets, and writes its settings before the new start takes over.
TEST(ShellDemoProcess, AStoppedFirstInstanceEndsAtOnceAndKeepsItsSettings) {
  platform::ui::EnsureApplication();
  test_support::XdgSandbox sandbox;
  test_support::MessageBoxAnswers answers({IDNO});
  ChildProgram stopped(SHELLDEMO_PROGRAM, {});
  ASSERT_TRUE(stopped.Started());
  const auto peer = WaitForInstance(stopped.Pid());
  ASSERT_TRUE(peer);
  ASSERT_TRUE(platform::ui::PostInstanceMessage(*peer, WM_COMMAND, ID_COUNT, 0, 2000));
  ASSERT_TRUE(test_support::WaitUntil([&] { return platform::ui::ProbeInstance(*peer, 2000); }, 10s));
  ASSERT_TRUE(stopped.Signal(SIGSTOP));

  setenv("MORVANE_END_GRACE_MS", "60000", 1);  // a kill would come only after a minute
  ChildProgram next(SHELLDEMO_PROGRAM, {});
  unsetenv("MORVANE_END_GRACE_MS");
  ASSERT_TRUE(next.Started());
  ASSERT_TRUE(stopped.WaitForExit(20000));
  EXPECT_EQ(stopped.ExitCode(), 0);
  EXPECT_EQ(Setting(sandbox, "Count"), "1");
  EXPECT_EQ(Setting(sandbox, "EndedBy"), "session");
  ASSERT_TRUE(WaitForInstance(next.Pid()));
  ASSERT_TRUE(next.Signal(SIGTERM));
  ASSERT_TRUE(next.WaitForExit(10000));
}

TEST(ShellDemoProcess, UserCloseAsksThroughTheAnswerServiceOfTheChild) {
  platform::ui::EnsureApplication();
  test_support::XdgSandbox sandbox;
  test_support::MessageBoxAnswers answers({IDNO, IDYES});
  ChildProgram demo(SHELLDEMO_PROGRAM, {});
  ASSERT_TRUE(demo.Started());
  const auto peer = WaitForInstance(demo.Pid());
  ASSERT_TRUE(peer);
  ASSERT_TRUE(platform::ui::PostInstanceMessage(*peer, WM_COMMAND, ID_EXIT, 0, 2000));  // "No": stays
  ASSERT_TRUE(platform::ui::PostInstanceMessage(*peer, WM_COMMAND, ID_COUNT, 0, 2000));
  ASSERT_TRUE(platform::ui::PostInstanceMessage(*peer, WM_COMMAND, ID_EXIT, 0, 2000));  // "Yes": ends
  ASSERT_TRUE(demo.WaitForExit(10000));
  EXPECT_EQ(demo.ExitCode(), 0);
  const auto boxes = answers.AskedByChildren();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "确实要退出吗？");
  EXPECT_EQ(boxes[0].caption, "程序外壳样例");
  EXPECT_EQ(boxes[0].answer, IDNO);
  EXPECT_EQ(boxes[1].answer, IDYES);
  EXPECT_EQ(Setting(sandbox, "Count"), "1");
  EXPECT_EQ(Setting(sandbox, "EndedBy"), "user");
}

TEST(ShellDemoProcess, ScreenshotModeWritesTheMainWindowAndLeavesSettingsAlone) {
  platform::ui::EnsureApplication();
  test_support::XdgSandbox sandbox;
  test_support::TempFolder shots;
  ASSERT_TRUE(platform::WriteProfileString(sandbox.SettingsFolder() / "shelldemo.ini", "Demo", "Count", "5"));
  ChildProgram demo(SHELLDEMO_PROGRAM, {"--screenshots", shots.Path().string()});
  ASSERT_TRUE(demo.WaitForExit(30000));
  EXPECT_EQ(demo.ExitCode(), 0);
  const QImage main(QString::fromStdString((shots.Path() / "main.png").string()));
  ASSERT_FALSE(main.isNull());
  EXPECT_EQ(main.width(), DluToPixelsX(220));
  EXPECT_GT(main.height(), DluToPixelsY(110));  // the template plus the menu bar
  // The banner drawn at build time is on the picture: deep blue at its left edge.
  bool blue = false;
  for (int y = 0; y < main.height() && !blue; ++y) {
    const QColor c = main.pixelColor(DluToPixelsX(7) + 2, y);
    blue = c.blue() > 100 && c.red() < 60;
  }
  EXPECT_TRUE(blue);
  const QImage about(QString::fromStdString((shots.Path() / "about.png").string()));
  EXPECT_EQ(about.size(), QSize(DluToPixelsX(180), DluToPixelsY(62)));
  // The program read the settings but wrote its end into a copy.
  EXPECT_EQ(Setting(sandbox, "Count"), "5");
  EXPECT_EQ(Setting(sandbox, "EndedBy"), std::nullopt);
}

}  // namespace
