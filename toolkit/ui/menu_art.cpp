/*
 * Paints the menu pictures with QPainter. The side band is a vertical gradient with the suite's
 * name turned a quarter turn. Each glyph is painted by DrawGlyph onto a cleared 16 x 16 image.
 * Glyph coordinates are pixels of that box, and 1-pixel outlines sit on .5 coordinates so
 * antialiased strokes fill whole pixels instead of blurring over two.
 */
#include "toolkit/ui/menu_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace toolkit {
namespace {

const QColor kInk(30, 40, 70);
const QColor kBlue(60, 90, 150);
const QColor kGreen(50, 150, 60);
const QColor kRed(190, 60, 60);

QPainterPath Triangle(QPointF a, QPointF b, QPointF c) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  path.lineTo(c);
  path.closeSubpath();
  return path;
}

void DrawDisc(QPainter& p, const QRectF& box) {
  // Centred on the box with half its width as radius, but with the focal point 30% in from the
  // top-left, where the brightest stop then lies as a highlight.
  QRadialGradient shine(box.center(), box.width() / 2, box.topLeft() + QPointF(box.width() * 0.3, box.height() * 0.3));
  shine.setColorAt(0, QColor(250, 252, 255));
  shine.setColorAt(0.5, QColor(170, 200, 235));
  shine.setColorAt(1, QColor(110, 140, 200));
  p.setPen(QPen(QColor(50, 70, 120), 1));
  p.setBrush(shine);
  p.drawEllipse(box);
  // The hole is 28% of the width: 3.64 pixels on the 13-pixel disc of the Disc glyph.
  const double hole = box.width() * 0.28;
  p.setBrush(QColor(235, 238, 245));
  p.drawEllipse(QRectF(box.center().x() - hole / 2, box.center().y() - hole / 2, hole, hole));
}

void DrawPage(QPainter& p) {
  QPainterPath page;
  // The corner from (10,1.5) to (13.5,5) is cut off so the sheet shows a folded corner.
  page.moveTo(3.5, 1.5);
  page.lineTo(10, 1.5);
  page.lineTo(13.5, 5);
  page.lineTo(13.5, 14.5);
  page.lineTo(3.5, 14.5);
  page.closeSubpath();
  p.setPen(QPen(kInk, 1));
  p.setBrush(QColor(250, 250, 245));
  p.drawPath(page);
}

void DrawGlyph(QPainter& p, MenuGlyph glyph) {
  switch (glyph) {
    case MenuGlyph::Play:
      p.fillPath(Triangle({4, 2}, {14, 8}, {4, 14}), kGreen);
      break;
    case MenuGlyph::Pause:
      p.fillRect(QRectF(3.5, 2.5, 3.5, 11), kBlue);
      p.fillRect(QRectF(9, 2.5, 3.5, 11), kBlue);
      break;
    case MenuGlyph::Stop:
      p.fillRect(QRectF(3, 3, 10, 10), kRed);
      break;
    case MenuGlyph::OpenFile: {
      p.setPen(QPen(QColor(120, 90, 20), 1));
      p.setBrush(QColor(235, 190, 80));
      p.drawRect(QRectF(1.5, 4.5, 12, 9));
      p.setBrush(QColor(250, 215, 120));
      QPainterPath lid;
      lid.moveTo(1.5, 13.5);
      lid.lineTo(4.5, 7.5);
      lid.lineTo(15.5, 7.5);
      lid.lineTo(13.5, 13.5);
      lid.closeSubpath();
      p.drawPath(lid);
      break;
    }
    case MenuGlyph::FileList:
      DrawPage(p);
      p.setPen(QPen(kBlue, 1));
      // Four rule lines, at y 5.5, 7.5, 9.5 and 11.5.
      for (int y = 5; y <= 12; y += 2) p.drawLine(QPointF(5.5, y + 0.5), QPointF(11.5, y + 0.5));
      break;
    case MenuGlyph::Disc:
      DrawDisc(p, QRectF(1.5, 1.5, 13, 13));
      break;
    case MenuGlyph::Options: {
      p.setPen(QPen(kInk, 2.2));
      // Eight spokes 45 degrees apart, each from radius 4 to 7 around (8,8); save and restore stop
      // the translate and rotate from adding up over the loop.
      for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(8, 8);
        p.rotate(i * 45.0);
        p.drawLine(QPointF(0, 4), QPointF(0, 7));
        p.restore();
      }
      p.setPen(QPen(kInk, 1));
      p.setBrush(QColor(150, 160, 180));
      // The 9-pixel body hides the spokes' inner part, leaving teeth from radius 4.5 to 7, and the
      // light 4-pixel hub goes on top.
      p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
      p.setBrush(QColor(240, 240, 240));
      p.drawEllipse(QRectF(6, 6, 4, 4));
      break;
    }
    case MenuGlyph::MultiPicture:
      p.setPen(QPen(kInk, 1));
      p.setBrush(kBlue);
      for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) p.drawRect(QRectF(1.5 + column * 7, 2.5 + row * 6, 6, 5));
      break;
    case MenuGlyph::Capture:
      p.setPen(QPen(kInk, 1));
      p.setBrush(QColor(90, 100, 120));
      p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
      p.drawRect(QRectF(5.5, 2.5, 5, 2));
      p.setBrush(QColor(170, 210, 245));
      p.drawEllipse(QRectF(5, 6, 6, 6));
      break;
    case MenuGlyph::Exit:
      p.setPen(QPen(kRed, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
    case MenuGlyph::Film:
      p.setPen(QPen(kInk, 1));
      p.setBrush(QColor(60, 80, 130));
      p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
      p.fillPath(Triangle({6, 5.5}, {11, 8}, {6, 10.5}), QColor(250, 250, 240));
      break;
    case MenuGlyph::Note:
      p.setPen(QPen(QColor(120, 40, 40), 1.6));
      p.drawLine(QPointF(6.5, 12), QPointF(6.5, 2.5));
      p.drawLine(QPointF(6.5, 2.5), QPointF(12.5, 4.5));
      // The note head is filled without an outline.
      p.setPen(Qt::NoPen);
      p.setBrush(kRed);
      p.drawEllipse(QRectF(2, 10, 5.5, 4.5));
      break;
  }
}

}  // namespace

QImage DrawMenuSideBand(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fade(0, 0, 0, height);
  fade.setColorAt(0, QColor(60, 110, 170));
  fade.setColorAt(1, QColor(20, 40, 90));
  p.fillRect(image.rect(), fade);
  // Moving the origin to x = width/2 + 5, 6 pixels above the bottom, and turning -90 degrees makes
  // the text run upward with its letters left of that line.
  p.translate(width / 2.0 + 5, height - 6);
  p.rotate(-90);
  QFont font(QStringLiteral("DejaVu Sans"));
  // The letter size follows the band width: a 20-pixel band gets 11-pixel letters.
  font.setPixelSize(width / 2 + 1);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(245, 248, 255));
  p.drawText(0, 0, QStringLiteral("MorvaneLumora III"));
  return image;
}

QImage DrawMenuGlyph(MenuGlyph glyph) {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  // A new QImage is not initialised, and the glyphs leave most of the box unpainted.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  DrawGlyph(p, glyph);
  return image;
}

}  // namespace toolkit
