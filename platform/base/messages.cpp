#include "platform/base/messages.h"

#include <atomic>
#include <chrono>
#include <unordered_map>

namespace platform {
namespace {
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, std::shared_ptr<IMessageTarget>> targets;
  std::uintptr_t next = 0x10000;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}
}  // namespace

HWND RegisterWindowTarget(std::shared_ptr<IMessageTarget> target) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  const std::uintptr_t id = (r.next += 4);
  r.targets.emplace(id, std::move(target));
  return reinterpret_cast<HWND>(id);
}

void UnregisterWindowTarget(HWND hwnd) {
  Registry& r = TheRegistry();
  std::shared_ptr<IMessageTarget> released;
  std::lock_guard lock(r.mutex);
  auto it = r.targets.find(reinterpret_cast<std::uintptr_t>(hwnd));
  if (it == r.targets.end()) return;
  released = std::move(it->second);
  r.targets.erase(it);
}

std::shared_ptr<IMessageTarget> FindWindowTarget(HWND hwnd) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.targets.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == r.targets.end() ? nullptr : it->second;
}

bool MessageQueueTarget::Post(const Message& message) {
  {
    platform::MutexLock lock(mutex_);
    queue_.push_back(message);
  }
  cv_.notify_one();
  return true;
}

LRESULT MessageQueueTarget::Send(const Message& message) {
  return handler_ ? handler_(message) : 0;
}

bool MessageQueueTarget::Take(Message* out, DWORD timeoutMs) {
  platform::MutexLock lock(mutex_);
  auto ready = [this]() REQUIRES(mutex_) { return !queue_.empty(); };
  if (timeoutMs == INFINITE)
    lock.Wait(cv_, ready);
  else if (!lock.WaitFor(cv_, std::chrono::milliseconds(timeoutMs), ready))
    return false;
  *out = queue_.front();
  queue_.pop_front();
  return true;
}

int MessageQueueTarget::DispatchPending() {
  int count = 0;
  Message m;
  while (Take(&m, 0)) {
    if (handler_) handler_(m);
    ++count;
  }
  return count;
}

std::size_t MessageQueueTarget::Pending() const {
  platform::MutexLock lock(mutex_);
  return queue_.size();
}

}  // namespace platform

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto target = platform::FindWindowTarget(hwnd);
  if (!target) return FALSE;
  return target->Post({hwnd, message, wParam, lParam}) ? TRUE : FALSE;
}

BOOL PostMessageWithData(HWND hwnd, UINT message, WPARAM wParam, std::shared_ptr<const void> data) {
  auto target = platform::FindWindowTarget(hwnd);
  if (!target) return FALSE;
  const auto lParam = reinterpret_cast<LPARAM>(data.get());
  return target->Post({hwnd, message, wParam, lParam, std::move(data)}) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto target = platform::FindWindowTarget(hwnd);
  return target ? target->Send({hwnd, message, wParam, lParam}) : 0;
}

BOOL IsWindow(HWND hwnd) { return platform::FindWindowTarget(hwnd) ? TRUE : FALSE; }
