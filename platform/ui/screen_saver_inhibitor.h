// Keeps the desktop's screen saver away while a video plays (org.freedesktop.ScreenSaver).
#pragma once

#include <cstdint>
#include <string>

namespace platform::ui {

class ScreenSaverInhibitor {
 public:
  explicit ScreenSaverInhibitor(std::string application) : application_(std::move(application)) {}
  ~ScreenSaverInhibitor() { Set(false); }
  ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
  ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

  // Asks for (or gives back) the inhibition; nothing changes when it already is so. Without a
  // session bus the request is remembered as wanted but nothing is held.
  void Set(bool inhibit);

 private:
  std::string application_;
  bool wanted_ = false;
  std::uint32_t cookie_ = 0;
};

}  // namespace platform::ui
