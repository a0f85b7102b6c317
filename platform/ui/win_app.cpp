/*
 * Runs a program's life on Qt. Main reads the arguments (taking off a screenshot folder), starts
 * or reuses a QApplication, and installs an application-wide key filter and a signal pipe. It then
 * runs InitInstance, the loop, window teardown, ExitInstance and ReleaseEngine, and StopQt undoes
 * the Qt setup in reverse order. The global g_app lets free functions such as AfxGetMainWnd and
 * GetCommandLineA reach the current object. Signals, logout and the end of screenshot mode all
 * meet in EndSession, which always runs on the Qt thread. Accelerator tables live in a static map
 * keyed by top-level widget.
 */
#include "platform/ui/win_app.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <thread>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "platform/base/folders.h"
#include "platform/base/happens_before.h"
#include "platform/base/log.h"
#include "platform/ui/art_catalog.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/services.h"
#include "platform/ui/string_table.h"
#include "platform/base/gcc_false_reports.h"

namespace {
// Set by the constructor; the destructor clears it only while it still points to that object, so a
// newer CWinApp stays current.
CWinApp* g_app = nullptr;
constexpr int kAppTitleString = 57344;
constexpr int kProgramIcon = 128;
// previousActions keeps one saved action per entry, in this order, so StopQt can restore each one.
constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};
// A self-pipe: the handler writes to [1] and a QSocketNotifier watches [0]. The value -1 means not
// open, and both the handler and StartSignalWatch check for it.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, so it only writes one byte and restores errno for the interrupted code.
// On the non-blocking pipe a write into a full pipe just fails, and the bytes already pending
// still wake the notifier.
extern "C" void OnEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  if (g_signalPipe[1] >= 0) (void)!write(g_signalPipe[1], &byte, 1);
  errno = saved;
}

// A function-local static, so the map exists at first use whatever the order of static
// initialization. An entry goes when its widget is destroyed or when a null table is set.
std::map<QWidget*, HACCEL>& WindowTables() {
  static std::map<QWidget*, HACCEL> tables;
  return tables;
}

// The framework window nearest to a widget (itself or an ancestor).
CWnd* FrameworkWindowOf(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (CWnd* wnd = CWnd::FromWidget(w)) return wnd;
  return nullptr;
}

// Meta is ignored; Ctrl+Shift gives FSHIFT | FCONTROL.
BYTE AcceleratorModifiers(Qt::KeyboardModifiers modifiers) {
  BYTE bits = 0;
  if (modifiers & Qt::ShiftModifier) bits |= FSHIFT;
  if (modifiers & Qt::ControlModifier) bits |= FCONTROL;
  if (modifiers & Qt::AltModifier) bits |= FALT;
  return bits;
}

// Quotes words with a blank, and empty words, so that they still show as a word: "a b" becomes
// "\"a b\"", "" becomes "\"\"", and ab stays ab.
std::string QuoteWord(const std::string& word) {
  return word.find(' ') == std::string::npos && !word.empty() ? word : "\"" + word + "\"";
}
}  // namespace

// Key presses pass the application's PreTranslateMessage once, at their first receiver (Qt
// offers an unaccepted key to each parent in turn; those steps are not new presses).
class KeyPreTranslator : public QObject {
 public:
  explicit KeyPreTranslator(CWinApp* app) : app_(app) {}

  // Returns true only when PreTranslateMessage handled the key, which stops Qt from delivering it
  // any further.
  bool eventFilter(QObject* watched, QEvent* event) override {
    platform::TakenOver(event);  // an application filter sees posted events before their receiver
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    // A step of the same delivery: the same event object, key and time, one parent up, and
    // the last receiver was no window (Qt stops there).
    const bool propagation = event == lastEvent_ && lastReceiver_ && !lastReceiver_->isWindow() &&
                             widget == lastReceiver_->parentWidget() && key->timestamp() == lastTimestamp_ &&
                             key->key() == lastKey_ && key->modifiers() == lastModifiers_;
    // Updated for every key press, including propagation steps, so the next parent is compared
    // against the widget just passed.
    lastEvent_ = event;
    lastReceiver_ = widget;
    lastTimestamp_ = key->timestamp();
    lastKey_ = key->key();
    lastModifiers_ = key->modifiers();
    if (propagation) return false;
    const auto input = platform::ui::KeyMessageOf(*event);
    CWnd* target = FrameworkWindowOf(widget);
    // Keys with no key message, or in widgets outside any framework window, go on to Qt untouched.
    if (!input || !target) return false;
    MSG msg{target->GetSafeHwnd(), input->message, input->wParam, input->lParam,
            AcceleratorModifiers(key->modifiers())};
    return app_->PreTranslateMessage(&msg) != FALSE;
  }

 private:
  CWinApp* app_;
  const QEvent* lastEvent_ = nullptr;
  // A QPointer, so a receiver deleted between presses reads as null and the propagation test is
  // false.
  QPointer<QWidget> lastReceiver_;
  quint64 lastTimestamp_ = 0;
  int lastKey_ = 0;
  Qt::KeyboardModifiers lastModifiers_;
};

struct CWinApp::Impl {
  std::unique_ptr<QApplication> ownApplication;
  std::unique_ptr<KeyPreTranslator> keyFilter;
  std::unique_ptr<QSocketNotifier> signalNotifier;
  std::array<struct sigaction, kEndSignals.size()> previousActions{};
  std::unique_ptr<QTimer> screenshotTimer;
  std::unique_ptr<QTemporaryDir> screenshotSettings;
  // Counts timer ticks spent waiting for the main window.
  int screenshotWaitRounds = 0;
};

CWinApp::CWinApp(std::string appName) : appName_(std::move(appName)), impl_(std::make_unique<Impl>()) {
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

CWinApp* CWinApp::Current() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
bool IsSessionEnding() { return g_app != nullptr && g_app->IsEndingSession(); }

// Windows are destroyed before ExitInstance runs, and ReleaseEngine runs after it. StopQt comes
// last, so the instance mutex and the QApplication outlive all program code.
int CWinApp::Main(int argc, char** argv) {
  ReadArguments(argc, argv);
  StartQt(argc, argv);
  RegisterResources();
  // The program icon (number 128) stands for every window that sets none.
  if (const QIcon icon = platform::ui::LoadIconResource(kProgramIcon); !icon.isNull()) QApplication::setWindowIcon(icon);
  if (screenshotFolder_) StartScreenshots();
  // When InitInstance answers FALSE, no loop runs, and the default ExitInstance returns the
  // unchanged exitCode_.
  if (InitInstance()) exitCode_ = Run();
  DestroyRemainingWindows();
  int code = ExitInstance();
  ReleaseEngine();
  // Screenshot mode turns a 0 into 1 when no picture was written or any one failed: 3 written and
  // 1 failed still gives 1.
  if (screenshotFolder_ && code == 0 && (screenshotsWritten_ == 0 || screenshotFailed_)) code = 1;
  StopQt();
  return code;
}

MORVANE_STRING_RESTRICT_FALSE_REPORT_BEGIN
void CWinApp::ReadArguments(int argc, char** argv) {
  arguments_.clear();
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
  // Only as the first two words: "prog --screenshots out a.mp3" gives the folder out and the
  // arguments {"a.mp3"}.
  if (arguments_.size() >= 2 && arguments_[0] == "--screenshots") {
    screenshotFolder_ = arguments_[1];
    arguments_.erase(arguments_.begin(), arguments_.begin() + 2);
    // Set before StartQt, so the QApplication made there starts offscreen; an explicit
    // QT_QPA_PLATFORM is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Pictures show the settings as they are but never change them: the program works on a copy.
    impl_->screenshotSettings = std::make_unique<QTemporaryDir>();
    // When no temporary folder can be made, the variable is not set.
    if (impl_->screenshotSettings->isValid()) {
      const std::filesystem::path copy = impl_->screenshotSettings->path().toStdString();
      std::error_code ec;
      std::filesystem::copy(platform::SettingsFolder(), copy, std::filesystem::copy_options::recursive, ec);
      qputenv("MORVANE_CONFIG_DIR", impl_->screenshotSettings->path().toUtf8());
    }
  }
  m_lpCmdLine.clear();
  // {"a b", "c"} gives "\"a b\" c".
  for (const std::string& word : arguments_) m_lpCmdLine += (m_lpCmdLine.empty() ? "" : " ") + QuoteWord(word);
  // Falls back to the application name when argc is 0.
  fullCommandLine_ = QuoteWord(argc > 0 ? argv[0] : appName_) + (m_lpCmdLine.empty() ? "" : " " + m_lpCmdLine);
}
MORVANE_STRING_RESTRICT_FALSE_REPORT_END

void CWinApp::StartQt(int& argc, char** argv) {
  // An existing QCoreApplication is reused and not owned; StopQt destroys only one made here.
  if (!QCoreApplication::instance()) {
    // Skinned windows place, shape and snap themselves, which needs X11 (or XWayland).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      // xcb with an X display; offscreen only when there is neither an X nor a Wayland display.
      // With Wayland alone, Qt chooses.
      if (!qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
      else if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    impl_->ownApplication = std::make_unique<QApplication>(argc, argv);
  }
  QApplication::setFont(DefaultGuiFont());
  platform::ui::InstallChineseStandardTexts();
  // Closing the last window does not quit; Run ends the loop when the main window is destroyed.
  QApplication::setQuitOnLastWindowClosed(false);
  impl_->keyFilter = std::make_unique<KeyPreTranslator>(this);
  qApp->installEventFilter(impl_->keyFilter.get());
  StartSignalWatch();
  // DirectConnection runs EndSession inside the commit request itself. Because the key filter is
  // the context, the link ends in StopQt.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, impl_->keyFilter.get(),
                   [this](QSessionManager&) { EndSession(); }, Qt::DirectConnection);
}

// Runs in reverse of the start-up. The timer goes first so no tick comes later. The handlers are
// restored before the pipe closes, so no handler writes to a closed descriptor.
void CWinApp::StopQt() {
  impl_->screenshotTimer.reset();
  if (impl_->signalNotifier) {
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) sigaction(kEndSignals[i], &impl_->previousActions[i], nullptr);
    impl_->signalNotifier.reset();
    close(g_signalPipe[0]);
    close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
  }
  qApp->removeEventFilter(impl_->keyFilter.get());
  impl_->keyFilter.reset();
  instanceMutex_.reset();
  impl_->ownApplication.reset();
}

void CWinApp::RegisterResources() { platform::ui::RegisterEmbeddedArt(); }

int CWinApp::Run() {
  // With no main window there is nothing to wait for, so no loop runs.
  if (!m_pMainWnd || !m_pMainWnd->Widget()) return exitCode_;
  QObject::connect(m_pMainWnd->Widget(), &QObject::destroyed, qApp, [this] { Quit(exitCode_); });
  running_ = true;
  // running_ brackets exec, so Quit ends only this loop.
  const int code = QApplication::exec();
  running_ = false;
  return code;
}

void CWinApp::Quit(int exitCode) {
  exitCode_ = exitCode;
  // Only the message loop is ended: an exit with no loop running would end every later
  // modal loop at once.
  if (running_) QCoreApplication::exit(exitCode);
}

// The table is looked up by the top-level window of the message's target. Keys in windows without
// a table pass through (FALSE).
BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  CWnd* target = CWnd::FromHandle(msg->hwnd);
  QWidget* window = target && target->Widget() ? target->Widget()->window() : nullptr;
  auto it = WindowTables().find(window);
  if (it == WindowTables().end()) return FALSE;
  CWnd* top = CWnd::FromWidget(window);
  return top && TranslateAccelerator(top->GetSafeHwnd(), it->second, msg) ? TRUE : FALSE;
}

void CWinApp::SetWindowAccelerators(CWnd* window, HACCEL table) {
  QWidget* widget = window ? window->Widget() : nullptr;
  if (!widget) return;
  if (!table) {
    WindowTables().erase(widget);
    return;
  }
  // The destroyed connection is made only at the first registration, so a replaced table does not
  // add a second eraser.
  if (WindowTables().find(widget) == WindowTables().end())
    QObject::connect(widget, &QObject::destroyed, [widget] { WindowTables().erase(widget); });
  WindowTables()[widget] = std::move(table);
}

void CWinApp::OnEndSession() {
  if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) m_pMainWnd->SendMessage(WM_ENDSESSION, TRUE, 0);
}

void CWinApp::EndSession() {
  // Called from another thread, it queues itself on the application's thread and returns.
  if (QThread::currentThread() != qApp->thread()) {
    QMetaObject::invokeMethod(qApp, [this] { EndSession(); }, Qt::QueuedConnection);
    return;
  }
  // Signals, logout and the end of screenshot mode may all arrive; only the first call acts, and
  // the flag is never reset.
  if (endingSession_) return;
  endingSession_ = true;
  OnEndSession();
  // Modal dialogs first, innermost first; each gives up its loop.
  for (int guard = 0; guard < 64; ++guard) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) break;
    // Framework dialogs end through EndDialog, so their modal loops return IDCANCEL. Plain
    // QDialogs are rejected, and any other modal widget is hidden.
    if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(modal)); dialog && dialog->IsModalRunning())
      dialog->EndDialog(IDCANCEL);
    else if (auto* qdialog = qobject_cast<QDialog*>(modal))
      qdialog->reject();
    else
      modal->hide();
    if (QApplication::activeModalWidget() == modal) break;
  }
  // No main window: only the loop is ended.
  if (!m_pMainWnd || !m_pMainWnd->Widget()) {
    Quit(exitCode_);
    return;
  }
  // A main window that is a running modal dialog ends that loop. Otherwise destroying it fires
  // destroyed, and Run's connection then calls Quit.
  if (auto* dialog = dynamic_cast<CDialog*>(m_pMainWnd); dialog && dialog->IsModalRunning())
    dialog->EndDialog(IDCANCEL);
  else
    m_pMainWnd->DestroyWindow();
}

void CWinApp::StartSignalWatch() {
  // Returns when the pipe is already open or pipe2 fails; no handlers are installed then.
  // O_NONBLOCK keeps the handler's write from blocking and lets the drain loop stop.
  if (g_signalPipe[0] >= 0 || pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  impl_->signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
  QObject::connect(impl_->signalNotifier.get(), &QSocketNotifier::activated, [this] {
    char bytes[16];
    // Drains every byte, so several signals lead to one EndSession call and the notifier stops
    // firing.
    while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    EndSession();
  });
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes system calls that the signal interrupted.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) sigaction(kEndSignals[i], &action, &impl_->previousActions[i]);
}

// Framework windows close through DestroyWindow and other visible windows are hidden. Posted
// deferred deletes are then run, so those objects are gone before ExitInstance.
void CWinApp::DestroyRemainingWindows() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (CWnd* wnd = CWnd::FromWidget(widget)) wnd->DestroyWindow();
    else if (widget->isVisible()) widget->hide();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::filesystem::path CWinApp::ProgramFolder() const { return platform::ProgramFolder(); }
std::filesystem::path CWinApp::SettingsFolder() const { return platform::SettingsFolder(); }

InstanceStart CWinApp::SingleInstanceStep(const SingleInstanceRequest& request) {
  // Screenshots run beside a user's own instance without meeting it.
  if (IsScreenshotMode()) return InstanceStart::First;
  // Lookups happen at rounds 0 through searchRounds. With the defaults 100 and 100 ms, that is 101
  // lookups and about 10 s of sleep; 0 rounds gives one lookup. The continue after ending a peer
  // also uses up a round.
  for (int round = 0;; ++round) {
    // Taken again on every round: the holder may have ended meanwhile (ended by this start,
    // or on its own), and only the holder of the mutex runs as the instance.
    instanceMutex_ = std::make_unique<platform::ui::NamedMutex>(request.mutexName);
    if (!instanceMutex_->AlreadyExists()) return InstanceStart::First;
    if (request.caption.empty()) {
      MORVANE_LOG(process, Error, "%s: another instance holds the mutex; without a caption it cannot be reached",
                  request.mutexName.c_str());
      return InstanceStart::Failed;
    }
    if (auto peer = platform::ui::FindInstanceWindow(request.caption)) {
      if (platform::ui::ProbeInstance(*peer, request.probeTimeoutMs)) {
        if (request.onRunning) request.onRunning(*peer);
        return InstanceStart::HandedOver;
      }
      MORVANE_LOG(process, Warning, "\"%s\": the running instance (process %d) does not answer within %d ms; ending it",
                  request.caption.c_str(), static_cast<int>(peer->pid), request.probeTimeoutMs);
      if (!platform::ui::TerminateInstance(*peer, platform::ui::EndGraceMs())) {
        MORVANE_LOG(process, Error, "\"%s\": the running instance (process %d) cannot be ended",
                    request.caption.c_str(), static_cast<int>(peer->pid));
        return InstanceStart::Failed;
      }
      // Its mutex is free now, unless another start took it first: that one is then met.
      continue;
    }
    if (round >= request.searchRounds) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(request.searchIntervalMs));
  }
  // Nobody listens under the caption (the running instance may still be starting).
  if (request.goOnWithoutWindow) return InstanceStart::First;
  MORVANE_LOG(process, Error, "%s: another instance holds the mutex, but no window listens as \"%s\"",
              request.mutexName.c_str(), request.caption.c_str());
  return InstanceStart::Failed;
}

void CWinApp::HandOverCommandLine(const platform::ui::InstancePeer& peer, const std::string& commandLine, int timeoutMs) {
  // The empty command line skips the copy but still raises the window. The text sent ends with a
  // NUL.
  if (!commandLine.empty() && !platform::ui::SendCopyData(peer, 0, commandLine + '\0', timeoutMs))
    MORVANE_LOG(process, Error, "hand-over to process %d: the command line was not taken within %d ms",
                static_cast<int>(peer.pid), timeoutMs);
  if (!platform::ui::RaiseInstance(peer, timeoutMs))
    MORVANE_LOG(process, Warning, "hand-over to process %d: the window was not raised within %d ms",
                static_cast<int>(peer.pid), timeoutMs);
}

void CWinApp::Screenshots(const ScreenshotWriter& save) {
  // The main window is written first, as "main".
  if (m_pMainWnd && m_pMainWnd->Widget()) save(m_pMainWnd->Widget()->grab().toImage(), "main");
  int n = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible() || (m_pMainWnd && widget == m_pMainWnd->Widget())) continue;
    const QString name = widget->objectName();
    // Unnamed windows are numbered in list order, starting with window-1.
    save(widget->grab().toImage(), name.isEmpty() ? "window-" + std::to_string(++n) : name.toStdString());
  }
}

bool CWinApp::ShootModal(CDialog& dialog, const ScreenshotWriter& save, const std::string& name) {
  bool written = false;
  // The hook fires for every dialog that runs modally. Only the given one is grabbed, after
  // processEvents lets it paint. written stays false if the hook never saw it.
  CDialog::SetModalHook([&](CDialog& running) {
    if (&running != &dialog) return;
    QCoreApplication::processEvents();
    written = save(running.Widget()->grab().toImage(), name);
    running.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
  CDialog::SetModalHook(nullptr);
  return written;
}

void CWinApp::StartScreenshots() {
  std::error_code ec;
  std::filesystem::create_directories(*screenshotFolder_, ec);
  impl_->screenshotTimer = std::make_unique<QTimer>();
  impl_->screenshotTimer->setInterval(50);
  QObject::connect(impl_->screenshotTimer.get(), &QTimer::timeout, [this] {
    constexpr int kMaxRounds = 400;  // 20 s for the main window to appear
    const bool ready = m_pMainWnd && m_pMainWnd->Widget();
    // After 400 ticks of 50 ms (20 s) it gives up. EndSession runs either way, so a main window
    // that never appears ends with no pictures, and Main then returns 1.
    if (!ready && ++impl_->screenshotWaitRounds < kMaxRounds) return;
    impl_->screenshotTimer->stop();
    if (ready) RunScreenshots();
    EndSession();
  });
  impl_->screenshotTimer->start();
}

int CWinApp::RunScreenshots() {
  QCoreApplication::processEvents();
  const ScreenshotWriter save = [this](const QImage& image, const std::string& name) {
    const std::filesystem::path path = *screenshotFolder_ / (name + ".png");
    // A null image counts as a failure. Any failure sets screenshotFailed_ for good.
    const bool ok = !image.isNull() && image.save(QString::fromStdString(path.string()), "PNG");
    if (ok) ++screenshotsWritten_;
    else screenshotFailed_ = true;
    return ok;
  };
  Screenshots(save);
  return screenshotsWritten_;
}

// Points into the application object's string, so it stays valid while that object lives and the
// string is unchanged.
const char* GetCommandLineA() { return g_app ? g_app->FullCommandLine().c_str() : ""; }

std::string AfxGetAppTitle() {
  // The title is the string resource, else the application name, else empty when there is no
  // application.
  return platform::ui::LoadStringText(kAppTitleString).value_or(g_app ? g_app->AppName() : std::string());
}

int AfxMessageBox(const std::string& text, UINT type) {
  CWnd* owner = AfxGetMainWnd();
  return MessageBox(owner ? owner->GetSafeHwnd() : nullptr, text, AfxGetAppTitle(), type);
}

int AfxMessageBox(UINT stringId, UINT type) {
  // An unknown string id shows a box with empty text.
  return AfxMessageBox(platform::ui::LoadStringText(static_cast<int>(stringId)).value_or(std::string()), type);
}
