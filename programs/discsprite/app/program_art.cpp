// The disc server's pictures, drawn at build time: the disc icon, the tray menu's side band
// and images, and the about picture.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "platform/ui/art_catalog.h"
#include "toolkit/ui/about_art.h"
#include "toolkit/ui/menu_art.h"
#include "programs/discsprite/ui/resource_ids.h"

namespace {
// A shiny disc with a hole, inside `box`.
void DrawDisc(QPainter& p, const QRectF& box) {
  // The gradient's focal point sits 30% across and down the box, so the brightest spot is at the
  // upper left and the colour darkens towards the rim.
  QRadialGradient shine(box.center(), box.width() / 2, box.topLeft() + QPointF(box.width() * 0.3, box.height() * 0.3));
  shine.setColorAt(0, QColor(250, 252, 255));
  shine.setColorAt(0.5, QColor(170, 200, 235));
  shine.setColorAt(1, QColor(110, 140, 200));
  // The outline is a twentieth of the disc width but never under 1 pixel: about 1.4 for a 28-pixel
  // disc.
  p.setPen(QPen(QColor(50, 70, 120), std::max(1.0, box.width() / 20)));
  p.setBrush(shine);
  p.drawEllipse(box);
  // The hole is 28% of the disc width, centred, and filled with a flat light colour over the
  // gradient.
  const double hole = box.width() * 0.28;
  p.setBrush(QColor(235, 238, 245));
  p.drawEllipse(QRectF(box.center().x() - hole / 2, box.center().y() - hole / 2, hole, hole));
}

QImage DiscIcon(int size, bool sparkle) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // A 6% margin on each side keeps the antialiased outline inside the image: at 32 pixels the disc
  // spans about 1.9 to 30.1.
  DrawDisc(p, QRectF(size * 0.06, size * 0.06, size * 0.88, size * 0.88));
  if (sparkle) {
    // A small play mark in the lower right: the disc starts playing by itself.
    QPainterPath play;
    // For a 32-pixel icon the triangle's points are about (18.6, 17.9), (31.4, 25) and (18.6, 32),
    // so the mark overlaps the disc's lower-right edge and touches the bottom of the image.
    play.moveTo(size * 0.58, size * 0.56);
    play.lineTo(size * 0.98, size * 0.78);
    play.lineTo(size * 0.58, size * 1.0);
    play.closeSubpath();
    p.setPen(QPen(QColor(20, 60, 20), size / 32.0));
    p.setBrush(QColor(70, 190, 70));
    p.drawPath(play);
  }
  return image;
}

QImage AboutPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, width, height);
  sky.setColorAt(0, QColor(20, 45, 95));
  sky.setColorAt(1, QColor(60, 130, 190));
  p.fillRect(image.rect(), sky);
  // The disc is a square 64% of the height, starting 62% across: at 396 x 216 it is about 138
  // pixels wide, at x 245.5 and y 38.9.
  const QRectF disc(width * 0.62, height * 0.18, height * 0.64, height * 0.64);
  DrawDisc(p, disc);
  toolkit::DrawAboutTitles(p, height, static_cast<int>(disc.left()), QStringLiteral("光盘伺服器"));
  return image;
}
}  // namespace

void DrawProgramArt(platform::ui::ArtCatalog& art) {
  using namespace discsprite;
  // Both icons are 32 pixels; the tray icon differs only by the play mark.
  art.Icon(IDI_PROGRAM, DiscIcon(32, false));
  art.Icon(IDI_TRAY, DiscIcon(32, true));
  art.Bitmap(IDB_MENU_BAND, toolkit::DrawMenuSideBand(22, 150));
  art.Bitmap(IDB_VIDEO_PLAYER, toolkit::DrawMenuGlyph(toolkit::MenuGlyph::Film));
  art.Bitmap(IDB_AUDIO_PLAYER, toolkit::DrawMenuGlyph(toolkit::MenuGlyph::Note));
  art.Bitmap(IDB_ABOUT, AboutPicture(396, 216));
}
