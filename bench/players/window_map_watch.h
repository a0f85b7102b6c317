// Watches an X display for top-level windows being mapped, to time how long a program takes
// to show its window. Without a window manager a program's window is a child of the root.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

struct xcb_connection_t;

namespace bench {

class WindowMapWatch {
 public:
  explicit WindowMapWatch(const std::string& display);
  ~WindowMapWatch();
  WindowMapWatch(const WindowMapWatch&) = delete;
  WindowMapWatch& operator=(const WindowMapWatch&) = delete;

  bool Connected() const { return connection_ != nullptr; }
  // Waits until a top-level window of the process (by _NET_WM_PID) is mapped; the moment it
  // was seen, or nothing when the limit passed first.
  bool WaitForMap(pid_t pid, std::chrono::milliseconds limit, std::chrono::steady_clock::time_point* mapped);

 private:
  pid_t WindowPid(unsigned window);
  xcb_connection_t* connection_ = nullptr;
  unsigned pidAtom_ = 0;
};

}  // namespace bench
