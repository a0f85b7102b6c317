/*
 * Looks up a file's type in Qt's MIME database. A local path must be an existing file and is
 * matched by content and name; any other path is matched by extension only.
 */
#include "platform/ui/file_types.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace platform::ui {

std::optional<FileType> FileTypeOf(const std::string& path, bool local) {
  const QMimeDatabase database;
  const QFileInfo info(QString::fromStdString(path));
  if (local && !info.isFile()) return std::nullopt;
  const QMimeType type =
      local ? database.mimeTypeForFile(info) : database.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
  FileType result;
  if (type.isValid() && !type.isDefault()) {
    result.name = type.comment().toStdString();
    result.mimeType = type.name().toStdString();
    result.icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    return result;
  }
  // Unknown types fall back to the upper-cased suffix followed by the label, so "x.dat" starts
  // with "DAT".
  const QString suffix = info.suffix().toUpper();
  result.name = (suffix.isEmpty() ? QStringLiteral("文件") : suffix + QStringLiteral(" 文件")).toStdString();
  return result;
}

}  // namespace platform::ui
