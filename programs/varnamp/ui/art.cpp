/*
 * Draws the program's pictures with QPainter instead of loading image files. One note shape, laid
 * out on a 32-unit grid and scaled to the target size, is shared by the program icon, the
 * file-types icon and, through the icon, the about picture. DrawAudioPlayerPictures pairs each
 * resource number with a toolkit menu glyph or with one of these drawings, at fixed sizes.
 */
#include "programs/varnamp/ui/art.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "programs/varnamp/ui/resource_ids.h"
#include "toolkit/ui/menu_art.h"
#include "toolkit/ui/preview_art.h"

namespace varnamp {
namespace {

// The note of the program's pictures, in a 32-unit square scaled by `s`.
void DrawNote(QPainter& painter, double s, const QColor& colour) {
  // Two filled heads, two stems and a slanted beam on the 32-unit grid; s is size / 32, so a
  // 16-pixel icon uses s = 0.5.
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(8 * s, 19 * s, 7 * s, 5.5 * s));
  painter.drawEllipse(QRectF(17 * s, 17 * s, 7 * s, 5.5 * s));
  QPainterPath beam;
  beam.addRect(QRectF(13 * s, 8 * s, 2 * s, 13 * s));
  beam.addRect(QRectF(22 * s, 6 * s, 2 * s, 13 * s));
  // The beam is a quadrilateral from the left stem's top (y 8 to 11.5) rising to the right stem's
  // top (y 5 to 8.5), 3.5 units thick.
  beam.moveTo(13 * s, 8 * s);
  beam.lineTo(24 * s, 5 * s);
  beam.lineTo(24 * s, 8.5 * s);
  beam.lineTo(13 * s, 11.5 * s);
  painter.drawPath(beam);
}

}  // namespace

// The program's icon: a round blue disc with a white note.
QImage DrawAudioPlayerIcon(int size) {
  const QColor ground(30, 110, 200);
  // Premultiplied and filled transparent, so the corners outside the disc stay clear.
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The light centre sits up and left of the middle, giving the disc a highlight that fades to the
  // base blue at the rim.
  QRadialGradient gradient(size * 0.35, size * 0.3, size * 0.7);
  gradient.setColorAt(0, ground.lighter(160));
  gradient.setColorAt(1, ground);
  painter.setBrush(gradient);
  // The rim's pen is size / 16 wide, 2 pixels on a 32-pixel icon.
  painter.setPen(QPen(ground.darker(160), size / 16.0));
  // Inset by 4% on each side so the rim's stroke stays inside the image.
  painter.drawEllipse(QRectF(size * 0.04, size * 0.04, size * 0.92, size * 0.92));
  DrawNote(painter, size / 32.0, Qt::white);
  return image;
}

QImage DrawFileTypesIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The page is drawn on the same 32-unit grid as the note.
  const double s = size / 32.0;
  QPainterPath page;  // a sheet with its top right corner folded
  page.moveTo(5 * s, 1 * s);
  page.lineTo(20 * s, 1 * s);
  page.lineTo(27 * s, 8 * s);
  page.lineTo(27 * s, 31 * s);
  page.lineTo(5 * s, 31 * s);
  page.closeSubpath();
  painter.setPen(QPen(QColor(90, 90, 90), s));
  painter.setBrush(Qt::white);
  painter.drawPath(page);
  painter.setBrush(QColor(210, 210, 210));
  // The folded corner is the triangle cut off by the page's diagonal edge, shaded grey over the
  // white sheet.
  painter.drawPolygon(QPolygonF({QPointF(20 * s, 1 * s), QPointF(20 * s, 8 * s), QPointF(27 * s, 8 * s)}));
  // Moves the note one unit left and three down so it sits on the page below the fold.
  painter.translate(-1 * s, 3 * s);
  DrawNote(painter, s, QColor(30, 110, 200));
  return image;
}

// A blue field with the program's disc and its name.
QImage DrawAudioAboutPicture(int width, int height) {
  // Opaque format: the gradient below covers every pixel.
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient ground(0, 0, 0, height);
  ground.setColorAt(0, QColor(20, 60, 120));
  ground.setColorAt(1, QColor(60, 150, 230));
  painter.fillRect(image.rect(), ground);
  // The disc is half the height and vertically centred; at 396 × 216 it is 108 pixels at x = 36, y
  // = 54.
  const int disc = height / 2;
  painter.drawImage(height / 6, (height - disc) / 2, DrawAudioPlayerIcon(disc));
  painter.setPen(Qt::white);
  QFont font = painter.font();
  // The text area starts right of the disc with a gap of height / 8 and keeps height / 12 free on
  // the right; at 396 × 216 it starts at x = 171 and is 207 wide.
  const QRect text(height / 6 + disc + height / 8, 0, width - (height / 6 + disc + height / 8) - height / 12, height);
  font.setBold(true);
  // The bold size starts at height / 9 (24 at 216) and shrinks until the name fits; if nothing
  // fits, the last size tried, 7, is kept.
  for (int size = height / 9; size > 6; --size) {  // the name fits beside the disc
    font.setPixelSize(size);
    if (QFontMetrics(font).horizontalAdvance("MorvaneLumora III") <= text.width()) break;
  }
  painter.setFont(font);
  // The name is centred in the area less height / 8 at the bottom, so it sits above the middle;
  // the subtitle below is centred in the area moved down by height / 6.
  painter.drawText(text.adjusted(0, 0, 0, -height / 8), Qt::AlignLeft | Qt::AlignVCenter, "MorvaneLumora III");
  font.setPixelSize(height / 12);
  font.setBold(false);
  painter.setFont(font);
  painter.drawText(text.adjusted(0, height / 6, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, "音频播放器");
  return image;
}

std::vector<std::pair<int, QImage>> DrawAudioPlayerPictures() {
  using toolkit::DrawMenuGlyph;
  using toolkit::MenuGlyph;
  // The play glyph serves both the menu's play picture and the list item's play picture.
  return {
      {kBitmapMenuCd, DrawMenuGlyph(MenuGlyph::Disc)},     {kBitmapMenuFiles, DrawMenuGlyph(MenuGlyph::OpenFile)},
      {kBitmapMenuPause, DrawMenuGlyph(MenuGlyph::Pause)}, {kBitmapMenuPlay, DrawMenuGlyph(MenuGlyph::Play)},
      {kBitmapMenuStop, DrawMenuGlyph(MenuGlyph::Stop)},   {kBitmapMenuOptions, DrawMenuGlyph(MenuGlyph::Options)},
      {kBitmapMenuExit, DrawMenuGlyph(MenuGlyph::Exit)},   {kBitmapMenuFolder, DrawMenuGlyph(MenuGlyph::FileList)},
      {kBitmapItemPlay, DrawMenuGlyph(MenuGlyph::Play)},   {kBitmapNoPreview, toolkit::DrawNoPreviewPicture(179, 140)},
      {kBitmapAbout, DrawAudioAboutPicture(396, 216)},
  };
}

}  // namespace varnamp
