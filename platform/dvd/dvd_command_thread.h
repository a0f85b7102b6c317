// A thread that runs a navigator's commands one at a time, so that the caller can give up on
// one that does not come back (the navigation library looping inside a call) instead of
// waiting with it for ever.
#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace platform::dvd {

class DvdCommandThread {
 public:
  DvdCommandThread();
  // Joins the thread, or leaves it to run on when a command was given up on.
  ~DvdCommandThread();
  DvdCommandThread(const DvdCommandThread&) = delete;
  DvdCommandThread& operator=(const DvdCommandThread&) = delete;

  // Runs `command` on the thread and gives its result; false once `stuck` answers true while
  // waiting (the command keeps what it needs alive itself), and at once after that.
  bool Run(std::function<bool()> command, const std::function<bool()>& stuck);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace platform::dvd
