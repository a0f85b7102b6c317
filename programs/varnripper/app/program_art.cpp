// VarnRipper's pictures, drawn at build time: the program icon, the about picture, the
// play and stop button images and the slider's ruler and thumb images.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/art_catalog.h"
#include "toolkit/ui/about_art.h"
#include "programs/varnripper/ui/resource_ids.h"

namespace {
const QColor kOlive(128, 128, 0);  // the ruler's transparent colour

QImage Disc(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient shine(size * 0.35, size * 0.35, size * 0.7);
  shine.setColorAt(0, QColor(235, 240, 250));
  shine.setColorAt(0.5, QColor(150, 190, 230));
  shine.setColorAt(1, QColor(90, 120, 190));
  p.setBrush(shine);
  p.setPen(QPen(QColor(40, 60, 110), size / 20.0));
  p.drawEllipse(QRectF(size * 0.05, size * 0.05, size * 0.9, size * 0.9));
  p.setBrush(QColor(250, 250, 250));
  p.drawEllipse(QRectF(size * 0.4, size * 0.4, size * 0.2, size * 0.2));
  return image;
}

// Drawn at the size the about box shows it (264 x 144 dialog units), so it is never stretched.
QImage AboutPicture() {
  constexpr int kWidth = 396, kHeight = 216;
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, kWidth, kHeight);
  sky.setColorAt(0, QColor(20, 40, 100));
  sky.setColorAt(1, QColor(60, 120, 180));
  p.fillRect(image.rect(), sky);
  const int discSize = kHeight * 5 / 8;
  const int discLeft = kWidth - discSize - kHeight / 8;
  p.drawImage(QPoint(discLeft, (kHeight - discSize) / 2), Disc(discSize));
  toolkit::DrawAboutTitles(p, kHeight, discLeft, QStringLiteral("音频转换器"));
  return image;
}

QImage Glyph(bool play) {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(play ? QColor(20, 120, 40) : QColor(170, 30, 30));
  if (play) {
    QPainterPath triangle;
    triangle.moveTo(4, 2);
    triangle.lineTo(13, 8);
    triangle.lineTo(4, 14);
    triangle.closeSubpath();
    p.drawPath(triangle);
  } else {
    p.drawRect(QRectF(3, 3, 10, 10));
  }
  return image;
}

// A sunken groove on olive, `length` along the axis. The horizontal thumb's bottom sits a
// pixel below the ruler's, so that ruler is as tall as the thumb (less 2) with the groove at
// the thumb's middle; otherwise the thumb would reach above the control and be cut.
QImage Ruler(bool horizontal) {
  const int length = 20, thickness = horizontal ? 18 : 8, at = horizontal ? 7 : 2;
  QImage image(horizontal ? length : thickness, horizontal ? thickness : length, QImage::Format_RGB32);
  image.fill(kOlive);
  QPainter p(&image);
  const QRect groove = horizontal ? QRect(0, at, length, 4) : QRect(at, 0, 4, length);
  p.fillRect(groove, QColor(255, 255, 255));
  p.fillRect(horizontal ? QRect(0, at, length, 1) : QRect(at, 0, 1, length), QColor(128, 128, 128));
  p.fillRect(horizontal ? QRect(0, at + 1, length, 1) : QRect(at + 1, 0, 1, length), QColor(64, 64, 64));
  p.fillRect(horizontal ? QRect(0, at + 3, length, 1) : QRect(at + 3, 0, 1, length), QColor(212, 208, 200));
  return image;
}

// Two thumb states side by side: normal, then pressed.
QImage Thumb(bool horizontal, bool pressedSet) {
  const int w = horizontal ? 11 : 20, h = horizontal ? 20 : 11;
  QImage image(2 * w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  for (int state = 0; state < 2; ++state) {
    const bool down = state == 1 || pressedSet;
    QPainterPath shape;
    if (horizontal) {
      shape.moveTo(state * w + 0.5, 0.5);
      shape.lineTo(state * w + w - 0.5, 0.5);
      shape.lineTo(state * w + w - 0.5, h - 6);
      shape.lineTo(state * w + w / 2.0, h - 0.5);
      shape.lineTo(state * w + 0.5, h - 6);
    } else {
      shape.moveTo(state * w + 0.5, 0.5);
      shape.lineTo(state * w + w - 6, 0.5);
      shape.lineTo(state * w + w - 0.5, h / 2.0);
      shape.lineTo(state * w + w - 6, h - 0.5);
      shape.lineTo(state * w + 0.5, h - 0.5);
    }
    shape.closeSubpath();
    QLinearGradient face(state * w, 0, state * w + w, h);
    face.setColorAt(0, down ? QColor(150, 170, 210) : QColor(250, 250, 250));
    face.setColorAt(1, down ? QColor(90, 110, 170) : QColor(190, 190, 200));
    p.setBrush(face);
    p.setPen(QPen(QColor(40, 40, 60), 1));
    p.drawPath(shape);
  }
  return image;
}
}  // namespace

void DrawProgramArt(platform::ui::ArtCatalog& art) {
  using namespace varnripper;
  art.Icon(IDI_PROGRAM, Disc(32));
  art.Bitmap(IDB_ABOUT, AboutPicture());
  art.Bitmap(IDB_PLAY, Glyph(true));
  art.Bitmap(IDB_STOP, Glyph(false));
  art.Bitmap(IDB_SLIDER_FIRST + 0, Thumb(true, false));   // W95_HTB
  art.Bitmap(IDB_SLIDER_FIRST + 1, Ruler(true));          // W95_HRL
  art.Bitmap(IDB_SLIDER_FIRST + 2, Thumb(false, false));  // W95_VTB
  art.Bitmap(IDB_SLIDER_FIRST + 3, Ruler(false));         // W95_VRL
  art.Bitmap(IDB_SLIDER_FIRST + 4, Thumb(false, true));   // W95_VTBP
  art.Bitmap(IDB_SLIDER_FIRST + 5, Thumb(true, true));    // W95_HTBP
}
