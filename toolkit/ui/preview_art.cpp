/*
 * Paints a fresh RGB32 image of the requested size: grey fill, then the white caption centred over
 * the whole rectangle.
 */
#include "toolkit/ui/preview_art.h"

#include <QPainter>

namespace toolkit {

QImage DrawNoPreviewPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(128, 128, 128));
  QPainter painter(&image);
  painter.setPen(Qt::white);
  painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("无预览"));
  return image;
}

}  // namespace toolkit
