// Internal: the QObject that carries a CWnd's Qt events, posted messages and timers.
#pragma once

#include <mutex>

#include <QEvent>
#include <QObject>

#include "platform/base/messages.h"

class CWnd;

namespace platform::ui {

class MessageEvent : public QEvent {
 public:
  static QEvent::Type TypeId();
  explicit MessageEvent(const Message& message) : QEvent(TypeId()), message(message) {}
  Message message;
};

class WindowBridge : public QObject {
 public:
  explicit WindowBridge(CWnd* owner) : owner_(owner) {}
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  CWnd* owner_;
};

// Posts into the Qt event loop of the bridge's thread; the bridge is forgotten under the
// lock before it is destroyed, so posting from another thread never reaches a dead object.
class QtMessageTarget : public IMessageTarget {
 public:
  explicit QtMessageTarget(WindowBridge* bridge) : bridge_(bridge) {}
  bool Post(const Message& message) override;
  LRESULT Send(const Message& message) override;
  void* NativeWindow() override;
  void Forget();

 private:
  std::mutex mutex_;
  WindowBridge* bridge_;
  CWnd* owner_ = nullptr;
  friend class ::CWnd;
};

}  // namespace platform::ui
