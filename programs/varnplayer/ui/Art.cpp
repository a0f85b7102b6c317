/*
 * Draws the player's built-in pictures with QPainter: the fixed 320 x 240 idle picture, a program
 * icon scaled from one size argument, and the menu bitmaps paired with their numbers. Each
 * function paints on its own new QImage and returns it, so calls share no state and may run in any
 * order.
 */
#include "programs/varnplayer/ui/Art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "programs/varnplayer/ui/Resources.h"
#include "toolkit/ui/menu_art.h"

namespace varnplayer {

// The ring's centre sits 18 px above the middle, at (160, 102), so with radius 46 the ring spans y
// 56 to 148.
QImage DrawDefaultPicture() {
  QImage image(320, 240, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient stage(0, 0, 0, image.height());
  stage.setColorAt(0, QColor(24, 34, 52));
  stage.setColorAt(1, QColor(6, 8, 14));
  painter.fillRect(image.rect(), stage);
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
  // The caption band starts at centre.y + 56 = 158 and is 30 px tall, just below the ring's bottom
  // edge at 148.
  painter.drawText(QRectF(0, centre.y() + 56, image.width(), 30), Qt::AlignCenter, QStringLiteral("MorvaneLumora III"));
  return image;
}

// Every measure is a fraction of size, so the drawing scales: for size 32 the pen is 2 px and the
// disc spans 1.92 to 30.08. The transparent fill keeps the corners outside the disc see-through.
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

// Each pair is a bitmap number and its image. The toolkit draws the side band from 22 and 200, and
// the other entries are its stock glyphs.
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

}  // namespace varnplayer
