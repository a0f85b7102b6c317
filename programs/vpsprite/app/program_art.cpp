// The converter's pictures, drawn at build time: the program icon, the button icons, the
// tool bar strips.
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/art_catalog.h"
#include "toolkit/ui/about_art.h"
#include "programs/vpsprite/ui/resource_ids.h"

namespace {
// A fully transparent canvas, so only what is drawn on it shows.
QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A film strip with an arrow: the program icon.
QImage ProgramIcon(int size) {
  QImage image = Canvas(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Coordinates are written for a 32-unit design and scaled by s. For example, size 18 gives s
  // 0.5625, so the 18-unit-wide strip becomes about 10 pixels.
  const double s = size / 32.0;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 48, 64));
  p.drawRoundedRect(QRectF(2 * s, 5 * s, 18 * s, 22 * s), 2 * s, 2 * s);
  p.setBrush(QColor(235, 235, 230));
  // Five sprocket holes per side, 4 units apart, from y 7 down to y 23.
  for (int i = 0; i < 5; ++i) {
    p.drawRect(QRectF(3.5 * s, (7 + 4 * i) * s, 2 * s, 2 * s));
    p.drawRect(QRectF(16.5 * s, (7 + 4 * i) * s, 2 * s, 2 * s));
  }
  p.setBrush(QColor(90, 160, 230));
  p.drawRect(QRectF(7 * s, 8 * s, 8 * s, 16 * s));
  // The arrow's shaft runs from x 17 to 24 between y 13 and 19, and its head runs from 24 to the
  // tip at x 31, between y 8 and 24.
  QPainterPath arrow;
  arrow.moveTo(17 * s, 13 * s);
  arrow.lineTo(24 * s, 13 * s);
  arrow.lineTo(24 * s, 8 * s);
  arrow.lineTo(31 * s, 16 * s);
  arrow.lineTo(24 * s, 24 * s);
  arrow.lineTo(24 * s, 19 * s);
  arrow.lineTo(17 * s, 19 * s);
  arrow.closeSubpath();
  p.setBrush(QColor(60, 170, 80));
  p.setPen(QPen(QColor(20, 90, 30), s));
  p.drawPath(arrow);
  return image;
}

QImage FolderIcon(int size) {
  QImage image = Canvas(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn on a 16-unit grid, so at size 16 one unit is one pixel.
  const double s = size / 16.0;
  p.setPen(QPen(QColor(150, 110, 20), s * 0.8));
  p.setBrush(QColor(240, 200, 80));
  p.drawRect(QRectF(1.5 * s, 4.5 * s, 13 * s, 9 * s));
  // The tab spans y 3 to 5 and overlaps the body, which starts at 4.5, by half a unit.
  p.drawRect(QRectF(1.5 * s, 3 * s, 5 * s, 2 * s));
  return image;
}

QImage WarningIcon(int size) {
  QImage image = Canvas(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath triangle;
  // The triangle's corners are fractions of size, so the warning scales to any size.
  triangle.moveTo(size / 2.0, size * 0.06);
  triangle.lineTo(size * 0.96, size * 0.92);
  triangle.lineTo(size * 0.04, size * 0.92);
  triangle.closeSubpath();
  p.setBrush(QColor(245, 200, 40));
  p.setPen(QPen(QColor(120, 80, 0), size / 20.0));
  p.drawPath(triangle);
  p.setPen(QPen(QColor(40, 30, 0), size / 9.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(size / 2.0, size * 0.36), QPointF(size / 2.0, size * 0.64));
  p.drawPoint(QPointF(size / 2.0, size * 0.79));
  return image;
}

// The about box's picture: a film strip running into a converted file.
QImage AboutPicture(int width, int height) {
  // RGB32 with no fill first, since the gradient below covers every pixel.
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, width, height);
  sky.setColorAt(0, QColor(24, 60, 40));
  sky.setColorAt(1, QColor(70, 150, 110));
  p.fillRect(image.rect(), sky);
  // The icon is half the height and sits height/8 from the right edge. At 396 x 216 that gives a
  // 108-pixel icon at x 261, y 54, and DrawAboutTitles is told it starts at x 261.
  const QImage icon = ProgramIcon(height / 2);
  const int iconLeft = width - icon.width() - height / 8;
  p.drawImage(iconLeft, (height - icon.height()) / 2, icon);
  toolkit::DrawAboutTitles(p, height, iconLeft, QStringLiteral("视频转换器"));
  return image;
}

// The lists' small file-type icons: a video file, a sound file, any other file (16 x 16 each).
QImage FileTypeIcons() {
  // Three 16-pixel cells in one strip, with cell i starting at x 16*i.
  QImage image = Canvas(3 * 16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 3; ++i) {
    QPainterPath sheet;  // a page with a folded corner
    const double x = i * 16;
    // Half-pixel coordinates put the one-pixel outline on pixel centres, so it stays sharp with
    // antialiasing on.
    sheet.moveTo(x + 2.5, 0.5);
    sheet.lineTo(x + 10.5, 0.5);
    sheet.lineTo(x + 13.5, 3.5);
    sheet.lineTo(x + 13.5, 15.5);
    sheet.lineTo(x + 2.5, 15.5);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 100), 1));
    p.setBrush(QColor(252, 252, 250));
    p.drawPath(sheet);
  }
  p.setPen(Qt::NoPen);
  // The marks go into the cells in order: a film frame in cell 0, a note in cell 1 (x 16-31), and
  // text lines in cell 2 (x 32-47).
  p.setBrush(QColor(40, 48, 64));  // a film frame
  p.drawRect(QRectF(4, 5, 8, 8));
  p.setBrush(QColor(90, 160, 230));
  p.drawRect(QRectF(5.5, 7, 5, 4));
  p.setBrush(QColor(60, 120, 60));  // a note
  p.drawEllipse(QPointF(21, 12), 2.2, 1.8);
  p.setPen(QPen(QColor(60, 120, 60), 1.2));
  p.drawLine(QPointF(23, 12), QPointF(23, 4));
  p.drawLine(QPointF(23, 4), QPointF(27, 6));
  p.setPen(QPen(QColor(150, 150, 160), 1));  // lines of text
  // Three lines, at y 6, 9 and 12.
  for (int y = 6; y <= 12; y += 3) p.drawLine(QPointF(36, y + 0.5), QPointF(43, y + 0.5));
  return image;
}

// The main tool bar: single file, batch, Video CD, help, about (32 x 24 each).
QImage MainToolbar() {
  // Five 32-pixel cells on an opaque grey background, not on a transparent canvas.
  QImage image(5 * 32, 24, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(213, 211, 205));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  auto page = [&](double x, double y, QColor colour) {
    p.setPen(QPen(QColor(70, 70, 80), 1));
    p.setBrush(colour);
    p.drawRect(QRectF(x, y, 12, 15));
  };
  // In each of the first two cells the second page is painted over the first one.
  page(10, 4, QColor(250, 250, 250));
  page(6, 3, QColor(235, 235, 235));
  page(42, 6, QColor(250, 250, 250));
  page(38, 3, QColor(250, 250, 250));
  p.setBrush(QColor(200, 210, 230));
  p.setPen(QPen(QColor(60, 70, 90), 1));
  // Cell 2 (x 64-95) is a disc with a small hole filled in the background grey.
  p.drawEllipse(QPointF(80, 12), 10, 10);
  p.setBrush(QColor(213, 211, 205));
  p.drawEllipse(QPointF(80, 12), 2.5, 2.5);
  p.setBrush(QColor(60, 120, 200));
  p.setPen(Qt::NoPen);
  // Cells 3 and 4 share a blue circle. White strokes then draw a question mark in cell 3, and a
  // dot above a bar in cell 4.
  p.drawEllipse(QPointF(112, 12), 9, 9);
  p.drawEllipse(QPointF(144, 12), 9, 9);
  p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
  // Angles are in sixteenths of a degree, so 180 * 16 is a half circle: the top of the question
  // mark.
  p.drawArc(QRectF(108.5, 5.5, 7, 7), 0, 180 * 16);
  p.drawLine(QPointF(115.5, 9), QPointF(112, 13));
  p.drawPoint(QPointF(112, 17));
  p.drawPoint(QPointF(144, 7.5));
  p.drawLine(QPointF(144, 11), QPointF(144, 17));
  return image;
}

// The single-file page's tool bar: open, play, stop, whole file, start, end (16 x 16 each).
QImage PageToolbar() {
  // Six 16-pixel cells, with the folder icon itself filling cell 0.
  QImage image = Canvas(6 * 16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.drawImage(0, 0, FolderIcon(16));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 140, 60));
  QPainterPath play;
  play.moveTo(20, 3);
  play.lineTo(29, 8);
  play.lineTo(20, 13);
  play.closeSubpath();
  p.drawPath(play);
  p.setBrush(QColor(170, 40, 40));
  p.drawRect(QRectF(35, 4, 8, 8));
  p.setBrush(QColor(60, 90, 160));
  // Cell 3 (x 48-63) is a bar. Cell 4 is a mark at x 67 with a line to its right, and cell 5 is a
  // mark at x 93 with a line to its left.
  p.drawRect(QRectF(50, 6, 12, 4));
  p.setPen(QPen(QColor(60, 90, 160), 2));
  p.drawLine(QPointF(67, 3), QPointF(67, 13));
  p.drawLine(QPointF(67, 8), QPointF(77, 8));
  p.drawLine(QPointF(93, 3), QPointF(93, 13));
  p.drawLine(QPointF(83, 8), QPointF(93, 8));
  return image;
}
}  // namespace

// Stores each picture under its resource id. The Start icon reuses the program icon at 18 pixels.
void DrawProgramArt(platform::ui::ArtCatalog& art) {
  using namespace vpsprite;
  art.Icon(IDI_PROGRAM, ProgramIcon(32));
  art.Icon(IDI_BROWSE, FolderIcon(16));
  art.Icon(IDI_START, ProgramIcon(18));
  art.Icon(IDI_COUNTDOWN, WarningIcon(32));
  art.Bitmap(IDB_TOOLBAR, MainToolbar());
  art.Bitmap(IDB_PAGE_TOOLBAR, PageToolbar());
  art.Bitmap(IDB_ABOUT, AboutPicture(396, 216));
  art.Bitmap(IDB_FILE_TYPES, FileTypeIcons());
}
