/*
 * Binds framework windows (CWnd) to Qt widgets. Each registered CWnd gets a QtMessageTarget whose
 * handle lets posted and sent messages reach a WindowBridge as Qt events, and the same bridge
 * filters the attached widget's own events into Dispatch, which turns input, paint, focus, resize,
 * drag and key events into handler calls. Shared state is the widget-to-window map, the registry
 * of targets keyed by CWnd, and the one window holding mouse capture. EnsureApplication must run
 * before any widget exists: Register and CreateWnd call it. Unregister forgets the target, stops
 * timers and drops queued events, so a destroyed window receives nothing more.
 */
#include "platform/ui/window.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFocusEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QTranslator>
#include <QWindow>
#include <QTimerEvent>

#include "platform/base/happens_before.h"
#include "platform/base/log.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/input_messages.h"
#include "platform/ui/qt_log.h"
#include "platform/ui/shell.h"
#include "platform/ui/window_bridge.h"

namespace platform::ui {
namespace {
// Maps each attached widget to its CWnd. Entries are added in Attach and removed in
// SubclassDlgItem, WidgetDestroyed, DestroyWindow and the destructor. As a function-local static
// it is built on first use, whatever the order of static initialisation.
std::unordered_map<const QWidget*, CWnd*>& WidgetMap() {
  static std::unordered_map<const QWidget*, CWnd*> map;
  return map;
}
// The one window holding mouse capture, or null. It is cleared when that window or its widget goes
// away.
CWnd* g_capture = nullptr;
}  // namespace

namespace {
// Texts of Qt's file dialogs that its Chinese translation lacks (the type column).
class MissingStandardTexts : public QTranslator {
 public:
  // An unloaded QTranslator reports itself empty; this one keeps its texts in code, so it says it
  // is not.
  bool isEmpty() const override { return false; }
  // An empty QString means no translation, so Qt keeps looking in other translators or uses the
  // source text. For example, ("QAbstractFileIconProvider", "Drive") gets the Chinese text, while
  // ("QFileDialog", "Folder") gets nothing.
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (std::strcmp(context, "QAbstractFileIconProvider") != 0) return {};
    if (std::strcmp(source, "Folder") == 0 || std::strcmp(source, "File Folder") == 0) return QStringLiteral("文件夹");
    if (std::strcmp(source, "Drive") == 0) return QStringLiteral("驱动器");
    return {};
  }
};
}  // namespace

// The static flag makes repeated calls do nothing. Qt searches translators in the reverse order of
// installation, so the in-code texts are consulted before qtbase, and everything they do not
// answer falls through to it.
void InstallChineseStandardTexts() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Every program speaks Chinese: the file dialogs' type names (from the desktop's file
  // types) and dates follow.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  static QTranslator translator;  // lives as long as the application
  // If Qt's own Chinese file cannot be found, only the in-code texts are installed.
  if (translator.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&translator);
  static MissingStandardTexts missing;
  QCoreApplication::installTranslator(&missing);
}

// Creates the single QApplication lazily. Qt messages are routed on every call, even when the
// application already exists.
void EnsureApplication() {
  RouteQtMessages();
  if (QCoreApplication::instance()) return;
  // Without a display (CI, tests) the offscreen platform stands in.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps references to argc and argv for its whole lifetime, so they must be
  // statics.
  static int argc = 1;
  static char name[] = "morvane";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the rest of the process
  // The default font can only be set once the application exists.
  QApplication::setFont(DefaultGuiFont());
  InstallChineseStandardTexts();
}

// registerEventType hands out a new id on each call. The static keeps one id for the whole
// process, so posting code and WindowBridge::event agree on it.
QEvent::Type MessageEvent::TypeId() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// Every event of the attached widget goes to Dispatch; returning true keeps the widget from
// handling it.
bool WindowBridge::eventFilter(QObject*, QEvent* event) { return owner_->Dispatch(event); }

QEvent::Type SendEvent::TypeId() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// Only the first call records a result; a second Finish returns without changing it. Waiters are
// notified after the lock is released, so they can take the mutex at once.
void SendCall::Finish(LRESULT result) {
  {
    platform::MutexLock lock(mutex_);
    if (finished_) return;
    finished_ = true;
    result_ = result;
  }
  done_.notify_all();
}

// The predicate covers spurious wake-ups and a Finish that ran before Wait started.
LRESULT SendCall::Wait() {
  platform::MutexLock lock(mutex_);
  lock.Wait(done_, [this]() REQUIRES(mutex_) { return finished_; });
  return result_;
}

// Handles events posted to the bridge itself, as opposed to the widget's events, which arrive
// through eventFilter.
bool WindowBridge::event(QEvent* event) {
  // What a poster did before posting happened before this, its event's type too: taken over
  // before the type is read (an event nobody handed over takes nothing).
  platform::TakenOver(event);
  if (event->type() == SendEvent::TypeId()) {
    auto* send = static_cast<SendEvent*>(event);
    const Message& m = send->message;
    // A window destroyed while the send waited answers nothing.
    const LRESULT result = owner_->GetSafeHwnd() == m.hwnd ? owner_->WindowProc(m.message, m.wParam, m.lParam) : 0;
    send->call->Finish(result);
    return true;
  }
  // A posted message's result goes nowhere.
  if (event->type() == MessageEvent::TypeId()) {
    const Message& m = static_cast<MessageEvent*>(event)->message;
    owner_->WindowProc(m.message, m.wParam, m.lParam);
    return true;
  }
  if (event->type() == QEvent::Timer) {
    // Qt's timer id is translated back into the framework id. For example, SetTimer(7, 500) that
    // got Qt id 3 ticks as WM_TIMER with wParam 7. An id no longer in timers_ arrives as 0.
    owner_->WindowProc(WM_TIMER, owner_->TimerIdOf(static_cast<QTimerEvent*>(event)->timerId()), 0);
    return true;
  }
  return QObject::event(event);
}

// Returns false once Forget has cleared the bridge. Holding mutex_ keeps Forget from running
// between the check and postEvent. HandedOver pairs with TakenOver in WindowBridge::event.
bool QtMessageTarget::Post(const Message& message) {
  platform::MutexLock lock(mutex_);
  if (!bridge_) return false;
  auto event = std::make_unique<MessageEvent>(message);
  platform::HandedOver(event.get());
  QCoreApplication::postEvent(bridge_, event.release());
  return true;
}

// Returns 0 when the target is forgotten or the send is refused. On the window's own thread,
// WindowProc is called directly after mutex_ is released, so the handler runs without it held.
// From another thread, the sender blocks until the bridge's thread finishes the call.
LRESULT QtMessageTarget::Send(const Message& message) {
  CWnd* sameThreadOwner = nullptr;
  std::shared_ptr<SendCall> call;
  {
    platform::MutexLock lock(mutex_);
    if (!bridge_ || !owner_) return 0;
    if (QThread::currentThread() == bridge_->thread()) {
      sameThreadOwner = owner_;  // only this thread destroys it
    } else if (platform::LocksHeldByThisThread() > 0) {
      MORVANE_LOG(ui, Warning, "cross-thread SendMessage 0x%x refused: the sender holds a lock", message.message);
      return 0;
    } else {
      call = std::make_shared<SendCall>();
      // Under the lock the bridge cannot be destroyed before the event is queued; once
      // queued, destroying the bridge drops the event, which ends the wait.
      auto event = std::make_unique<SendEvent>(message, call);
      platform::HandedOver(event.get());
      QCoreApplication::postEvent(bridge_, event.release());
    }
  }
  if (sameThreadOwner) return sameThreadOwner->WindowProc(message.message, message.wParam, message.lParam);
  // The wait happens outside mutex_, so Post, Forget and other sends are not held up meanwhile.
  return call->Wait();
}

// Returns null after Forget.
void* QtMessageTarget::NativeWindow() {
  platform::MutexLock lock(mutex_);
  return owner_ ? static_cast<void*>(owner_->Widget()) : nullptr;
}

// After this, Post returns false, Send returns 0 and NativeWindow returns null. Unregister calls
// it.
void QtMessageTarget::Forget() {
  platform::MutexLock lock(mutex_);
  bridge_ = nullptr;
  owner_ = nullptr;
}

}  // namespace platform::ui

using platform::ui::WidgetMap;

namespace {
// Holds the shared target, so it stays alive from Register until Unregister erases the record.
struct TargetRecord {
  std::shared_ptr<platform::ui::QtMessageTarget> target;
};
// Keyed by CWnd. FindFrameworkWindow scans it linearly to map a handle back to its window.
std::unordered_map<const CWnd*, TargetRecord>& Targets() {
  static std::unordered_map<const CWnd*, TargetRecord> targets;
  return targets;
}

// Coordinates are truncated toward zero: 12.7 becomes 12 and -0.5 becomes 0.
POINT PointOf(const QPointF& p) { return POINT{static_cast<LONG>(p.x()), static_cast<LONG>(p.y())}; }

// Reads the buttons held at event time, not the button that changed. Left held with Ctrl gives
// MK_LBUTTON|MK_CONTROL = 0x0009. Only left, right, Shift and Control are reported.
UINT FlagsOf(const QMouseEvent* e) {
  UINT flags = 0;
  if (e->buttons() & Qt::LeftButton) flags |= MK_LBUTTON;
  if (e->buttons() & Qt::RightButton) flags |= MK_RBUTTON;
  if (e->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (e->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}
}  // namespace

CWnd::CWnd() = default;

// Capture and registration are dropped first, then the widget is detached. The widget is deleted
// only when CreateWnd made it (ownsWidget_).
CWnd::~CWnd() {
  if (platform::ui::g_capture == this) platform::ui::g_capture = nullptr;
  Unregister();
  if (widget_) {
    widget_->removeEventFilter(bridge_.get());
    WidgetMap().erase(widget_.data());
    if (ownsWidget_) delete widget_.data();
  }
}

// Repeated calls do nothing while hwnd_ is set. After Unregister, a later call registers a new
// handle, but the bridge is made only once.
void CWnd::Register() {
  platform::ui::EnsureApplication();
  if (!bridge_) bridge_ = std::make_unique<platform::ui::WindowBridge>(this);
  if (hwnd_) return;
  auto target = std::make_shared<platform::ui::QtMessageTarget>(bridge_.get(), this);
  hwnd_ = platform::RegisterWindowTarget(target);
  Targets()[this] = TargetRecord{std::move(target)};
}

// Calling it again does nothing more, since hwnd_ is null and the record is gone.
void CWnd::Unregister() {
  if (hwnd_) platform::UnregisterWindowTarget(hwnd_);
  hwnd_ = nullptr;
  auto it = Targets().find(this);
  if (it != Targets().end()) {
    it->second.target->Forget();
    Targets().erase(it);
  }
  // A window that is gone gets no more timer ticks nor the messages still queued for it
  // (nothing can be posted to it any more: its target is forgotten above).
  if (bridge_) {
    for (const auto& [id, qtId] : timers_) bridge_->killTimer(qtId);
    QCoreApplication::removePostedEvents(bridge_.get());
  }
  timers_.clear();
}

// Makes a plain QWidget that the framework paints (ownerPaints_ sends Paint to OnEraseBkgnd and
// OnPaint) and owns. Always returns true. A hidden top-level needs no hide(), because a new
// top-level QWidget stays unshown until show().
bool CWnd::CreateWnd(CWnd* parent, const RECT& rect, UINT id, bool visible) {
  platform::ui::EnsureApplication();
  auto* widget = new QWidget(parent ? parent->Widget() : nullptr);
  widget->setGeometry(platform::ui::ToQRect(rect));
  Attach(widget, id);
  ownerPaints_ = true;
  ownsWidget_ = true;
  if (visible) {
    widget->show();
  } else if (parent != nullptr) {
    widget->hide();  // a child not hidden explicitly would show with its parent
  }
  return true;
}

QWidget* CWnd::CreateFromTemplate(const DialogControl& control, QWidget* parent) {
  return platform::ui::MakeTemplateWidget(control, parent);
}

// Register runs first so bridge_ exists before it is installed as the filter. An id of 0 keeps the
// current id_. Mouse tracking delivers MouseMove without a button held. With the bridge as
// context, the destroyed connection ends when the bridge is destroyed.
void CWnd::Attach(QWidget* widget, UINT id) {
  Register();
  widget_ = widget;
  if (id) id_ = id;
  WidgetMap()[widget] = this;
  widget->setMouseTracking(true);
  widget->installEventFilter(bridge_.get());
  QObject::connect(widget, &QObject::destroyed, bridge_.get(), [this, widget] { WidgetDestroyed(widget); });
  PreSubclassWindow();
}

// Takes over the widget of an existing child CWnd with that id. The old CWnd loses its filter, map
// entry and widget_, so events reach only this one. Its destroyed connection remains, but
// WidgetDestroyed ignores it because its widget_ is now null.
bool CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  CWnd* existing = parent ? parent->GetDlgItem(id) : nullptr;
  if (!existing || !existing->Widget()) return false;
  QWidget* widget = existing->Widget();
  existing->widget_->removeEventFilter(existing->bridge_.get());
  WidgetMap().erase(widget);
  existing->widget_ = nullptr;
  Attach(widget, id);
  return true;
}

// Runs when Qt deletes the widget on its own, for example together with its parent.
void CWnd::WidgetDestroyed(QWidget* widget) {
  // DestroyWindow (or a take-over by another object) has let go of the widget already.
  if (widget_.data() != widget) return;
  if (platform::ui::g_capture == this) platform::ui::g_capture = nullptr;
  WidgetMap().erase(widget);
  OnDestroy();
  Unregister();
}

// The destroyed connection is cut first so WidgetDestroyed cannot run OnDestroy a second time.
// widget_ is null while OnDestroy runs. The widget is deleted last, after Unregister has stopped
// timers and dropped queued events.
void CWnd::DestroyWindow() {
  if (!widget_) return;
  QWidget* widget = widget_;
  widget->removeEventFilter(bridge_.get());
  QObject::disconnect(widget, &QObject::destroyed, bridge_.get(), nullptr);  // OnDestroy runs once, here
  WidgetMap().erase(widget);
  widget_ = nullptr;
  OnDestroy();
  Unregister();
  delete widget;
}

CWnd* CWnd::FromHandle(HWND hwnd) { return FindFrameworkWindow(hwnd); }

// Linear in the number of registered windows; returns nullptr when no window has that handle.
CWnd* FindFrameworkWindow(HWND hwnd) {
  for (auto& [wnd, record] : Targets())
    if (wnd->GetSafeHwnd() == hwnd) return const_cast<CWnd*>(wnd);
  return nullptr;
}

// Only widgets attached through Attach are found; inner widgets of a control give nullptr.
CWnd* CWnd::FromWidget(const QWidget* widget) {
  auto it = WidgetMap().find(widget);
  return it == WidgetMap().end() ? nullptr : it->second;
}

// Walks Qt parents, skipping widgets without a CWnd. A button inside a QGroupBox inside a dialog
// gets the dialog, unless the group box itself is attached.
CWnd* CWnd::GetParent() const {
  for (QWidget* w = widget_ ? widget_->parentWidget() : nullptr; w; w = w->parentWidget())
    if (CWnd* wnd = FromWidget(w)) return wnd;
  return nullptr;
}

// findChildren searches all descendants, so grandchildren count too. The first match in
// findChildren order wins, and this window itself is skipped.
CWnd* CWnd::GetDlgItem(UINT id) const {
  if (!widget_) return nullptr;
  for (QWidget* child : widget_->findChildren<QWidget*>()) {
    CWnd* wnd = FromWidget(child);
    if (wnd && wnd->id_ == id && wnd != this) return wnd;
  }
  return nullptr;
}

void CWnd::GetClientRect(RECT* rect) const {
  *rect = widget_ ? RECT{0, 0, widget_->width(), widget_->height()} : RECT{};
}

// A top-level reports its frame geometry, title bar included; a child reports its widget area in
// screen coordinates.
void CWnd::GetWindowRect(RECT* rect) const {
  if (!widget_) { *rect = RECT{}; return; }
  const QPoint origin = widget_->mapToGlobal(QPoint(0, 0));
  const QWidget* frameOf = widget_->isWindow() ? widget_.data() : nullptr;
  if (frameOf) {
    const QRect frame = frameOf->frameGeometry();
    *rect = platform::ui::FromQRect(frame);
    return;
  }
  *rect = RECT{origin.x(), origin.y(), origin.x() + widget_->width(), origin.y() + widget_->height()};
}

// Both corners are converted separately, so a moved rectangle keeps its size.
void CWnd::ScreenToClient(RECT* rect) const {
  POINT tl{rect->left, rect->top}, br{rect->right, rect->bottom};
  ScreenToClient(&tl);
  ScreenToClient(&br);
  *rect = RECT{tl.x, tl.y, br.x, br.y};
}

void CWnd::ScreenToClient(POINT* point) const {
  if (!widget_) return;
  const QPoint p = widget_->mapFromGlobal(QPoint(point->x, point->y));
  *point = POINT{p.x(), p.y()};
}

void CWnd::ClientToScreen(POINT* point) const {
  if (!widget_) return;
  const QPoint p = widget_->mapToGlobal(QPoint(point->x, point->y));
  *point = POINT{p.x(), p.y()};
}

// Qt clamps geometry to the minimum and maximum size, so a fixed-size top-level gets its new fixed
// size first. A 400x300 fixed dialog moved with 500x350 becomes fixed at 500x350.
void CWnd::MoveWindow(int x, int y, int cx, int cy, bool repaint) {
  if (!widget_) return;
  // A window of fixed size (a dialog) keeps a fixed size, the new one.
  if (widget_->isWindow() && widget_->minimumSize() == widget_->maximumSize()) widget_->setFixedSize(cx, cy);
  widget_->setGeometry(x, y, cx, cy);
  if (repaint) widget_->update();
}

void CWnd::ShowWindow(bool show) { if (widget_) widget_->setVisible(show); }
bool CWnd::IsWindowVisible() const { return widget_ && widget_->isVisible(); }
void CWnd::EnableWindow(bool enable) { if (widget_) widget_->setEnabled(enable); }
// Also reports disabled while modalDepth_ is non-zero.
bool CWnd::IsWindowEnabled() const { return widget_ && widget_->isEnabled() && modalDepth_ == 0; }
void CWnd::Invalidate() { if (widget_) widget_->update(); }
void CWnd::UpdateWindow() { if (widget_ && widget_->isVisible()) widget_->repaint(); }

// RECT right and bottom are exclusive: {10,20,110,70} becomes QRect(10,20,100,50). A visible
// widget repaints now; a hidden one only gets the area scheduled.
void CWnd::RedrawWindow(const RECT& rect) {
  if (!widget_) return;
  const QRect area(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  if (widget_->isVisible()) widget_->repaint(area);
  else widget_->update(area);
}

// The text goes, in this order, to the window title of a top-level, a "text" property, a
// "plainText" property with CRLF turned into LF, or else the window title. GetWindowText reads the
// same places.
void CWnd::SetWindowText(const std::string& text) {
  if (!widget_) return;
  const QString s = QString::fromStdString(text);
  if (widget_->isWindow()) widget_->setWindowTitle(s);
  else if (widget_->metaObject()->indexOfProperty("text") >= 0) widget_->setProperty("text", s);
  else if (widget_->metaObject()->indexOfProperty("plainText") >= 0)
    widget_->setProperty("plainText", QString(s).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  else widget_->setWindowTitle(s);  // plain framework windows keep their text here
  widget_->update();
}

// A plain-text widget reads back LF line ends, so "a\r\nb" set through SetWindowText returns as
// "a\nb". QComboBox has no "text" property, so it reaches the currentText case.
std::string CWnd::GetWindowText() const {
  if (!widget_) return {};
  if (widget_->isWindow()) return widget_->windowTitle().toStdString();
  if (widget_->metaObject()->indexOfProperty("text") >= 0) return widget_->property("text").toString().toStdString();
  if (widget_->metaObject()->indexOfProperty("plainText") >= 0)
    return widget_->property("plainText").toString().toStdString();
  if (auto* combo = qobject_cast<QComboBox*>(widget_.data())) return combo->currentText().toStdString();
  return widget_->windowTitle().toStdString();
}

void CWnd::SetFocus() { if (widget_) widget_->setFocus(Qt::OtherFocusReason); }
bool CWnd::HasFocus() const { return widget_ && widget_->hasFocus(); }

// The visible state is read before the flag changes, so the window is shown again only if it was
// shown before.
void CWnd::SetFrameless(bool frameless) {
  if (!widget_) return;
  const bool visible = widget_->isVisible();
  widget_->setWindowFlag(Qt::FramelessWindowHint, frameless);
  if (visible) widget_->show();  // changing flags hides a window
}

void CWnd::SetTopMost(bool topMost) {
  if (!widget_) return;
  // Told to the window as it is (on X11 the desktop's "above" state): QWidget::setWindowFlag
  // would hide and re-create a shown window, which gets a new id and place.
  Qt::WindowFlags flags = widget_->windowFlags();
  // If no native window exists yet, the overridden flags apply when it is created.
  flags.setFlag(Qt::WindowStaysOnTopHint, topMost);
  widget_->overrideWindowFlags(flags);
  if (QWindow* window = widget_->windowHandle()) window->setFlags(flags);
}

bool CWnd::IsTopMost() const { return widget_ && widget_->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void CWnd::SetIcon(const QIcon& icon) { if (widget_) widget_->window()->setWindowIcon(icon); }

// Moves the top-level that holds the widget. Returns false without a native window or when the
// platform refuses the move.
bool CWnd::StartWindowDrag() {
  QWindow* window = widget_ ? widget_->window()->windowHandle() : nullptr;
  return window && window->startSystemMove();
}

bool CWnd::SetWindowRgn(const CRgn& region, bool redraw) {
  if (!widget_ || !region.IsValid()) return false;
  if (region.Region().isEmpty()) {
    // An empty region hides the whole window; Qt treats an empty mask as "no mask".
    widget_->setMask(QRegion(-1, -1, 1, 1));
  } else {
    widget_->setMask(region.Region());
  }
  widget_->setProperty("morvaneRegion", true);
  if (redraw) widget_->update();
  return true;
}

int CWnd::GetWindowRgn(CRgn* region) const {
  if (!widget_ || !widget_->property("morvaneRegion").toBool()) return RGN_ERROR;
  QRegion mask = widget_->mask();
  if (mask == QRegion(-1, -1, 1, 1)) mask = QRegion();
  if (region) region->SetRegion(mask);
  return CRgn(mask).Kind();
}

// g_capture changes even when the pointer is not grabbed (hidden widget or offscreen). The
// previous holder is told it lost capture, but setting capture on the same window again notifies
// no one. Returns the previous holder.
CWnd* CWnd::SetCapture() {
  CWnd* previous = std::exchange(platform::ui::g_capture, this);
  // The pointer follows the window that holds the capture (not available offscreen).
  if (widget_ && widget_->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen"))
    widget_->grabMouse();
  if (previous && previous != this) previous->OnCaptureChanged(this);
  return previous;
}

CWnd* CWnd::GetCapture() { return platform::ui::g_capture; }

// Always returns true. The old holder, if any, is told with null that capture has ended.
bool CWnd::ReleaseCapture() {
  CWnd* previous = std::exchange(platform::ui::g_capture, nullptr);
  if (!previous) return true;
  if (previous->widget_ && QGuiApplication::platformName() != QLatin1String("offscreen"))
    previous->widget_->releaseMouse();
  previous->OnCaptureChanged(nullptr);
  return true;
}

// widgetAt finds the topmost widget at the point; the walk up returns the innermost framework
// window containing it.
CWnd* CWnd::WindowFromPoint(POINT screen) {
  for (QWidget* w = QApplication::widgetAt(QPoint(screen.x, screen.y)); w; w = w->parentWidget())
    if (CWnd* wnd = FromWidget(w)) return wnd;
  return nullptr;
}

bool CWnd::HasActiveWindow() { return QApplication::activeWindow() != nullptr; }

// The flag is checked in Dispatch on DragEnter and Drop.
void CWnd::DragAcceptFiles(bool accept) {
  acceptsFiles_ = accept;
  if (widget_) widget_->setAcceptDrops(accept);
}

// An existing timer with the same id is replaced. Returns 0 without a bridge or when Qt's
// startTimer fails (it returns 0). Ticks arrive through WindowBridge::event.
UINT CWnd::SetTimer(UINT id, UINT elapseMs) {
  if (!bridge_) return 0;
  KillTimer(id);
  const int qtId = bridge_->startTimer(static_cast<int>(elapseMs));
  if (qtId == 0) return 0;
  timers_[id] = qtId;
  return id;
}

// Linear in the number of timers; 0 for an id not running.
UINT CWnd::TimerIdOf(int qtId) const {
  for (const auto& [id, running] : timers_)
    if (running == qtId) return id;
  return 0;
}

// Returns false for an id that is not running.
bool CWnd::KillTimer(UINT id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  bridge_->killTimer(it->second);
  timers_.erase(it);
  return true;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(hwnd_, message, wParam, lParam);
}

bool CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(hwnd_, message, wParam, lParam) != FALSE;
}

// For WM_SYSCOMMAND the low four bits are masked, so 0xF032 counts as SC_MAXIMIZE. The window's
// own action runs only if OnSysCommand left passToWidget_ set. restoringState_ is true while show*
// runs, so handlers called from it can tell where the change came from.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      return OnCommand(wParam, lParam);
    case WM_TIMER:
      OnTimer(static_cast<UINT>(wParam));
      return 0;
    case WM_CLOSE:
      // Closes the top-level that contains the widget, even when this window is a child.
      if (widget_) widget_->window()->close();  // through OnClose, like the close box
      return 0;
    case WM_SYSCOMMAND:
      passToWidget_ = false;
      OnSysCommand(static_cast<UINT>(wParam & 0xFFF0), lParam);
      if (passToWidget_ && widget_) {
        QWidget* window = widget_->window();
        switch (wParam & 0xFFF0) {
          case SC_MAXIMIZE: restoringState_ = true; window->showMaximized(); restoringState_ = false; break;
          case SC_MINIMIZE: restoringState_ = true; window->showMinimized(); restoringState_ = false; break;
          case SC_RESTORE: restoringState_ = true; window->showNormal(); restoringState_ = false; break;
          case SC_CLOSE: window->close(); break;
          default: break;
        }
      }
      return 0;
    default:
      // Mouse and key messages sent or posted to a window arrive as real input.
      if (platform::ui::IsMouseMessage(message) || platform::ui::IsKeyMessage(message))
        platform::ui::DeliverInputMessage(widget_, message, wParam, lParam);
      return 0;
  }
}

void CWnd::OnPaint(CDC&) { Default(); }
// Fills the whole client rect with the button-face colour, whatever the paint rect, and reports
// the background as erased.
BOOL CWnd::OnEraseBkgnd(CDC& dc) {
  RECT rc;
  GetClientRect(&rc);
  dc.FillSolidRect(rc, GetSysColor(COLOR_BTNFACE));
  return TRUE;
}
// Mouse, focus and paint defaults call Default(). OnSize and OnTimer do nothing. OnCommand and
// OnKeyDown return FALSE, so Dispatch leaves key presses to the widget.
void CWnd::OnLButtonDown(UINT, POINT) { Default(); }
void CWnd::OnLButtonUp(UINT, POINT) { Default(); }
void CWnd::OnLButtonDblClk(UINT, POINT) { Default(); }
void CWnd::OnRButtonUp(UINT, POINT) { Default(); }
void CWnd::OnMouseMove(UINT, POINT) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) {}
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnSetFocus() { Default(); }
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnTimer(UINT) {}
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnKeyDown(UINT) { return FALSE; }

// wParam carries the id in its low word and the code in its high word: id 1001 with BN_CLICKED
// gives 0x000003E9. The send is synchronous; without a framework parent nothing is sent.
void CWnd::NotifyParent(WORD code) {
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(id_), code), reinterpret_cast<LPARAM>(hwnd_));
}

// Re-entrant: a handler that runs a nested loop (a pop-up menu) sees more events of this
// window meanwhile; their Default() must not decide what becomes of the outer event (a
// context menu passed on to the parent window opened a second menu).
bool CWnd::Dispatch(QEvent* event) {
  // Puts back the outer passToWidget_ on every return path.
  struct Restore {
    bool& flag;
    const bool outer;
    ~Restore() { flag = outer; }
  } restore{passToWidget_, passToWidget_};
  passToWidget_ = false;
  // Top-level events are offered first; when DispatchTopLevel claims one, handled is the answer.
  if (bool handled = false; DispatchTopLevel(event, handled)) return handled;
  switch (event->type()) {
    case QEvent::Paint: {
      // Only framework-painted windows paint here; others keep their widget's own painting. The
      // background is erased before every OnPaint, and the paint rect is the event's update rect.
      if (!ownerPaints_) return false;
      QPainter painter(widget_);
      CDC dc(&painter);
      dc.SetPaintRect(platform::ui::FromQRect(static_cast<QPaintEvent*>(event)->rect()));
      OnEraseBkgnd(dc);
      OnPaint(dc);
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Only the left button is mapped; other presses go to the widget.
      if (e->button() == Qt::LeftButton) OnLButtonDown(FlagsOf(e), PointOf(e->position()));
      else passToWidget_ = true;
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Left and right releases are mapped; others go to the widget.
      if (e->button() == Qt::LeftButton) OnLButtonUp(FlagsOf(e), PointOf(e->position()));
      else if (e->button() == Qt::RightButton) OnRButtonUp(FlagsOf(e), PointOf(e->position()));
      else passToWidget_ = true;
      break;
    }
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::LeftButton) OnLButtonDblClk(FlagsOf(e), PointOf(e->position()));
      else passToWidget_ = true;
      break;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Every move goes to OnMouseMove; whether the widget sees it depends on passToWidget_.
      OnMouseMove(FlagsOf(e), PointOf(e->position()));
      break;
    }
    case QEvent::FocusOut:
      // The window gaining focus is not known here, so it is passed as nullptr.
      OnKillFocus(nullptr);
      break;
    case QEvent::FocusIn:
      OnSetFocus();
      break;
    case QEvent::Resize:
      OnSize(0, widget_->width(), widget_->height());
      // Always returns false so the widget and its layout still see the resize.
      return false;
    case QEvent::DragEnter: {
      auto* e = static_cast<QDragEnterEvent*>(event);
      // The drag is accepted only when the data carries local files and file drops are switched
      // on.
      if (!acceptsFiles_ || !e->mimeData() || platform::ui::DroppedLocalFiles(*e->mimeData()).empty()) return false;
      e->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      if (!acceptsFiles_ || !e->mimeData()) return false;
      const auto files = platform::ui::DroppedLocalFiles(*e->mimeData());
      if (files.empty()) return false;
      e->acceptProposedAction();
      OnDropFiles(files, POINT{static_cast<LONG>(e->position().x()), static_cast<LONG>(e->position().y())});
      return true;
    }
    case QEvent::KeyPress:
      // Passes Qt's key code, not a VK_ code: Escape arrives as Qt::Key_Escape (0x01000000), not
      // VK_ESCAPE (0x1B).
      return OnKeyDown(static_cast<UINT>(static_cast<QKeyEvent*>(event)->key())) != FALSE;
    default:
      return false;
  }
  // True stops the widget. It is false when a handler set passToWidget_ or the button was not
  // mapped.
  return !passToWidget_;
}
