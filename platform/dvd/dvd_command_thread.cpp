#include "platform/dvd/dvd_command_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace platform::dvd {

struct DvdCommandThread::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::function<bool()> command;  // the one to run next
  std::optional<bool> result;     // of the one run last
  bool quit = false;
  bool abandoned = false;         // a command was given up on: the thread may never come back
};

DvdCommandThread::DvdCommandThread() : shared_(std::make_shared<Shared>()) {
  thread_ = std::thread([shared = shared_] {
    std::unique_lock lock(shared->mutex);
    for (;;) {
      shared->wake.wait(lock, [&] { return shared->quit || shared->command; });
      if (!shared->command) return;
      auto command = std::exchange(shared->command, nullptr);
      lock.unlock();
      const bool result = command();
      command = nullptr;  // what it keeps alive goes with it
      lock.lock();
      shared->result = result;
      shared->wake.notify_all();
    }
  });
}

DvdCommandThread::~DvdCommandThread() {
  bool abandoned;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->quit = true;
    abandoned = shared_->abandoned;
  }
  shared_->wake.notify_all();
  if (abandoned) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

bool DvdCommandThread::Run(std::function<bool()> command, const std::function<bool()>& stuck) {
  std::unique_lock lock(shared_->mutex);
  if (shared_->abandoned) return false;
  shared_->result.reset();
  shared_->command = std::move(command);
  shared_->wake.notify_all();
  // Checked now and then: a command that does not come back never wakes this wait.
  while (!shared_->wake.wait_for(lock, std::chrono::milliseconds(50), [&] { return shared_->result.has_value(); })) {
    lock.unlock();
    const bool given_up = stuck();
    lock.lock();
    if (given_up && !shared_->result) {
      shared_->abandoned = true;
      return false;
    }
  }
  return *shared_->result;
}

}  // namespace platform::dvd
