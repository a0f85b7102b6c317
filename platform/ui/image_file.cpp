/*
 * Reads an image. A .bmp or .png file goes to its own reader with format probing off; other
 * suffixes, or a failed read, use QImage's general loading.
 */
#include "platform/ui/image_file.h"

#include <QFileInfo>
#include <QImageReader>

namespace platform::ui {

QImage ReadImageFile(const QString& path) {
  const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
  if (suffix == "bmp" || suffix == "png") {
    QImageReader reader(path, suffix);
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (!image.isNull()) return image;
  }
  return QImage(path);
}

}  // namespace platform::ui
