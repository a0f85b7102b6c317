// The demo's pictures, drawn at build time.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/art_catalog.h"
#include "programs/shelldemo/ui/resource_ids.h"

namespace {
// Paints an opaque banner in three layers: a diagonal blue gradient, three translucent waves, then
// the product name in the upper three fifths.
QImage Banner(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, width, height);
  sky.setColorAt(0, QColor(24, 54, 110));
  sky.setColorAt(1, QColor(40, 140, 170));
  p.fillRect(image.rect(), sky);
  // Three waves, lighter towards the front.
  for (int i = 0; i < 3; ++i) {
    QPainterPath wave;
    // Wave bases sit at 55%, 70% and 85% of the height, so for height 60 they are 33, 42 and 51
    // pixels.
    const double base = height * (0.55 + 0.15 * i);
    wave.moveTo(0, base);
    // Steps a quarter of the width per crest; for width 309 the integer step is 77, so x runs 0,
    // 77, 154, 231, 308 and the last curve ends beyond the right edge.
    for (int x = 0; x <= width; x += width / 4)
      wave.quadTo(x + width / 8.0, base - 10 + 4 * i, x + width / 4.0, base);
    wave.lineTo(width, height);
    wave.lineTo(0, height);
    wave.closeSubpath();
    // Each further wave is lighter and more opaque, with alpha 120, 160 and 200.
    p.fillPath(wave, QColor(90 + 50 * i, 180 + 25 * i, 210 + 15 * i, 120 + 40 * i));
  }
  QFont font(QStringLiteral("DejaVu Sans"));
  // The text is a third of the banner's height, which is 20 pixels for the 60-pixel banner.
  font.setPixelSize(height / 3);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(250, 250, 245));
  p.drawText(QRect(12, 0, width - 24, height * 3 / 5), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("MorvaneLumora"));
  return image;
}

// Paints a transparent square icon: a blue disc with a dark rim size/16 wide and a white triangle
// pointing right.
QImage ProgramIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(30, 90, 160));
  p.setPen(QPen(QColor(12, 40, 80), size / 16.0));
  p.drawEllipse(QRectF(size * 0.06, size * 0.06, size * 0.88, size * 0.88));
  QPainterPath triangle;
  triangle.moveTo(size * 0.4, size * 0.3);
  triangle.lineTo(size * 0.72, size * 0.5);
  triangle.lineTo(size * 0.4, size * 0.7);
  triangle.closeSubpath();
  p.fillPath(triangle, QColor(245, 245, 240));
  return image;
}
}  // namespace

// Stores the pictures under the resource numbers the dialogs load: the 309×60 banner and the
// 32-pixel icon.
void DrawProgramArt(platform::ui::ArtCatalog& art) {
  art.Bitmap(shelldemo::IDB_BANNER, Banner(309, 60));
  art.Icon(shelldemo::IDI_PROGRAM, ProgramIcon(32));
}
