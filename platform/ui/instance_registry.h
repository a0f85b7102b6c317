// Finding the programs' running instances across processes.
//
// Everything lives in $XDG_RUNTIME_DIR/morvanelumora (mode 0700). A named mutex is an
// flock'ed file. A main window with a caption listens on a Unix socket named after the
// caption; probing, command-line hand-over (WM_COPYDATA), posted commands and raising are
// small framed messages on it. Peers are accepted only with our user id, and a process is
// ended only when it runs our own program.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/win_defs.h"

class CWnd;

namespace platform::ui {

// The registry folder, created with mode 0700 when missing. Empty when it cannot be made.
std::filesystem::path InstanceFolder();
std::filesystem::path InstanceSocketPath(const std::string& caption);

// A process-wide named lock; the first holder owns it until destroyed.
class NamedMutex {
 public:
  explicit NamedMutex(const std::string& name);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;
  // True when another process (or object) already holds the name.
  bool AlreadyExists() const { return alreadyExists_; }

 private:
  int fd_ = -1;
  bool alreadyExists_ = false;
};

// Makes a captioned main window reachable by other processes while it lives. A raise
// request shows, raises and activates the window, or runs bringToFront when one is given
// (a program whose front is another of its windows at times).
class InstanceListener {
 public:
  InstanceListener(CWnd& window, const std::string& caption, std::function<void()> bringToFront = {});
  ~InstanceListener();
  bool IsListening() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct InstancePeer {
  pid_t pid = 0;
  uid_t uid = 0;
  std::filesystem::path socket;
};

// The peer listening for `caption`, when one runs under our user id.
std::optional<InstancePeer> FindInstanceWindow(const std::string& caption);
// Sends WM_NULL and waits at most timeoutMs for the answer.
bool ProbeInstance(const InstancePeer& peer, int timeoutMs);
// Hands a block to the peer's window as WM_COPYDATA; result receives its answer.
bool SendCopyData(const InstancePeer& peer, std::uintptr_t dwData, const std::string& bytes, int timeoutMs,
                  LRESULT* result = nullptr);
bool PostInstanceMessage(const InstancePeer& peer, UINT message, WPARAM wParam, LPARAM lParam, int timeoutMs);
// Brings the peer's window to the front.
bool RaiseInstance(const InstancePeer& peer, int timeoutMs);
// Ends the peer's process when it runs our program under our user id; false otherwise. It is
// asked to end first (it writes its settings as at the session's end; a stopped process is
// continued for that) and killed when it has not ended within graceMs.
bool TerminateInstance(const InstancePeer& peer, int graceMs = 3000);
// The grace a start gives a peer it ends: 3000 ms, or $MORVANE_END_GRACE_MS (tests).
int EndGraceMs();

}  // namespace platform::ui
