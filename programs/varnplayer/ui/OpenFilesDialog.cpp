/*
 * Turns a "name|patterns|...||" filter into Qt's filter list and asks for several existing files
 * with it, starting in the given folder when that folder exists.
 */
#include "programs/varnplayer/ui/OpenFilesDialog.h"

#include <filesystem>

#include <QFileDialog>

namespace varnplayer {

QStringList FilterList(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  // Reads names and patterns in pairs: "Video|*.avi;*.mpg|All|*.*||" gives "Video (*.avi *.mpg)"
  // and "All (*.*)", and the empty name after the pairs stops the loop.
  for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
    if (parts[k].isEmpty()) break;
    QString patterns = parts[k + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[k] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters;
}

std::vector<std::string> AskMediaFiles(QWidget* parent, const std::string& filter, const std::string& startFolder) {
  std::error_code ec;
  // A missing folder, a file, or a failing check leaves the folder empty, and the dialog then
  // picks its own. A cancelled dialog yields an empty vector.
  const QString folder =
      std::filesystem::is_directory(startFolder, ec) ? QString::fromStdString(startFolder) : QString();
  const QStringList picked =
      QFileDialog::getOpenFileNames(parent, QString(), folder, FilterList(filter).join(QStringLiteral(";;")));
  std::vector<std::string> files;
  for (const QString& path : picked) files.push_back(path.toStdString());
  return files;
}

}  // namespace varnplayer
