#include "toolkit/engine/engine_open.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/happens_before.h"
#include "platform/base/log.h"
#include "platform/media/base/network_address.h"

namespace toolkit {
namespace {
bool OpensFromTheNetwork(std::string_view address) {
  if (address.starts_with("file:")) address.remove_prefix(5);
  return IsNetworkAddress(address);
}

bool OnTheApplicationThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && application->thread() == QThread::currentThread();
}

bool IsUserInput(const QObject* receiver, const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
      return true;
    case QEvent::Close:
      return receiver->isWindowType();  // the window system's close box
    default:
      return false;
  }
}
}  // namespace

// The user's input during a network open: taken from the application before any window
// sees it, kept in its order, and sent to the same receivers afterwards.
class HeldInput : public QObject {
 public:
  explicit HeldInput(std::function<void()> onCloseRequest) : onCloseRequest_(std::move(onCloseRequest)) {}

  bool eventFilter(QObject* receiver, QEvent* event) override {
    platform::TakenOver(event);  // an application filter sees posted events before their receiver
    if (!holding_ || !IsUserInput(receiver, event)) return false;
    events_.emplace_back(receiver, event->clone());
    if (event->type() == QEvent::Close && onCloseRequest_) onCloseRequest_();
    return true;
  }

  void StopHolding() {
    holding_ = false;
    QCoreApplication::instance()->removeEventFilter(this);
  }

  void Deliver() {
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> events;
    events.swap(events_);
    for (auto& [receiver, event] : events)
      if (receiver) QCoreApplication::sendEvent(receiver, event.get());
  }

 private:
  std::function<void()> onCloseRequest_;
  bool holding_ = true;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> events_;
};

EngineOpener::EngineOpener() = default;
EngineOpener::~EngineOpener() = default;

int EngineOpener::OpenAddress(IVMPlayer* engine, const std::string& address) {
  if (!OpensFromTheNetwork(address) || !OnTheApplicationThread()) return engine->Open(address.c_str());
  if (opening_) {
    MORVANE_LOG(engine, Warning, "Open %s: refused while another network open is under way",
                platform::log::WithoutCredentials(address).c_str());
    return kPlayerNotNow;
  }
  DeliverDeferredInput();  // what an earlier open held back comes first
  opening_ = true;
  auto held = std::make_shared<HeldInput>(onCloseRequest_);
  QCoreApplication::instance()->installEventFilter(held.get());
  int result = kPlayerFailed;
  QEventLoop loop;
  std::thread worker([&] {
    result = engine->Open(address.c_str());
    // A plain event (the loop ends on it), so nothing of Qt's is shared with this thread
    // after the post. The join below orders `result`.
    QCoreApplication::postEvent(&loop, new QEvent(QEvent::Quit));
  });
  loop.exec();
  worker.join();
  held->StopHolding();
  opening_ = false;
  held_ = held;
  // Unless the caller hands the input over first, it goes at the loop's next turn.
  QTimer::singleShot(0, held.get(), [held] { held->Deliver(); });
  return result;
}

void EngineOpener::DeliverDeferredInput() {
  if (const std::shared_ptr<HeldInput> held = std::exchange(held_, nullptr)) held->Deliver();
}

}  // namespace toolkit
