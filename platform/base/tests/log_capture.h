// Turns log modules on for one test and collects the lines they write.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "platform/base/log.h"
#include "platform/base/mutex.h"

class LogCapture {
 public:
  explicit LogCapture(std::string_view setting) {
    platform::log::Configure(setting);
    platform::log::SetSink([this](std::string_view line) {
      platform::MutexLock lock(mutex_);
      text_ += line;
    });
  }
  ~LogCapture() {
    platform::log::SetSink({});
    platform::log::Reload();
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string Text() {
    platform::MutexLock lock(mutex_);
    return text_;
  }

 private:
  platform::Mutex mutex_;
  std::string text_ GUARDED_BY(mutex_);
};
