// What the desktop's MIME database says of a file: its type name, MIME type and icon.
#pragma once

#include <optional>
#include <string>

#include <QIcon>

namespace platform::ui {

struct FileType {
  std::string name;      // "MPEG video"; "DAT 文件" for a type the database does not know
  std::string mimeType;  // "video/mpeg"; empty for an unknown type
  QIcon icon;            // the icon theme's, null when the theme has none
};

// A local file is looked at (content and name) and must exist: nullopt otherwise. Other paths
// (a disc's tracks) are judged by their name only.
std::optional<FileType> FileTypeOf(const std::string& path, bool local);

}  // namespace platform::ui
