/*
 * Draws the play-source sheet's small pictures in code with QPainter and registers them under
 * their resource ids. Each drawing starts from a transparent square canvas, so only the shapes
 * drawn are opaque. RegisterSourceSheetArt registers a picture only when loading its id returns
 * nothing, so art already registered under the same id is kept.
 */
#include "programs/varnplayer/ui/source_art.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/ui/resources.h"

namespace varnplayer {
namespace {
QImage Canvas(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}
}  // namespace

QImage DrawSourceFileBitmap() {
  QImage image = Canvas(16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(60, 60, 90));
  p.setBrush(QColor(250, 250, 240));
  QPainterPath page;
  // The page outline cuts its top-right corner from (10,1) to (13,4).
  page.moveTo(3, 1);
  page.lineTo(10, 1);
  page.lineTo(13, 4);
  page.lineTo(13, 15);
  page.lineTo(3, 15);
  page.closeSubpath();
  p.drawPath(page);
  p.setPen(QColor(70, 110, 200));
  // Three text rules are drawn across the page at y = 6, 9 and 12.
  for (int y = 6; y <= 12; y += 3) p.drawLine(5, y, 11, y);
  return image;
}

QImage DrawSourceDiscBitmap() {
  QImage image = Canvas(16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient shine(8, 8, 7);
  shine.setColorAt(0, QColor(230, 230, 255));
  shine.setColorAt(0.6, QColor(170, 200, 240));
  shine.setColorAt(1, QColor(200, 160, 230));
  p.setPen(QColor(90, 90, 120));
  p.setBrush(shine);
  p.drawEllipse(QRectF(1, 1, 14, 14));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(6, 6, 4, 4));
  return image;
}

QImage DrawPlayIcon(int size) {
  QImage image = Canvas(size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 150, 60));
  p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
  QPolygonF triangle;
  // The corners are fractions of the size, so the triangle scales with it: at 16 they are (6.08,
  // 4.32), (12, 8) and (6.08, 11.68), pointing right inside the circle.
  triangle << QPointF(size * 0.38, size * 0.27) << QPointF(size * 0.75, size * 0.5) << QPointF(size * 0.38, size * 0.73);
  p.setBrush(Qt::white);
  p.drawPolygon(triangle);
  return image;
}

void RegisterSourceSheetArt() {
  if (platform::ui::LoadBitmapResource(141).isNull()) platform::ui::RegisterBitmapResource(141, DrawSourceFileBitmap());
  if (platform::ui::LoadBitmapResource(140).isNull()) platform::ui::RegisterBitmapResource(140, DrawSourceDiscBitmap());
  if (platform::ui::LoadIconResource(158).isNull())
    platform::ui::RegisterIconResource(158, QIcon(QPixmap::fromImage(DrawPlayIcon(16))));
}

}  // namespace varnplayer
