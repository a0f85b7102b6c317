// Internal: the QObject that carries a CWnd's Qt events, posted messages and timers.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include <QEvent>
#include <QObject>

#include "platform/base/messages.h"
#include "platform/base/mutex.h"

class CWnd;

namespace platform::ui {

class MessageEvent : public QEvent {
 public:
  static QEvent::Type TypeId();
  explicit MessageEvent(const Message& message) : QEvent(TypeId()), message(message) {}
  Message message;
};

// A SendMessage from another thread, waiting for the window's thread to answer. The call
// ends with 0 when the event is dropped unanswered (the window went away first).
class SendCall {
 public:
  void Finish(LRESULT result);
  LRESULT Wait();

 private:
  platform::Mutex mutex_;
  std::condition_variable done_;
  bool finished_ GUARDED_BY(mutex_) = false;
  LRESULT result_ GUARDED_BY(mutex_) = 0;
};

class SendEvent : public QEvent {
 public:
  static QEvent::Type TypeId();
  SendEvent(const Message& message, std::shared_ptr<SendCall> call)
      : QEvent(TypeId()), message(message), call(std::move(call)) {}
  ~SendEvent() override { call->Finish(0); }
  Message message;
  std::shared_ptr<SendCall> call;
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
// A send from another thread is posted the same way and waited for, unless the sender holds
// a lock (it could be the one the window's thread is waiting for): then it is refused.
class QtMessageTarget : public IMessageTarget {
 public:
  QtMessageTarget(WindowBridge* bridge, CWnd* owner) : bridge_(bridge), owner_(owner) {}
  bool Post(const Message& message) override;
  LRESULT Send(const Message& message) override;
  void* NativeWindow() override;
  void Forget();

 private:
  platform::Mutex mutex_;
  WindowBridge* bridge_ GUARDED_BY(mutex_);
  CWnd* owner_ GUARDED_BY(mutex_) = nullptr;
};

}  // namespace platform::ui
