/*
 * Draws the generated skin art with QPainter vector shapes only. ForLook turns one palette colour
 * into its normal, hover, pressed or disabled shade. DrawGlyph lays out each symbol in units of
 * the box's shorter side around its centre, and DrawKey draws a shaded key body and places a glyph
 * inside it. Other functions render whole images: a 13-cell seven-segment digit strip, a 12-frame
 * knob strip, a slider thumb and two 16 x 16 pointers. WriteCursorFile saves a pointer as an icon
 * and patches its header into a cursor file.
 */
#include "toolkit/skin/art/skin_painter.h"

#include <array>
#include <cmath>
#include <fstream>

#include <QBuffer>
#include <QPainterPath>
#include <QPolygon>

namespace skingen {

// Over and Down scale brightness by 150 percent up or down; Disabled drops the hue by taking the
// qGray value, then darkens it. Normal and any other value return `base` unchanged.
QColor ForLook(QColor base, Look look) {
  switch (look) {
    case Look::Over: return base.lighter(150);
    case Look::Down: return base.darker(150);
    case Look::Disabled: {
      const int grey = qGray(base.rgb());
      return QColor(grey, grey, grey).darker(140);
    }
    case Look::Normal: break;
  }
  return base;
}

namespace {
// Fills a closed three-point path with no outline, whatever pen the caller has set.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c, QColor colour) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  path.lineTo(c);
  path.closeSubpath();
  p.fillPath(path, colour);
}
}  // namespace

// Every coordinate passes through `at`, which takes fractions of s, the box's shorter side,
// measured from the centre. Glyphs therefore stay square and centred in any box. For a 40 x 20
// box, s is 20, so at(0.34, 0) lies 6.8 px right of the centre. Bars and triangles are filled, and
// lines and arcs use the pen.
void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, QColor c) {
  const double s = std::min(box.width(), box.height());
  const QPointF o = box.center();
  auto at = [&](double x, double y) { return QPointF(o.x() + x * s, o.y() + y * s); };
  auto bar = [&](double x, double y, double w, double h) { p.fillRect(QRectF(at(x, y), QSizeF(w * s, h * s)), c); };
  // The stroke is 12 percent of s but never thinner than 1.5 px, so lines in small keys stay
  // visible.
  QPen pen(c, std::max(1.5, s * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  // Outlines such as Panel's rectangle and Capture's ellipse are left hollow, because the brush is
  // cleared here.
  p.setBrush(Qt::NoBrush);
  switch (glyph) {
    case Glyph::None: break;
    case Glyph::Play: Triangle(p, at(-0.22, -0.32), at(0.34, 0), at(-0.22, 0.32), c); break;
    case Glyph::Pause: bar(-0.26, -0.3, 0.18, 0.6); bar(0.08, -0.3, 0.18, 0.6); break;
    case Glyph::Stop: bar(-0.26, -0.26, 0.52, 0.52); break;
    case Glyph::Step: Triangle(p, at(-0.3, -0.28), at(0.12, 0), at(-0.3, 0.28), c); bar(0.16, -0.28, 0.12, 0.56); break;
    case Glyph::Back:
      Triangle(p, at(0.02, -0.26), at(-0.34, 0), at(0.02, 0.26), c);
      Triangle(p, at(0.36, -0.26), at(0.0, 0), at(0.36, 0.26), c);
      break;
    case Glyph::Forward:
      Triangle(p, at(-0.36, -0.26), at(0.0, 0), at(-0.36, 0.26), c);
      Triangle(p, at(-0.02, -0.26), at(0.34, 0), at(-0.02, 0.26), c);
      break;
    case Glyph::Previous: bar(-0.34, -0.26, 0.1, 0.52); Triangle(p, at(0.3, -0.26), at(-0.22, 0), at(0.3, 0.26), c); break;
    case Glyph::Next: Triangle(p, at(-0.3, -0.26), at(0.22, 0), at(-0.3, 0.26), c); bar(0.24, -0.26, 0.1, 0.52); break;
    case Glyph::Left:
    case Glyph::Right: {
      const double d = glyph == Glyph::Left ? -1 : 1;
      // Qt measures arc angles in sixteenths of a degree. For Right the 120 degree wave starts at
      // -60 degrees, so it opens to the right. For Left it starts at 120 degrees and the box moves
      // 0.2 s left.
      p.drawLine(at(-0.3 * d, -0.3), at(-0.3 * d, 0.3));  // "L"/"R" as a speaker with a side
      Triangle(p, at(-0.2 * d, -0.1), at(0.05 * d, -0.3), at(0.05 * d, 0.3), c);
      p.drawArc(QRectF(at(-0.05, -0.22), QSizeF(0.3 * s, 0.44 * s)).translated(d > 0 ? 0 : -0.2 * s, 0),
                d > 0 ? -60 * 16 : 120 * 16, 120 * 16);
      break;
    }
    case Glyph::Mute:
      bar(-0.34, -0.12, 0.14, 0.24);
      Triangle(p, at(-0.22, -0.12), at(0.04, -0.32), at(0.04, 0.32), c);
      bar(-0.22, -0.12, 0.2, 0.24);
      p.drawLine(at(0.14, -0.14), at(0.36, 0.14));
      p.drawLine(at(0.14, 0.14), at(0.36, -0.14));
      break;
    case Glyph::Plus: p.drawLine(at(-0.28, 0), at(0.28, 0)); p.drawLine(at(0, -0.28), at(0, 0.28)); break;
    case Glyph::Minus: p.drawLine(at(-0.28, 0), at(0.28, 0)); break;
    case Glyph::Loop:
      // The 300 degree arc from 30 degrees leaves a gap on the right, and the triangle above it
      // forms the arrowhead.
      p.drawArc(QRectF(at(-0.32, -0.24), QSizeF(0.64 * s, 0.48 * s)), 30 * 16, 300 * 16);
      Triangle(p, at(0.18, -0.36), at(0.38, -0.16), at(0.14, -0.1), c);
      break;
    case Glyph::Close: p.drawLine(at(-0.25, -0.25), at(0.25, 0.25)); p.drawLine(at(-0.25, 0.25), at(0.25, -0.25)); break;
    case Glyph::Minimize: p.drawLine(at(-0.26, 0.22), at(0.26, 0.22)); break;
    case Glyph::Help:
      // A 270 degree arc from -90 degrees forms the hook of the question mark; the short line and
      // the point below it form the stem and dot.
      p.drawArc(QRectF(at(-0.2, -0.36), QSizeF(0.4 * s, 0.36 * s)), -90 * 16, 270 * 16);
      p.drawLine(at(0, 0), at(0, 0.1));
      p.drawPoint(at(0, 0.3));
      break;
    case Glyph::Tools:
      p.drawEllipse(at(0, 0), 0.18 * s, 0.18 * s);
      // Eight spokes, 45 degrees apart, run from 0.24 s to 0.36 s around a ring of radius 0.18 s.
      for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4;
        p.drawLine(at(0.24 * std::cos(a), 0.24 * std::sin(a)), at(0.36 * std::cos(a), 0.36 * std::sin(a)));
      }
      break;
    case Glyph::List:
      for (int k = -1; k <= 1; ++k) p.drawLine(at(-0.3, 0.22 * k), at(0.3, 0.22 * k));
      break;
    case Glyph::Open: {  // a folder
      QPainterPath folder;
      folder.moveTo(at(-0.36, 0.3));
      folder.lineTo(at(-0.36, -0.28));
      folder.lineTo(at(-0.08, -0.28));
      folder.lineTo(at(0.0, -0.18));
      folder.lineTo(at(0.36, -0.18));
      folder.lineTo(at(0.36, 0.3));
      folder.closeSubpath();
      p.fillPath(folder, c);
      break;
    }
    case Glyph::Capture:
      p.drawRoundedRect(QRectF(at(-0.34, -0.2), QSizeF(0.68 * s, 0.48 * s)), 2, 2);
      p.drawEllipse(at(0, 0.04), 0.12 * s, 0.12 * s);
      bar(-0.12, -0.3, 0.24, 0.1);
      break;
    case Glyph::Multi:
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) bar(-0.32 + 0.36 * x, -0.3 + 0.34 * y, 0.28, 0.26);
      break;
    case Glyph::Note:
      p.drawLine(at(-0.2, -0.34), at(-0.2, 0.34));
      Triangle(p, at(-0.2, -0.34), at(0.3, -0.34), at(-0.2, 0.0), c);
      break;
    case Glyph::Panel:
      p.drawRect(QRectF(at(-0.32, -0.28), QSizeF(0.64 * s, 0.56 * s)));
      bar(-0.32, 0.08, 0.64, 0.2);
      break;
    case Glyph::Record:
      // Record is the only case that sets a brush. It stays set on `p` after return unless the
      // caller saved the painter state, as DrawKey does.
      p.setBrush(c);
      p.drawEllipse(at(0, 0), 0.24 * s, 0.24 * s);
      break;
    case Glyph::FullScreen:
      p.drawPolyline(QPolygonF({at(-0.32, -0.1), at(-0.32, -0.3), at(-0.12, -0.3)}));
      p.drawPolyline(QPolygonF({at(0.12, -0.3), at(0.32, -0.3), at(0.32, -0.1)}));
      p.drawPolyline(QPolygonF({at(0.32, 0.1), at(0.32, 0.3), at(0.12, 0.3)}));
      p.drawPolyline(QPolygonF({at(-0.12, 0.3), at(-0.32, 0.3), at(-0.32, 0.1)}));
      break;
    case Glyph::Eject:
      Triangle(p, at(-0.3, 0.06), at(0, -0.3), at(0.3, 0.06), c);
      bar(-0.3, 0.16, 0.6, 0.12);
      break;
  }
}

// The save/restore pair keeps the antialiasing, pen and brush changes from leaking to the caller.
void DrawKey(QPainter& p, const QRect& r, Glyph glyph, Look look, const Palette& pal, bool round, bool lit) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // A lit key starts from a darkened accent instead of the button colour, and the look is applied
  // on top of that.
  const QColor base = ForLook(lit ? pal.accent.darker(160) : pal.button, look);
  QLinearGradient fill(r.topLeft(), r.bottomLeft());
  // Down uses a nearly flat 95/105 gradient instead of 125/130, so a pressed key loses its raised
  // shading.
  fill.setColorAt(0, base.lighter(look == Look::Down ? 95 : 125));
  fill.setColorAt(1, base.darker(look == Look::Down ? 105 : 130));
  p.setPen(QPen(ForLook(pal.buttonEdge, look), 1));
  p.setBrush(fill);
  // The half-pixel inset puts the 1 px edge on pixel centres, so it is drawn crisp and inside `r`.
  const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
  if (round)
    p.drawEllipse(box);
  else
    p.drawRoundedRect(box, 4, 4);
  QColor glyphColour = look == Look::Disabled ? QColor(110, 110, 110) : (lit ? pal.accent.lighter(130) : pal.glyph);
  // This test comes last, so hover wins over both the disabled grey and the lit colour.
  if (look == Look::Over) glyphColour = pal.accent.lighter(125);  // the glyph glows under the mouse
  // Each side is inset by 18 percent, so the glyph box is 64 percent of the key. For a 20 x 20 key
  // the box is 19 wide and the inset is 3.42 px. Down also shifts it half a pixel down and right.
  const QRectF inner = box.adjusted(box.width() * 0.18, box.height() * 0.18, -box.width() * 0.18, -box.height() * 0.18)
                           .translated(look == Look::Down ? QPointF(0.5, 0.5) : QPointF());
  DrawGlyph(p, glyph, inner, glyphColour);
  p.restore();
}

QImage DrawDigitStrip(int w, int h, const Palette& pal) {
  // Segments a..g of each digit: top, upper right, lower right, bottom, lower left, upper left, middle.
  static constexpr std::array<unsigned char, 10> kSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  // The strip is 13 cells wide: 10 digits, then a colon, a minus and a blank.
  QImage strip(w * 13, h, QImage::Format_RGB32);
  strip.fill(pal.lcd);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  // Segment thickness is 16 percent of the cell width, but at least 2 px. A 10 px cell gives 2,
  // and a 20 px cell gives 3.2.
  const double t = std::max(2.0, w * 0.16);
  for (int cell = 0; cell < 13; ++cell) {
    // The digit box is inset 2 px on the left, top and bottom and 3 px on the right; ym is the
    // vertical middle, where the upper and lower segments meet.
    const double x0 = cell * w + 2, x1 = cell * w + w - 3, y0 = 2, y1 = h - 2, ym = h / 2.0;
    auto segment = [&](int index, bool on) {
      const QColor c = on ? pal.lcdText : pal.lcdDim;
      QRectF r;
      switch (index) {
        case 0: r = QRectF(x0 + t / 2, y0, x1 - x0 - t, t); break;
        case 1: r = QRectF(x1 - t, y0 + t / 2, t, ym - y0 - t / 2); break;
        case 2: r = QRectF(x1 - t, ym + t / 2, t, y1 - ym - t); break;
        case 3: r = QRectF(x0 + t / 2, y1 - t, x1 - x0 - t, t); break;
        case 4: r = QRectF(x0, ym + t / 2, t, y1 - ym - t); break;
        case 5: r = QRectF(x0, y0 + t / 2, t, ym - y0 - t / 2); break;
        default: r = QRectF(x0 + t / 2, ym - t / 2, x1 - x0 - t, t); break;
      }
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawRoundedRect(r, t / 2.5, t / 2.5);
    };
    if (cell < 10) {
      // Bit s of the digit's table entry selects segment s. Unlit segments are still drawn in
      // lcdDim, as on a real display.
      for (int s = 0; s < 7; ++s) segment(s, (kSegments[static_cast<std::size_t>(cell)] >> s) & 1);
    } else if (cell == 10) {
      p.setBrush(pal.lcdText);
      p.drawEllipse(QPointF(cell * w + w / 2.0, h * 0.32), t / 1.6, t / 1.6);
      p.drawEllipse(QPointF(cell * w + w / 2.0, h * 0.68), t / 1.6, t / 1.6);
    } else if (cell == 11) {
      // Only the middle segment is drawn for the minus, so no dim segments show in this cell.
      segment(6, true);
    } else {
      // The blank cell shows all seven segments unlit, so it matches the background of the digit
      // cells.
      for (int s = 0; s < 7; ++s) segment(s, false);
    }
  }
  return strip;
}

QImage DrawKnobStrip(const QImage& background, const Palette& pal) {
  // Each frame is a square with the background's height as its side.
  const int size = background.height();
  QImage strip(size * 12, size, QImage::Format_RGB32);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  for (int pos = 0; pos < 12; ++pos) {
    p.drawImage(pos * size, 0, background);
    const QPointF c(pos * size + size / 2.0, size / 2.0);
    const double r = size / 2.0 - 2;
    QRadialGradient body(c - QPointF(r / 3, r / 3), r * 1.4);
    body.setColorAt(0, pal.button.lighter(160));
    body.setColorAt(1, pal.button.darker(140));
    p.setPen(QPen(pal.buttonEdge, 1));
    p.setBrush(body);
    p.drawEllipse(c, r, r);
    // positions sweep 300 degrees clockwise from lower left; 4 (normal pause speed) near the top left
    const double angle = (240.0 - pos * (300.0 / 11.0)) * M_PI / 180.0;
    // The sine is negated because image y grows downward. The pointer ends 4 px inside the rim.
    const QPointF tip = c + QPointF(std::cos(angle) * (r - 4), -std::sin(angle) * (r - 4));
    // Frame 8 is drawn in the accent colour; all the others use lcdText.
    p.setPen(QPen(pos == 8 ? pal.accent : pal.lcdText, 2.5, Qt::SolidLine, Qt::RoundCap));
    // The indicator starts at 35 percent of the radius, leaving the knob's centre clear.
    p.drawLine(c + (tip - c) * 0.35, tip);
  }
  return strip;
}

void DrawTrack(QPainter& p, const QRect& r, bool filled, const Palette& pal) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF groove = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(pal.buttonEdge, 1));
  if (filled) {
    QLinearGradient g(groove.topLeft(), groove.bottomLeft());
    g.setColorAt(0, pal.trackFill.lighter(130));
    g.setColorAt(1, pal.trackFill.darker(120));
    p.setBrush(g);
  } else {
    p.setBrush(pal.track);
  }
  // A corner radius of half the height gives the groove fully rounded ends.
  p.drawRoundedRect(groove, groove.height() / 2, groove.height() / 2);
  p.restore();
}

QImage DrawThumb(int w, int h, const Palette& pal, bool pressed) {
  QImage image(w, h, QImage::Format_RGB32);
  // The image format has no alpha, so the corners outside the ellipse are filled with panelBottom
  // to blend with the panel behind the thumb.
  image.fill(pal.panelBottom);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The gradient centre sits 2 px up and left of the middle, so the thumb looks lit from the upper
  // left.
  QRadialGradient g(QPointF(w / 2.0 - 2, h / 2.0 - 2), w);
  g.setColorAt(0, pressed ? pal.accent : pal.glyph);
  g.setColorAt(1, (pressed ? pal.accent : pal.button).darker(150));
  p.setPen(QPen(pal.buttonEdge, 1));
  p.setBrush(g);
  p.drawEllipse(QRectF(0.5, 0.5, w - 1, h - 1));
  return image;
}

QImage DrawArrowPointer() {
  QImage arrow(16, 16, QImage::Format_ARGB32);
  // The image starts fully transparent, so only the drawn shape is visible.
  arrow.fill(Qt::transparent);
  QPainter p(&arrow);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(0, 14), QPoint(4, 10), QPoint(10, 10)}));
  return arrow;
}

QImage DrawHandPointer() {
  QImage hand(16, 16, QImage::Format_ARGB32);
  hand.fill(Qt::transparent);
  QPainter p(&hand);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(5, 0, 3, 8);
  p.drawRoundedRect(3, 6, 10, 9, 2, 2);
  return hand;
}

// The icon is encoded into memory first, so its header can be patched before anything is written
// to disk.
bool WriteCursorFile(const std::filesystem::path& path, const QImage& pointer, int hotX, int hotY) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // 22 bytes is the 6-byte icon header plus one 16-byte directory entry, the least that holds
  // every byte patched below.
  if (!pointer.save(&buffer, "ICO") || bytes.size() < 22) return false;
  // Offset 2 is the image type in the header; 1 means icon and 2 means cursor.
  bytes[2] = 2;
  // In a cursor file, the first entry's colour-plane and bit-count fields at offsets 10 and 12
  // hold the hot spot. Only the low byte of each coordinate is stored, and the high bytes are
  // zeroed.
  bytes[10] = static_cast<char>(hotX);
  bytes[11] = 0;
  bytes[12] = static_cast<char>(hotY);
  bytes[13] = 0;
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.constData(), bytes.size());
  // Success depends only on the stream state after the write, so a file that cannot be opened also
  // returns false.
  return static_cast<bool>(file);
}

}  // namespace skingen
