// Screenshots of windows under test, written to screenshots/varnplayer/ beside the programs.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/window.h"

namespace varnplayer_test {

// Grabs the window's widget to <program dir>/../screenshots/varnplayer/<name>.png, with the
// program dir taken from MORVANE_PROGRAM_DIR or else the working directory; the path is returned
// even when the window has no widget and nothing is saved.
inline std::filesystem::path SaveScreenshot(CWnd& window, const std::string& name) {
  const char* programs = std::getenv("MORVANE_PROGRAM_DIR");
  const std::filesystem::path folder =
      std::filesystem::path(programs ? programs : ".") / ".." / "screenshots" / "varnplayer";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / (name + ".png");
  if (window.Widget()) window.Widget()->grab().save(QString::fromStdString(file.string()));
  return file;
}

}  // namespace varnplayer_test
