/*
 * Paints, with QPainter, the bitmaps the gallery uses in place of image files: skin button faces,
 * empty and full bars, slider thumbs, a knob frame strip, a digit strip with its background, a
 * menu side band, menu pictures, an about picture and a program icon. Each function builds a new
 * QImage of the asked size, paints it and returns it by value, keeping no state, so calls may come
 * in any order. Most images are opaque RGB32; MenuPicture uses an 8-bit palette and ProgramIcon a
 * premultiplied ARGB image that starts fully clear.
 */
#include "gallery_art.h"

#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace gallery {
namespace {
// Qt tries the listed families in order; a pixel size keeps the text the same height in image
// pixels whatever the screen resolution.
QFont UiFont(int pixels, bool bold = false) {
  QFont font(QStringList{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}
}  // namespace

QImage ButtonFace(const QString& label, QColor base, Face face, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(28, 32, 40));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QColor top = base.lighter(140), bottom = base.darker(130);
  QColor text(245, 248, 255);
  switch (face) {
    case Face::Over: top = base.lighter(175); bottom = base.lighter(105); break;
    case Face::Down: top = base.darker(150); bottom = base.darker(110); break;
    case Face::Disabled: top = QColor(110, 112, 118); bottom = QColor(80, 82, 88); text = QColor(150, 152, 158); break;
    case Face::Normal: break;
  }
  QLinearGradient gradient(0, 0, 0, height);
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  // Insetting by 1.5 centres the 1-pixel outline on the second pixel row and column, so the
  // antialiased edge stays inside the image; the default 72 x 26 gives a 69 x 23 body.
  const QRectF body(1.5, 1.5, width - 3, height - 3);
  p.setPen(QPen(QColor(10, 12, 16), 1));
  p.setBrush(gradient);
  p.drawRoundedRect(body, 6, 6);
  // A pressed face gets a fainter top highlight and its label moves one pixel right and down, so
  // Down reads as sunk.
  p.setPen(QPen(QColor(255, 255, 255, face == Face::Down ? 30 : 90), 1));
  p.drawLine(QPointF(7, 3), QPointF(width - 7, 3));
  p.setFont(UiFont(13, true));
  p.setPen(text);
  p.drawText(body.translated(face == Face::Down ? 1 : 0, face == Face::Down ? 1 : 0), Qt::AlignCenter, label);
  return image;
}

// The shading runs across the bar's short side: 400 x 14 shades top to bottom, 14 x 90 left to
// right, and a square counts as vertical. The outline rect is one pixel smaller so the 1-pixel pen
// lands on the last row and column.
QImage BarEmpty(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, width > height ? 0 : width, width > height ? height : 0);
  g.setColorAt(0, QColor(18, 20, 26));
  g.setColorAt(1, QColor(48, 52, 62));
  p.fillRect(image.rect(), g);
  p.setPen(QColor(8, 9, 12));
  p.drawRect(0, 0, width - 1, height - 1);
  return image;
}

// Colour runs along the long side, from `from` at the left of a horizontal bar or the bottom of a
// vertical one to `to` at the far end; the gloss then fades across the short side from alpha 90 to
// clear at its middle.
QImage BarFull(int width, int height, QColor from, QColor to) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  const bool horizontal = width > height;
  QLinearGradient along(0, horizontal ? 0 : height, horizontal ? width : 0, 0);
  along.setColorAt(0, from);
  along.setColorAt(1, to);
  p.fillRect(image.rect(), along);
  QLinearGradient gloss(0, 0, horizontal ? 0 : width, horizontal ? height : 0);
  gloss.setColorAt(0, QColor(255, 255, 255, 90));
  gloss.setColorAt(0.5, QColor(255, 255, 255, 0));
  p.fillRect(image.rect(), gloss);
  p.setPen(QColor(8, 9, 12));
  p.drawRect(0, 0, width - 1, height - 1);
  return image;
}

QImage Thumb(int size, bool pressed) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(QColor(30, 34, 42));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(size * 0.35, size * 0.35, size * 0.7);
  g.setColorAt(0, pressed ? QColor(255, 210, 120) : QColor(250, 250, 255));
  g.setColorAt(1, pressed ? QColor(200, 120, 20) : QColor(120, 130, 150));
  p.setBrush(g);
  p.setPen(QPen(QColor(10, 10, 14), 1));
  p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
  return image;
}

QImage KnobStrip(int size) {
  QImage strip(size * 12, size, QImage::Format_RGB32);
  strip.fill(QColor(28, 32, 40));
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  for (int k = 0; k < 12; ++k) {
    const QPointF centre(k * size + size / 2.0, size / 2.0);
    QRadialGradient g(centre - QPointF(size * 0.15, size * 0.15), size * 0.6);
    g.setColorAt(0, QColor(200, 206, 220));
    g.setColorAt(1, QColor(70, 76, 90));
    p.setBrush(g);
    p.setPen(QPen(QColor(12, 12, 16), 1.2));
    p.drawEllipse(centre, size / 2.0 - 2, size / 2.0 - 2);
    // 0 degrees points left, 90 up, 180 right.
    const double angle = (k * 16.3636 + 8.18) * 3.141592653589793 / 180.0;
    // Image y grows downward, so subtracting the sine makes 90 degrees point up; with size 48 the
    // pointer is 18 pixels long.
    const QPointF tip(centre.x() - std::cos(angle) * (size / 2.0 - 6), centre.y() - std::sin(angle) * (size / 2.0 - 6));
    p.setPen(QPen(QColor(255, 150, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, tip);
  }
  return strip;
}

// Cell i is cellWidth wide and holds glyphs[i]: the ten digits, colon, minus and blank. A dim 8 is
// drawn under each glyph so cells look like unlit segments; the blank cell 12 shows only that 8.
// Text is height - 2 pixels, 18 for a 20-pixel strip.
QImage DigitStrip(int cellWidth, int height) {
  QImage strip(cellWidth * 13, height, QImage::Format_RGB32);
  strip.fill(QColor(6, 20, 12));
  QPainter p(&strip);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(height - 2);
  font.setBold(true);
  p.setFont(font);
  const QString glyphs = QStringLiteral("0123456789:- ");
  for (int i = 0; i < 13; ++i) {
    p.setPen(QColor(20, 60, 34));
    p.drawText(QRect(i * cellWidth, 0, cellWidth, height), Qt::AlignCenter, QStringLiteral("8"));
    p.setPen(QColor(90, 255, 150));
    p.drawText(QRect(i * cellWidth, 0, cellWidth, height), Qt::AlignCenter, glyphs.mid(i, 1));
  }
  return strip;
}

QImage DigitBackground(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(6, 20, 12));
  return image;
}

QImage MenuBand(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, 0, height);
  g.setColorAt(0, QColor(20, 40, 90));
  g.setColorAt(1, QColor(60, 120, 200));
  p.fillRect(image.rect(), g);
  // Moving the origin near the bottom-right and turning by -90 degrees makes the text run bottom
  // to top with glyphs extending left from x = width - 4; a font width - 6 pixels high, 16 for a
  // 22-wide band, fits inside.
  p.translate(width - 4, height - 6);
  p.rotate(-90);
  p.setFont(UiFont(width - 6, true));
  p.setPen(QColor(230, 240, 255));
  p.drawText(0, 0, QStringLiteral("MorvaneLumora"));
  return image;
}

QImage MenuPicture(int kind) {
  QImage image(16, 16, QImage::Format_Indexed8);
  image.setColorTable({qRgb(255, 0, 255), qRgb(20, 140, 40), qRgb(200, 40, 30), qRgb(230, 180, 40), qRgb(40, 40, 40)});
  image.fill(0);
  auto fill = [&](int x0, int y0, int x1, int y1, int index) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) image.setPixel(x, y, static_cast<uint>(index));
  };
  switch (kind) {
    case 0:  // play: a triangle
      // Each column narrows by one row at top and bottom every two columns: x = 4 spans rows 3 to
      // 12, x = 12 only rows 7 and 8, giving a right-pointing triangle.
      for (int x = 4; x < 13; ++x)
        for (int y = 3 + (x - 4) / 2; y < 13 - (x - 4) / 2; ++y) image.setPixel(x, y, 1);
      break;
    case 1:  // stop: a square
      fill(4, 4, 12, 12, 2);
      break;
    // Any kind other than 0 or 1 draws the folder: a tab, a body, and the body's last row redrawn
    // in the dark index 4.
    default:  // folder
      fill(2, 4, 8, 6, 3);
      fill(2, 6, 14, 13, 3);
      fill(2, 12, 14, 13, 4);
      break;
  }
  return image;
}

QImage AboutPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, width, height);
  g.setColorAt(0, QColor(16, 28, 64));
  g.setColorAt(1, QColor(40, 110, 180));
  p.fillRect(image.rect(), g);
  p.setPen(Qt::NoPen);
  // Six discs shrink by 14 from radius 90 to 20 while alpha rises from 18 to 48, so their overlap
  // brightens toward the shared centre at 78% across and 45% down.
  for (int i = 0; i < 6; ++i) {
    p.setBrush(QColor(255, 255, 255, 18 + i * 6));
    p.drawEllipse(QPointF(width * 0.78, height * 0.45), 90.0 - i * 14, 90.0 - i * 14);
  }
  p.setPen(QColor(240, 246, 255));
  p.setFont(UiFont(30, true));
  p.drawText(QRect(24, 40, width, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("MorvaneLumora III"));
  p.setFont(UiFont(16));
  p.drawText(QRect(26, 90, width, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("视频 · 音频 · 光盘"));
  return image;
}

QImage ProgramIcon() {
  QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(40, 110, 180));
  p.setPen(Qt::NoPen);
  p.drawEllipse(1, 1, 30, 30);
  QPainterPath play;
  play.moveTo(12, 9);
  play.lineTo(24, 16);
  play.lineTo(12, 23);
  play.closeSubpath();
  p.setBrush(Qt::white);
  p.drawPath(play);
  return icon;
}
}  // namespace gallery
