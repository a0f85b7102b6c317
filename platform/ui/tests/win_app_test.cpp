/*
 * Tests the application shell: accelerator lookup, key pre-translation with per-window
 * accelerators, the single-instance step's failure logging, command-line quoting, what session end
 * does to open and later dialogs, and shutdown order. Each WinApp test builds a ScriptedApp whose
 * init lambda runs as InitInstance inside Main, after EnsureApplication has made the Qt
 * application. ScriptedApp records every pre-translated message, and appends "exit" and "engine"
 * to its order list. CommandWindow records each WM_COMMAND it gets and, when given that list,
 * appends "windows" when it is destroyed.
 */
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <thread>

#include <gtest/gtest.h>

#include "platform/base/tests/log_capture.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/instance_registry.h"
#include "platform/ui/services.h"
#include "platform/ui/dialog.h"
#include "platform/ui/win_app.h"

namespace {

TEST(Accelerators, EntryMatchesItsKeyWithExactlyItsModifiers) {
  const AcceleratorTable table{1,
                               {{FVIRTKEY | FCONTROL, 'K', 100},
                                {FVIRTKEY | FALT, VK_RETURN, 101},
                                {FVIRTKEY, VK_F1 + 11, 102},
                                {FCONTROL, 'Q', 103}}};  // no FVIRTKEY: never matches
  struct Case {
    UINT message;
    WPARAM key;
    BYTE modifiers;
    WORD command;
  };
  // A command of 0 means no match is expected: Ctrl+Shift+K fails because the entry asks for Ctrl
  // alone, and a key-up never matches.
  const Case cases[] = {
      {WM_KEYDOWN, 'K', FCONTROL, 100},
      {WM_KEYDOWN, 'K', FCONTROL | FSHIFT, 0},
      {WM_KEYDOWN, 'K', 0, 0},
      {WM_KEYUP, 'K', FCONTROL, 0},
      {WM_SYSKEYDOWN, VK_RETURN, FALT, 101},
      {WM_KEYDOWN, VK_F1 + 11, 0, 102},
      {WM_KEYDOWN, 'Q', FCONTROL, 0},
  };
  for (const Case& c : cases) {
    // The modifiers go in the fifth member of MSG, after hwnd, message, wParam and lParam, so
    // FindAcceleratorCommand must read them from there.
    MSG msg{nullptr, c.message, c.key, 0, c.modifiers};
    EXPECT_EQ(platform::ui::FindAcceleratorCommand(table, msg), c.command)
        << "message " << c.message << " key " << c.key << " modifiers " << int{c.modifiers};
  }
}

// OnCommand returns TRUE for every command, so none passes further up; the order pointer stays
// null except in the shutdown test.
class CommandWindow : public CWnd {
 public:
  std::vector<WPARAM> commands;
  std::vector<std::string>* order = nullptr;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(wParam);
    return TRUE;
  }
  void OnDestroy() override {
    if (order) order->push_back("windows");
  }
};

// An application whose steps run inside Main, after the shell has set itself up.
class ScriptedApp : public CWinApp {
 public:
  ScriptedApp() : CWinApp("测试") {}
  std::function<BOOL()> init;
  std::vector<MSG> preTranslated;
  std::vector<std::string> order;

  // init must be set before Main runs; an empty std::function throws bad_function_call here.
  BOOL InitInstance() override { return init(); }
  // The message is copied before the base call, so the record holds it as it arrived, and the base
  // call still lets accelerators translate it.
  BOOL PreTranslateMessage(MSG* msg) override {
    preTranslated.push_back(*msg);
    return CWinApp::PreTranslateMessage(msg);
  }
  int ExitInstance() override {
    order.push_back("exit");
    return CWinApp::ExitInstance();
  }
  // Only records; the base ReleaseEngine is not called.
  void ReleaseEngine() override { order.push_back("engine"); }
};

// EnsureApplication must come first so Main has an application; argv ends with a null entry after
// its one name.
int RunApp(ScriptedApp& app) {
  platform::ui::EnsureApplication();
  char name[] = "test";
  char* argv[] = {name, nullptr};
  return app.Main(1, argv);
}

TEST(WinApp, KeysPassPreTranslationOnceAndTheWindowsTableSendsTheCommand) {
  platform::ui::RegisterAcceleratorResource(900, {{FVIRTKEY | FCONTROL, 'K', 500}});
  ScriptedApp app;
  CommandWindow window;
  app.init = [&] {
    window.CreateWnd(nullptr, RECT{0, 0, 200, 100}, 0);
    auto* inner = new QWidget(window.Widget());  // takes no keys: Qt offers them to the parent too
    CWinApp::SetWindowAccelerators(&window, LoadAccelerators(900));

    QTest::keyClick(inner, Qt::Key_K, Qt::ControlModifier);
    // The low word is command 500; a high word of 1 marks the command as coming from an
    // accelerator.
    EXPECT_EQ(window.commands, (std::vector<WPARAM>{MAKELONG(500, 1)}));
    QTest::keyClick(inner, Qt::Key_J);
    EXPECT_EQ(window.commands.size(), 1u);
    // Once per press (the Ctrl key itself is a press too), not once per parent.
    std::vector<WPARAM> keys;
    for (const MSG& msg : app.preTranslated) keys.push_back(msg.wParam);
    // VK_CONTROL, 'K' and 'J' each appear once, even though the inner widget ignores the keys and
    // Qt offers them to the parent as well.
    EXPECT_EQ(keys, (std::vector<WPARAM>{VK_CONTROL, 'K', 'J'}));
    // The message carries the window's handle, not one for the inner widget the key was sent to.
    EXPECT_EQ(app.preTranslated.back().hwnd, window.GetSafeHwnd());
    // Passing nullptr detaches the table, so the next Ctrl+K below adds no command.
    CWinApp::SetWindowAccelerators(&window, nullptr);
    QTest::keyClick(inner, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(window.commands.size(), 1u);
    // Init returns FALSE; the test still expects Main to return 0.
    return FALSE;
  };
  EXPECT_EQ(RunApp(app), 0);
}

// A second start that can reach no running instance gives up and logs why, only when asked.
TEST(WinApp, ASingleInstanceStepThatGivesUpSaysWhy) {
  // A private runtime directory keeps the named mutex away from any other run; the old
  // XDG_RUNTIME_DIR is restored or unset at the end.
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const char* before = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = before ? before : "";
  setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1);
  // This handle holds the mutex, so the step below finds another instance already running.
  const platform::ui::NamedMutex running("WinAppTestMutex");
  ASSERT_FALSE(running.AlreadyExists());
  struct Case {
    const char* caption;
    const char* expected;
  };
  const Case cases[] = {
      {"", "morvane[process] error: WinAppTestMutex: another instance holds the mutex; without a caption"},
      {"没有窗口", "morvane[process] error: WinAppTestMutex: another instance holds the mutex, but no window listens "
                   "as \"没有窗口\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    SingleInstanceRequest request;
    request.mutexName = "WinAppTestMutex";
    request.caption = c.caption;
    // With no search rounds and no leave to go on without a window, the step is expected to return
    // Failed.
    request.searchRounds = 0;
    request.goOnWithoutWindow = false;
    {
      // A capture for the empty category must stay empty: the reason is logged only under
      // "process".
      LogCapture off("");
      ScriptedApp app;
      EXPECT_EQ(app.SingleInstanceStep(request), InstanceStart::Failed);
      EXPECT_EQ(off.Text(), "");
    }
    LogCapture capture("process");
    ScriptedApp app;
    EXPECT_EQ(app.SingleInstanceStep(request), InstanceStart::Failed);
    EXPECT_NE(capture.Text().find(c.expected), std::string::npos) << capture.Text();
  }
  if (before) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
}

TEST(WinApp, CommandLineKeepsWordsWithBlanksTogether) {
  ScriptedApp app;
  std::string seenInside;
  app.init = [&] {
    seenInside = GetCommandLineA();
    return FALSE;
  };
  platform::ui::EnsureApplication();
  char program[] = "/opt/morvane/prog", first[] = "/媒体/假期 影片.mpg", second[] = "disk:E:\\";
  char* argv[] = {program, first, second, nullptr};
  EXPECT_EQ(app.Main(3, argv), 0);
  // CommandLine leaves out the program and quotes only the argument that has a blank;
  // GetCommandLineA seen inside Main starts with the program path.
  EXPECT_EQ(app.CommandLine(), "\"/媒体/假期 影片.mpg\" disk:E:\\");
  EXPECT_EQ(seenInside, "/opt/morvane/prog \"/媒体/假期 影片.mpg\" disk:E:\\");
  EXPECT_EQ(app.Arguments(), (std::vector<std::string>{"/媒体/假期 影片.mpg", "disk:E:\\"}));
}

TEST(WinApp, SessionEndAnswersAnOpenQuestionWithItsMostCarefulButton) {
  struct Case {
    UINT type;
    int answer;
  };
  // Each type pairs with its expected answer: Yes/No gives No, any box with Cancel gives Cancel,
  // and a lone OK gives OK.
  const Case cases[] = {{MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDCANCEL}, {MB_OKCANCEL, IDCANCEL}, {MB_OK, IDOK}};
  platform::ui::ResetServices();  // the real box
  for (const Case& c : cases) {
    ScriptedApp app;
    int answer = -1;
    int laterResult = -1;
    // The timer belongs to scope, so a callback still pending is dropped when this iteration ends.
    QObject scope;
    app.init = [&] {
      // The timer fires inside the box's own modal loop, and ending the session answers the box.
      QTimer::singleShot(20, &scope, [&] { app.EndSession(); });
      answer = MessageBox(nullptr, "要保存更改吗？", "测试", c.type);
      // Modal loops after the session's end still run (a program may report a failed write).
      QDialog later;
      QTimer::singleShot(10, &later, &QDialog::accept);
      laterResult = later.exec();
      return FALSE;
    };
    EXPECT_EQ(RunApp(app), 0);
    EXPECT_EQ(answer, c.answer) << "type " << c.type;
    EXPECT_EQ(laterResult, QDialog::Accepted);
  }
}

// Once the session ends, a dialog or question asked for afterwards (the next error report of
// a start that failed) is answered at once instead of waiting for a user who is gone.
TEST(WinApp, DialogsAskedForAfterTheSessionEndedAreAnsweredAtOnce) {
  platform::ui::ResetServices();  // the real box
  ScriptedApp app;
  int dialogResult = -1, answer = -1;
  bool initialised = false;
  std::optional<std::string> folder = "not asked";
  // OnInitDialog sets the flag, so the test can tell whether the dialog was ever set up.
  class Report : public CDialog {
   public:
    explicit Report(bool* initialised) : CDialog(DialogTemplate{901, "报告", 100, 40, {}}), initialised_(initialised) {}
    BOOL OnInitDialog() override {
      *initialised_ = true;
      return CDialog::OnInitDialog();
    }

   private:
    bool* initialised_;
  };
  app.init = [&] {
    app.EndSession();
    Report report(&initialised);
    // After EndSession, DoModal is expected to return IDCANCEL without initialising, MessageBox to
    // return IDNO and pickFolder to return no folder.
    dialogResult = report.DoModal();
    answer = MessageBox(nullptr, "要保存更改吗？", "测试", MB_YESNO);
    folder = platform::ui::Services().pickFolder(nullptr, "选择文件夹", "/tmp");
    return FALSE;
  };
  EXPECT_EQ(RunApp(app), 0);
  EXPECT_EQ(dialogResult, IDCANCEL);
  EXPECT_FALSE(initialised) << "never shown";
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(folder, std::nullopt);
}

TEST(WinApp, SessionEndFromAnotherThreadEndsTheLoopThenWindowsExitAndEngineInOrder) {
  ScriptedApp app;
  CommandWindow window;
  window.order = &app.order;
  std::thread signaller;
  app.init = [&] {
    window.CreateWnd(nullptr, RECT{0, 0, 200, 100}, 0);
    // As the main window, it is destroyed during shutdown; init returns TRUE so Main runs its
    // message loop.
    app.m_pMainWnd = &window;
    // The zero timer starts the thread only once the loop runs, so EndSession comes from a non-UI
    // thread while it is running; the thread is joined after Main returns.
    QTimer::singleShot(0, [&] { signaller = std::thread([&] { app.EndSession(); }); });
    return TRUE;
  };
  EXPECT_EQ(RunApp(app), 0);
  signaller.join();
  EXPECT_TRUE(app.IsEndingSession());
  // Windows go first, then ExitInstance, then the engine, and the window's widget is gone.
  EXPECT_EQ(app.order, (std::vector<std::string>{"windows", "exit", "engine"}));
  EXPECT_EQ(window.Widget(), nullptr);
}

}  // namespace
