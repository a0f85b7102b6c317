// .cur cursor files: the first cursor's image and hot spot, read from untrusted bytes.
#pragma once

#include <optional>
#include <string_view>

#include <QImage>

namespace platform::ui {
struct CursorFile {
  QImage image;
  int hotspotX = 0;
  int hotspotY = 0;
};
// Reads a .cur file's first cursor with its hot spot; nullopt for anything malformed.
std::optional<CursorFile> ParseCursorFile(std::string_view bytes);
}  // namespace platform::ui
