#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/services.h"
#include "platform/ui/repaint_batch.h"
#include "platform/ui/window.h"

namespace {

class Recorder : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_USER) {
      seen.push_back(message);
      onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
      return static_cast<LRESULT>(wParam) + 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  void OnTimer(UINT id) override { timerIds.push_back(id); }
  std::vector<UINT> seen;
  std::vector<UINT> timerIds;
  bool onUiThread = true;
};

void PumpUntil(const std::function<bool()>& done, int ms = 2000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ui::EnsureApplication(); }
};

TEST_F(WindowTest, PostFromOtherThreadArrivesOnUiThreadInOrder) {
  Recorder wnd;
  ASSERT_TRUE(wnd.CreateWnd(nullptr, RECT{0, 0, 50, 50}, 0, false));
  HWND hwnd = wnd.GetSafeHwnd();
  ASSERT_TRUE(IsWindow(hwnd));
  std::thread poster([hwnd] {
    for (UINT i = 0; i < 5; ++i) PostMessage(hwnd, WM_USER + i, 0, 0);
  });
  poster.join();
  EXPECT_TRUE(wnd.seen.empty());  // posted, not yet delivered
  PumpUntil([&] { return wnd.seen.size() == 5; });
  ASSERT_EQ(wnd.seen.size(), 5u);
  for (UINT i = 0; i < 5; ++i) EXPECT_EQ(wnd.seen[i], WM_USER + i);
  EXPECT_TRUE(wnd.onUiThread);
}

// A send from another thread runs the procedure on the window's thread and returns its
// answer; a window destroyed before it answers ends the wait with 0.
TEST_F(WindowTest, SendFromAnotherThreadIsAnsweredOnTheUiThread) {
  Recorder wnd;
  ASSERT_TRUE(wnd.CreateWnd(nullptr, RECT{0, 0, 50, 50}, 0, false));
  const HWND hwnd = wnd.GetSafeHwnd();
  std::atomic<LRESULT> answer{-1};
  std::thread sender([&] { answer = SendMessage(hwnd, WM_USER + 3, 41, 0); });
  PumpUntil([&] { return answer != -1; });
  sender.join();
  EXPECT_EQ(answer, 42);
  EXPECT_TRUE(wnd.onUiThread);

  auto doomed = std::make_unique<Recorder>();
  ASSERT_TRUE(doomed->CreateWnd(nullptr, RECT{0, 0, 50, 50}, 0, false));
  const HWND doomedHandle = doomed->GetSafeHwnd();
  std::atomic<bool> sending{false};
  std::atomic<LRESULT> late{-1};
  std::thread waiting([&] {
    sending = true;
    late = SendMessage(doomedHandle, WM_USER + 4, 1, 0);
  });
  while (!sending) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  doomed.reset();  // before the UI thread looked at its events
  PumpUntil([&] { return late != -1; });
  const bool ended = late != -1;
  if (!ended) PostMessage(doomedHandle, WM_NULL, 0, 0);
  waiting.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(late, 0);
  EXPECT_FALSE(IsWindow(doomedHandle));
}

// A thread that holds a lock must not wait for the UI thread: the UI thread may be waiting
// for that very lock. The send is refused at once.
TEST_F(WindowTest, SendFromAThreadHoldingALockIsRefused) {
  Recorder wnd;
  ASSERT_TRUE(wnd.CreateWnd(nullptr, RECT{0, 0, 50, 50}, 0, false));
  const HWND hwnd = wnd.GetSafeHwnd();
  CCritSec engineLock;
  std::atomic<LRESULT> answer{-1};
  std::atomic<bool> locked{false};
  std::thread worker([&] {
    CAutoLock lock(&engineLock);
    locked = true;
    answer = SendMessage(hwnd, WM_USER + 5, 9, 0);
  });
  while (!locked) std::this_thread::yield();
  // The UI thread wants the lock without pumping, as a window procedure calling into the
  // engine would.
  const auto gotLockWithin3s = [&] {
    for (int i = 0; i < 300; ++i) {
      if (engineLock.TryLock()) {
        engineLock.Unlock();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  const bool gotLock = gotLockWithin3s();
  PumpUntil([&] { return answer != -1; });
  worker.join();
  EXPECT_TRUE(gotLock) << "the sender waited for the UI thread while holding its lock";
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(wnd.seen.empty());
}

class InputWindow : public CWnd {
 public:
  void OnLButtonDown(UINT flags, POINT p) override { log.push_back("down " + Where(flags, p)); }
  void OnLButtonUp(UINT flags, POINT p) override { log.push_back("up " + Where(flags, p)); }
  void OnMouseMove(UINT flags, POINT p) override { log.push_back("move " + Where(flags, p)); }
  BOOL OnKeyDown(UINT key) override {
    log.push_back("key " + std::to_string(key));
    return TRUE;
  }
  static std::string Where(UINT flags, POINT p) {
    return std::to_string(flags) + " " + std::to_string(p.x) + "," + std::to_string(p.y);
  }
  std::vector<std::string> log;
};

TEST_F(WindowTest, PostedMouseAndKeyMessagesArriveAsInput) {
  InputWindow wnd;
  wnd.CreateWnd(nullptr, RECT{0, 0, 100, 80}, 0, true);
  wnd.PostMessage(WM_MOUSEMOVE, MK_SHIFT, MAKELONG(7, 9));
  wnd.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(10, 20));
  wnd.PostMessage(WM_LBUTTONUP, 0, MAKELONG(11, 21));
  wnd.PostMessage(WM_KEYDOWN, VK_RETURN, 1);
  wnd.SendMessage(WM_KEYDOWN, 'Q', 1);
  PumpUntil([&] { return wnd.log.size() >= 5; });
  EXPECT_EQ(wnd.log, (std::vector<std::string>{"key 81", "move 4 7,9", "down 1 10,20", "up 0 11,21",
                                               "key " + std::to_string(Qt::Key_Return)}));
}

TEST_F(WindowTest, SendIsDirectAndReturnsResult) {
  Recorder wnd;
  wnd.CreateWnd(nullptr, RECT{0, 0, 10, 10}, 0, false);
  EXPECT_EQ(SendMessage(wnd.GetSafeHwnd(), WM_USER + 7, 41, 0), 42);
  EXPECT_EQ(wnd.seen, std::vector<UINT>{WM_USER + 7});
}

TEST_F(WindowTest, HandleDiesWithWindow) {
  HWND hwnd = nullptr;
  {
    Recorder wnd;
    wnd.CreateWnd(nullptr, RECT{0, 0, 10, 10}, 0, false);
    hwnd = wnd.GetSafeHwnd();
    PostMessage(hwnd, WM_USER, 0, 0);  // pending when the window goes
  }
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
  QCoreApplication::processEvents();  // the pending message must not reach a dead object
}

TEST_F(WindowTest, TimerDeliversOurId) {
  Recorder wnd;
  wnd.CreateWnd(nullptr, RECT{0, 0, 10, 10}, 0, false);
  ASSERT_EQ(wnd.SetTimer(77, 5), 77u);
  PumpUntil([&] { return wnd.timerIds.size() >= 2; });
  EXPECT_TRUE(wnd.KillTimer(77));
  ASSERT_GE(wnd.timerIds.size(), 2u);
  EXPECT_EQ(wnd.timerIds[0], 77u);
  EXPECT_FALSE(wnd.KillTimer(77));
}

// A destroyed window gets neither its timers' ticks nor the messages posted before it went,
// though the object that handled them lives on.
TEST_F(WindowTest, DestroyedWindowGetsNoTimerNorQueuedPost) {
  Recorder wnd;
  wnd.CreateWnd(nullptr, RECT{0, 0, 10, 10}, 0, false);
  ASSERT_EQ(wnd.SetTimer(5, 1), 5u);
  ASSERT_TRUE(wnd.PostMessage(WM_USER + 1, 0, 0));
  wnd.DestroyWindow();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(wnd.timerIds.empty());
  EXPECT_TRUE(wnd.seen.empty());
  // Made again, the object's window works as a new one.
  wnd.CreateWnd(nullptr, RECT{0, 0, 10, 10}, 0, false);
  ASSERT_TRUE(wnd.PostMessage(WM_USER + 2, 0, 0));
  PumpUntil([&] { return !wnd.seen.empty(); });
  EXPECT_EQ(wnd.seen, std::vector<UINT>{WM_USER + 2});
}

// A handler that runs a nested loop sees more events of its window meanwhile; one of them
// passed on to the widget must not pass the outer context menu on to the parent as well.
TEST_F(WindowTest, ContextMenuHandledDuringNestedInputStaysWithItsWindow) {
  class MenuWindow : public CWnd {
   public:
    void OnContextMenu(CWnd*, POINT) override {
      ++menus;
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                        Qt::NoModifier);
      QApplication::sendEvent(Widget(), &press);  // not handled here: passed to the widget
    }
    int menus = 0;
  };
  MenuWindow parent;
  MenuWindow child;
  ASSERT_TRUE(parent.CreateWnd(nullptr, RECT{0, 0, 100, 100}, 0, false));
  ASSERT_TRUE(child.CreateWnd(&parent, RECT{0, 0, 50, 50}, 0, true));
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
  QApplication::sendEvent(child.Widget(), &event);
  EXPECT_EQ(child.menus, 1);
  EXPECT_EQ(parent.menus, 0);
}

TEST_F(WindowTest, EmptyRegionIsKeptAndReported) {
  CWnd wnd;
  wnd.CreateWnd(nullptr, RECT{0, 0, 20, 20}, 0, false);
  EXPECT_EQ(wnd.GetWindowRgn(nullptr), RGN_ERROR);
  EXPECT_FALSE(wnd.SetWindowRgn(CRgn()));
  CRgn whole;
  whole.CreateRectRgn(0, 0, 20, 20);
  EXPECT_TRUE(wnd.SetWindowRgn(whole));
  EXPECT_EQ(wnd.GetWindowRgn(nullptr), SIMPLEREGION);
  EXPECT_TRUE(wnd.SetWindowRgn(CRgn(QRegion())));
  CRgn back;
  EXPECT_EQ(wnd.GetWindowRgn(&back), NULLREGION);
  EXPECT_TRUE(back.Region().isEmpty());
}

class PaintCounter : public CWnd {
 public:
  void OnPaint(CDC&) override { ++paints; }
  int paints = 0;
};

// Repaints asked for during a batch wait, and go out with the next immediate repaint in the
// same window: one paint pass (one flush to the display) for both.
TEST_F(WindowTest, ABatchHoldsRepaintsForTheWindowsNextPaintPass) {
  CWnd top;
  ASSERT_TRUE(top.CreateWnd(nullptr, RECT{0, 0, 100, 60}, 0, true));
  PaintCounter first, second;
  ASSERT_TRUE(first.CreateWnd(&top, RECT{0, 0, 40, 40}, 1));
  ASSERT_TRUE(second.CreateWnd(&top, RECT{50, 0, 90, 40}, 2));
  PumpUntil([&] { return first.paints > 0 && second.paints > 0; });
  ASSERT_GT(first.paints, 0);
  const int firstBefore = first.paints, secondBefore = second.paints;

  first.RedrawWindow(RECT{0, 0, 10, 10});
  EXPECT_EQ(first.paints, firstBefore + 1) << "outside a batch a repaint is immediate";
  {
    CRepaintBatch batch(top);
    {
      CRepaintBatch inner(first);  // nested: the outer batch still holds
    }
    first.RedrawWindow(RECT{0, 0, 10, 10});
    first.UpdateWindow();
    EXPECT_EQ(first.paints, firstBefore + 1) << "held while the batch lives";
  }
  EXPECT_EQ(first.paints, firstBefore + 1) << "held until the next paint pass";
  second.RedrawWindow(RECT{0, 0, 10, 10});
  EXPECT_EQ(second.paints, secondBefore + 1);
  EXPECT_EQ(first.paints, firstBefore + 2) << "painted in the same pass as the second";

  {
    CRepaintBatch batch(first);
    first.RedrawWindow(RECT{0, 0, 10, 10});
  }
  EXPECT_EQ(first.paints, firstBefore + 2);
  PumpUntil([&] { return first.paints == firstBefore + 3; });
  EXPECT_EQ(first.paints, firstBefore + 3) << "without another repaint the event loop paints it";
}

// --- dialogs --------------------------------------------------------------------------

DialogTemplate SmallTemplate() {
  return DialogTemplate{300, "测试", 120, 60,
                        {{ControlKind::DefPushButton, IDOK, "确定", 10, 40, 40, 14},
                         {ControlKind::PushButton, IDCANCEL, "取消", 60, 40, 40, 14},
                         {ControlKind::Edit, 1000, "", 10, 10, 60, 12},
                         {ControlKind::MultiLineEdit, 1001, "", 10, 24, 60, 12, CS_WANTRETURN}}};
}

class NumberDialog : public CDialog {
 public:
  NumberDialog() : CDialog(SmallTemplate()) {}
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Text(dx, 1000, value);
    DDV_MinMaxInt(dx, 1000, value, 1, 10);
  }
  int value = 5;
};

TEST_F(WindowTest, DialogUnitsUseFixedBaseUnits) {
  EXPECT_EQ(DialogUnitsToPixels(41, 59, 50, 14), (RECT{61, 88, 136, 109}));
}

TEST_F(WindowTest, ModalDialogAnsweredByHookAndEscapeCancels) {
  NumberDialog dlg;
  CDialog::SetModalHook([](CDialog& d) {
    EXPECT_TRUE(d.IsModalRunning());
    QTest::keyClick(d.Widget(), Qt::Key_Escape);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  CDialog::SetModalHook(nullptr);
}

// A dialog window has a fixed frame, so the window manager offers no resizing (nor its handle
// along the bottom edge); the program still sizes it.
TEST_F(WindowTest, DialogWindowKeepsAFixedSizeThatTheProgramChanges) {
  NumberDialog dlg;
  CDialog::SetModalHook([](CDialog& d) {
    QWidget* w = d.Widget();
    EXPECT_EQ(w->minimumSize(), w->size());
    EXPECT_EQ(w->maximumSize(), w->size());
    const QSize larger = w->size() + QSize(40, 20);
    d.MoveWindow(w->x(), w->y(), larger.width(), larger.height());
    EXPECT_EQ(w->size(), larger);
    EXPECT_EQ(w->minimumSize(), larger);
    EXPECT_EQ(w->maximumSize(), larger);
    d.EndDialog(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  CDialog::SetModalHook(nullptr);
}

// A program's main dialog runs modally, yet its other top-level windows (the video window)
// must still take the user's clicks; an ordinary modal dialog blocks them.
TEST_F(WindowTest, MainDialogRunModallyBlocksNoOtherWindow) {
  class BlockWatcher : public QObject {
   public:
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::WindowBlocked) blocked = true;
      return false;
    }
    bool blocked = false;
  };
  for (const bool blocks : {false, true}) {
    CWnd other;
    ASSERT_TRUE(other.CreateWnd(nullptr, RECT{0, 0, 100, 80}, 0, true));
    BlockWatcher watcher;
    other.Widget()->installEventFilter(&watcher);
    NumberDialog main;
    main.SetBlocksOtherWindows(blocks);
    bool seen = false;
    CDialog::SetModalHook([&](CDialog& d) {
      QCoreApplication::processEvents();
      seen = watcher.blocked;
      d.EndDialog(IDOK);
    });
    EXPECT_EQ(main.DoModal(), IDOK);
    CDialog::SetModalHook(nullptr);
    EXPECT_EQ(seen, blocks) << "blocks " << blocks;
    other.Widget()->removeEventFilter(&watcher);
  }
}

// WM_CLOSE (the close box, a skin's exit button) reaches the dialog's own OnClose first; it
// ends the dialog only by passing on to the default, Cancel.
TEST_F(WindowTest, CloseGoesThroughTheDialogsOnClose) {
  class ClosingDialog : public NumberDialog {
   public:
    void OnClose() override {
      ++closes;
      if (closes == 2) NumberDialog::OnClose();
    }
    int closes = 0;
  } dlg;
  std::vector<bool> running;
  CDialog::SetModalHook([&](CDialog& d) {
    d.SendMessage(WM_CLOSE, 0, 0);
    running.push_back(d.IsModalRunning());
    d.SendMessage(WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  CDialog::SetModalHook(nullptr);
  EXPECT_EQ(dlg.closes, 2);
  EXPECT_EQ(running, std::vector<bool>{true});
}

// Only EndDialog ends a modal loop: not hiding the window (a main window sent to the tray),
// not making it topmost (which must keep the window itself).
TEST_F(WindowTest, ModalLoopOutlivesHidingAndTopmost) {
  NumberDialog dlg;
  WId before = 0;
  WId after = 0;
  CDialog::SetModalHook([&](CDialog& d) {
    before = d.Widget()->winId();
    d.ShowWindow(SW_HIDE);
    QCoreApplication::processEvents();
    d.ShowWindow(SW_SHOW);
    d.SetTopMost(true);
    QCoreApplication::processEvents();
    after = d.Widget()->winId();
    QTimer::singleShot(50, d.Widget(), [&d] { d.EndDialog(IDOK); });
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  CDialog::SetModalHook(nullptr);
  EXPECT_EQ(after, before);
}

TEST_F(WindowTest, DataExchangeValidatesAndKeepsDialogOpen) {
  NumberDialog dlg;
  int boxes = 0;
  platform::ui::Services().messageBox = [&](HWND, const std::string&, const std::string&, UINT) {
    ++boxes;
    return IDOK;
  };
  std::vector<int> results;
  CDialog::SetModalHook([&](CDialog& d) {
    auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(1000)->Widget());
    EXPECT_EQ(edit->text(), "5");  // OnInitDialog filled it
    edit->setText("abc");
    d.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
    results.push_back(d.IsModalRunning() ? 1 : 0);
    edit->setText("42");
    d.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
    edit->setText("7");
    d.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.value, 7);
  EXPECT_EQ(boxes, 2);  // not a number, then out of range
  EXPECT_EQ(results, std::vector<int>{1});
  CDialog::SetModalHook(nullptr);
  platform::ui::ResetServices();
}

TEST_F(WindowTest, ParentIsDisabledWhileItsModalRuns) {
  CWnd owner;
  owner.CreateWnd(nullptr, RECT{0, 0, 100, 100}, 0, false);
  NumberDialog dlg;
  CDialog child(SmallTemplate(), &owner);
  bool disabledDuring = false;
  CDialog::SetModalHook([&](CDialog& d) {
    disabledDuring = !owner.IsWindowEnabled();
    d.EndDialog(IDOK);
  });
  EXPECT_EQ(child.DoModal(), IDOK);
  EXPECT_TRUE(disabledDuring);
  EXPECT_TRUE(owner.IsWindowEnabled());
  CDialog::SetModalHook(nullptr);
}

}  // namespace

namespace {
TEST_F(WindowTest, TopLevelLooks) {
  CWnd wnd;
  wnd.CreateWnd(nullptr, RECT{0, 0, 40, 40}, 0, true);
  wnd.SetFrameless(true);
  EXPECT_TRUE(wnd.Widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(wnd.IsWindowVisible());
  EXPECT_FALSE(wnd.IsTopMost());
  wnd.SetTopMost(true);
  EXPECT_TRUE(wnd.IsTopMost());
  EXPECT_TRUE(wnd.IsWindowVisible());
  DialogTemplate skinned{500, "皮肤", 50, 50, {}, DS_NOCAPTION};
  CDialog dlg(skinned);
  bool frameless = false;
  CDialog::SetModalHook([&](CDialog& d) {
    frameless = d.Widget()->windowFlags().testFlag(Qt::FramelessWindowHint);
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
  CDialog::SetModalHook(nullptr);
  EXPECT_TRUE(frameless);
}

// Showing or restoring a full-screen window ends its minimised state, not its full screen.
TEST_F(WindowTest, RestoringAFullScreenWindowKeepsItFullScreen) {
  CWnd wnd;
  wnd.CreateWnd(nullptr, RECT{0, 0, 40, 40}, 0, true);
  wnd.Widget()->showFullScreen();
  for (int command : {SW_SHOWNORMAL, SW_RESTORE}) {
    wnd.Widget()->setWindowState(wnd.Widget()->windowState() | Qt::WindowMinimized);
    wnd.ShowWindow(command);
    EXPECT_TRUE(wnd.Widget()->isFullScreen()) << command;
    EXPECT_FALSE(wnd.IsIconic()) << command;
    EXPECT_TRUE(wnd.IsWindowVisible()) << command;
  }
  wnd.Widget()->showMaximized();
  wnd.ShowWindow(SW_SHOWNORMAL);  // other states restore as before
  EXPECT_FALSE(wnd.Widget()->isMaximized());
}
}  // namespace

// The toolkit's standard buttons speak the programs' language.
TEST(ApplicationTexts, StandardButtonsAreInChinese) {
  platform::ui::EnsureApplication();
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
  const std::pair<QDialogButtonBox::StandardButton, const char*> cases[] = {
      {QDialogButtonBox::Ok, "确定"}, {QDialogButtonBox::Cancel, "取消"}, {QDialogButtonBox::Yes, "是(&Y)"},
      {QDialogButtonBox::No, "否(&N)"}};
  for (const auto& [button, text] : cases) EXPECT_EQ(box.button(button)->text().toStdString(), text);
}

// The file dialogs' type column: a folder, and a file by the desktop's type name.
TEST(ApplicationTexts, FileDialogTypeNamesAreInChinese) {
  platform::ui::EnsureApplication();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile song(folder.filePath("a.mp3"));
  ASSERT_TRUE(song.open(QIODevice::WriteOnly));
  song.close();
  const QFileIconProvider types;  // what the file dialogs' model asks
  EXPECT_EQ(types.type(QFileInfo(folder.path())).toStdString(), "文件夹");
  EXPECT_EQ(types.type(QFileInfo(song.fileName())).toStdString(), "MP3 音频");
}
