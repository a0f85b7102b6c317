// Window handles and messages without a GUI toolkit.
//
// A window handle names a message target registered here. PostMessage is thread-safe and
// hands the message to the target's own queue (the target delivers it on its thread);
// SendMessage runs the target's procedure and returns its answer. The window framework
// registers its windows with a target that posts into the Qt event loop; code without a
// GUI (the engine's tests, worker components) uses MessageQueueTarget and pumps it.
// Crossing threads is a post: see docs/architecture/threads.md for when a send may wait.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <condition_variable>

#include "platform/base/mutex.h"
#include "platform/base/win_types.h"
#include "platform/base/sync.h"

namespace platform {

struct Message {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // Keeps what lParam points at alive for as long as the message (PostMessageWithData).
  std::shared_ptr<const void> data{};
};

class IMessageTarget {
 public:
  virtual ~IMessageTarget() = default;
  // Called from any thread; must not block for long. False when the target refuses.
  virtual bool Post(const Message& message) = 0;
  // Called on the caller's thread. A target whose procedure runs on another thread either
  // waits for it (only when the caller holds no lock) or refuses with 0.
  virtual LRESULT Send(const Message& message) = 0;
  // The toolkit object behind the handle (a QWidget* for the window framework's windows),
  // so other layers can parent their own widgets to it; null when there is none. Use it on
  // the window's thread.
  virtual void* NativeWindow() { return nullptr; }
};

// Registers a target and returns its new handle (never null, never reused in a process).
HWND RegisterWindowTarget(std::shared_ptr<IMessageTarget> target);
// After this returns, no further message reaches the target through the handle.
void UnregisterWindowTarget(HWND hwnd);
std::shared_ptr<IMessageTarget> FindWindowTarget(HWND hwnd);

// A target whose messages wait in a queue until a thread takes them (GetMessage style).
// The handler, when set, answers SendMessage and DispatchPending.
class MessageQueueTarget : public IMessageTarget {
 public:
  using Handler = std::function<LRESULT(const Message&)>;
  explicit MessageQueueTarget(Handler handler = {}) : handler_(std::move(handler)) {}

  bool Post(const Message& message) override;
  LRESULT Send(const Message& message) override;

  // Takes the oldest message, waiting up to timeoutMs (0: no wait). False when none came.
  bool Take(Message* out, DWORD timeoutMs);
  // Runs the handler for every queued message; returns how many ran.
  int DispatchPending();
  std::size_t Pending() const;

 private:
  Handler handler_;
  mutable platform::Mutex mutex_;
  std::condition_variable cv_;
  std::deque<Message> queue_ GUARDED_BY(mutex_);
};

}  // namespace platform

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posts a message whose lParam points at `data`, which lives as long as the message does.
BOOL PostMessageWithData(HWND hwnd, UINT message, WPARAM wParam, std::shared_ptr<const void> data);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hwnd);
