/*
 * Paints the player's pictures in code with QPainter. They are the idle picture, the about box
 * picture, the scaled program icon, and the menu bitmaps with their numbers. The rest are the
 * play-source sheet's 16 px file and disc pictures and its play icon. Each function draws on its
 * own new image and returns it, so calls share no state and need no order.
 */
#include "programs/varnplayer/ui/art.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "programs/varnplayer/ui/resource_ids.h"
#include "toolkit/ui/menu_art.h"

namespace varnplayer {
namespace {
QImage Canvas(int size) {
  // Straight (not premultiplied) ARGB, filled transparent so that every pixel left unpainted stays
  // see-through.
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}
}  // namespace


QImage DrawDefaultPicture() {
  QImage image(320, 240, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient stage(0, 0, 0, image.height());
  stage.setColorAt(0, QColor(24, 34, 52));
  stage.setColorAt(1, QColor(6, 8, 14));
  painter.fillRect(image.rect(), stage);
  // The ring's centre is (160, 102), 18 px above the middle. The caption band below it starts at y
  // 158, under the ring's bottom at 148.
  const QPointF centre(image.width() / 2.0, image.height() / 2.0 - 18);
  painter.setPen(QPen(QColor(120, 170, 230), 3));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(centre, 46, 46);
  QPainterPath play;
  play.moveTo(centre + QPointF(-16, -26));
  play.lineTo(centre + QPointF(28, 0));
  play.lineTo(centre + QPointF(-16, 26));
  play.closeSubpath();
  painter.fillPath(play, QColor(156, 211, 247));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(18);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(200, 215, 235));
  painter.drawText(QRectF(0, centre.y() + 56, image.width(), 30), Qt::AlignCenter, QStringLiteral("MorvaneLumora III"));
  return image;
}

QImage DrawAboutPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The gradient runs from the top-left corner to the bottom-right corner.
  QLinearGradient stage(0, 0, width, height);
  stage.setColorAt(0, QColor(24, 34, 52));
  stage.setColorAt(1, QColor(40, 80, 130));
  painter.fillRect(image.rect(), stage);
  // The ring and its play sign on the right, the name on the left.
  const double radius = height * 0.28;
  // For 396 x 216 this gives radius 60.48, centre (296.64, 108) and a 3.6 px pen, and the ring
  // ends 38.88 px from the right edge.
  const QPointF centre(width - radius - height * 0.18, height / 2.0);
  painter.setPen(QPen(QColor(120, 170, 230), height / 60.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(centre, radius, radius);
  QPainterPath play;
  play.moveTo(centre + QPointF(-radius * 0.35, -radius * 0.56));
  play.lineTo(centre + QPointF(radius * 0.6, 0));
  play.lineTo(centre + QPointF(-radius * 0.35, radius * 0.56));
  play.closeSubpath();
  painter.fillPath(play, QColor(156, 211, 247));
  // The name stays left of the ring: its font shrinks until it fits there.
  const QString name = QStringLiteral("MorvaneLumora III");
  // For 396 x 216 the name's box starts at (21.6, 64.8) and is 192.96 wide and 43.2 tall, ending
  // 21.6 px before the ring's left edge at 236.16.
  const QRectF text(height * 0.1, height * 0.3, centre.x() - radius - height * 0.2, height * 0.2);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  int size = height / 9;
  // The size is set before it is counted down, so a name that fits at height / 9 (24 px for 216)
  // keeps that size. Otherwise each round tries one pixel smaller, stopping at 9 px even if the
  // name is still too wide.
  do {
    font.setPixelSize(size);
  } while (--size > 8 && QFontMetricsF(font).horizontalAdvance(name) > text.width());
  painter.setFont(font);
  painter.setPen(QColor(230, 238, 248));
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
  // The subtitle uses height / 13 (16 px for 216) in a box moved down by the name box's height, so
  // it sits right below the name.
  font.setPixelSize(height / 13);
  font.setBold(false);
  painter.setFont(font);
  painter.setPen(QColor(180, 200, 225));
  painter.drawText(text.translated(0, height * 0.2), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("视频播放器"));
  return image;
}

// Every measure is a fraction of size: for 32 the pen is 2 px and the disc spans 1.92 to 30.08.
QImage DrawProgramIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(40, 90, 160));
  painter.setPen(QPen(QColor(156, 211, 247), size / 16.0));
  painter.drawEllipse(QRectF(size * 0.06, size * 0.06, size * 0.88, size * 0.88));
  QPainterPath play;
  play.moveTo(size * 0.38, size * 0.28);
  play.lineTo(size * 0.72, size * 0.5);
  play.lineTo(size * 0.38, size * 0.72);
  play.closeSubpath();
  painter.fillPath(play, Qt::white);
  return image;
}

// Pairs each bitmap number with its image. The toolkit draws the side band from 22 and 200.
std::vector<std::pair<int, QImage>> DrawMenuPictures() {
  using toolkit::DrawMenuGlyph;
  using toolkit::MenuGlyph;
  return {
      {kBitmapMenuBand, toolkit::DrawMenuSideBand(22, 200)},
      {kBitmapMenuExit, DrawMenuGlyph(MenuGlyph::Exit)},
      {kBitmapMenuStop, DrawMenuGlyph(MenuGlyph::Stop)},
      {kBitmapMenuPlay, DrawMenuGlyph(MenuGlyph::Play)},
      {kBitmapMenuPause, DrawMenuGlyph(MenuGlyph::Pause)},
      {kBitmapMenuOpen, DrawMenuGlyph(MenuGlyph::OpenFile)},
      {kBitmapMenuFileList, DrawMenuGlyph(MenuGlyph::FileList)},
      {kBitmapMenuDisc, DrawMenuGlyph(MenuGlyph::Disc)},
      {kBitmapMenuOptions, DrawMenuGlyph(MenuGlyph::Options)},
      {kBitmapMenuMultiPicture, DrawMenuGlyph(MenuGlyph::MultiPicture)},
      {kBitmapMenuCapture, DrawMenuGlyph(MenuGlyph::Capture)},
  };
}

QImage DrawSourceFileBitmap() {
  QImage image = Canvas(16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(60, 60, 90));
  p.setBrush(QColor(250, 250, 240));
  QPainterPath page;
  // A page outline whose top-right corner is cut from (10, 1) to (13, 4).
  page.moveTo(3, 1);
  page.lineTo(10, 1);
  page.lineTo(13, 4);
  page.lineTo(13, 15);
  page.lineTo(3, 15);
  page.closeSubpath();
  p.drawPath(page);
  p.setPen(QColor(70, 110, 200));
  // Three ruled lines, at y 6, 9 and 12.
  for (int y = 6; y <= 12; y += 3) p.drawLine(5, y, 11, y);
  return image;
}

QImage DrawSourceDiscBitmap() {
  QImage image = Canvas(16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // A radial gradient centred on the disc. The 4 px white circle at (6, 6) forms the centre hole.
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
  // The half-pixel inset keeps the antialiased edge inside the image.
  p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
  QPolygonF triangle;
  triangle << QPointF(size * 0.38, size * 0.27) << QPointF(size * 0.75, size * 0.5) << QPointF(size * 0.38, size * 0.73);
  p.setBrush(Qt::white);
  p.drawPolygon(triangle);
  return image;
}

}  // namespace varnplayer
