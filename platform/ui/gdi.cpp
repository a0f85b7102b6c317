/*
 * Implements the classic drawing calls over QPainter. A CDC either borrows a painter or owns one
 * opened on a QImage. It keeps the text colour, background colour, background mode and font that
 * DrawText applies. Colours and rectangles pass between the classic and Qt types through the
 * converters. The bevelled and embossed looks take their colours from the fixed GetSysColor table.
 */
#include "platform/ui/gdi.h"

#include <array>

#include <QFontMetrics>

#include "platform/ui/image_file.h"

namespace platform::ui {
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromQColor(const QColor& c) {
  return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}
// RECT holds exclusive right and bottom edges, so RECT{2, 3, 10, 8} becomes QRect(2, 3, 8, 5).
// FromQRect undoes this through width and height rather than QRect::right, which is one less.
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
RECT FromQRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
}  // namespace platform::ui

using platform::ui::ToQColor;
using platform::ui::ToQRect;

COLORREF GetSysColor(int index) {
  // The classic grey scheme.
  static constexpr std::array<COLORREF, 31> table = {
      RGB(192, 192, 192), RGB(58, 110, 165), RGB(0, 0, 128),    RGB(128, 128, 128),
      RGB(192, 192, 192), RGB(255, 255, 255), RGB(0, 0, 0),      RGB(0, 0, 0),
      RGB(0, 0, 0),       RGB(255, 255, 255), RGB(192, 192, 192), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(0, 0, 128),    RGB(255, 255, 255), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),      RGB(192, 192, 192),
      RGB(255, 255, 255), RGB(0, 0, 0),      RGB(223, 223, 223), RGB(0, 0, 0),
      RGB(255, 255, 225), RGB(180, 180, 180), RGB(0, 0, 255),    RGB(16, 132, 208),
      RGB(181, 181, 181), RGB(0, 0, 128),    RGB(192, 192, 192)};
  if (index < 0 || index >= static_cast<int>(table.size())) return 0;
  return table[static_cast<std::size_t>(index)];
}

QFont DefaultGuiFont() {
  QFont font(QStringList{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                         QStringLiteral("SimSun")});
  font.setPixelSize(12);
  return font;
}

bool CBitmap::LoadFile(const std::string& path) {
  QImage loaded = platform::ui::ReadImageFile(QString::fromStdString(path));
  // A failed load keeps the previous image.
  if (loaded.isNull()) return false;
  image_ = std::move(loaded);
  return true;
}

COLORREF CBitmap::GetPixel(int x, int y) const {
  if (!image_.valid(x, y)) return 0xFFFFFFFF;
  return platform::ui::FromQColor(image_.pixelColor(x, y));
}

bool CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  // An empty or inverted rectangle still makes a valid region, which Kind then reports as
  // NULLREGION.
  region_ = QRegion(QRect(left, top, right - left, bottom - top));
  valid_ = true;
  return true;
}

int CRgn::Kind() const {
  if (!valid_) return RGN_ERROR;
  if (region_.isEmpty()) return NULLREGION;
  return region_.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

CDC::CDC(QPainter* painter) : painter_(painter), font_(DefaultGuiFont()) {
  // The font is set on the borrowed painter itself, so it stays there after this context is gone.
  painter_->setFont(font_);
}

CDC::CDC(QImage* target) : owned_(std::make_unique<QPainter>(target)), font_(DefaultGuiFont()) {
  painter_ = owned_.get();
  painter_->setFont(font_);
}

CDC::~CDC() = default;

// Each setter returns the previous value so callers can restore it, as DrawEmbossedText does.
COLORREF CDC::SetTextColor(COLORREF colour) { return std::exchange(textColour_, colour); }
COLORREF CDC::SetBkColor(COLORREF colour) { return std::exchange(bkColour_, colour); }
int CDC::SetBkMode(int mode) { return std::exchange(bkMode_, mode); }
void CDC::SelectFont(const QFont& font) {
  font_ = font;
  painter_->setFont(font_);
}

void CDC::FillSolidRect(const RECT& rect, COLORREF colour) {
  painter_->fillRect(ToQRect(rect), ToQColor(colour));
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
  painter_->fillRect(QRect(x, y, cx, cy), ToQColor(colour));
}

void CDC::Draw3dRect(const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  // Top and left stop one pixel short so the bottom-right colour owns both far corners. For a 4x3
  // rectangle the top edge covers x 0..2, and the right edge covers x 3 over all three rows.
  FillSolidRect(r.left, r.top, w - 1, 1, topLeft);
  FillSolidRect(r.left, r.top, 1, h - 1, topLeft);
  FillSolidRect(r.right - 1, r.top, 1, h, bottomRight);
  FillSolidRect(r.left, r.bottom - 1, w, 1, bottomRight);
}

void CDC::FrameRect(const RECT& r, COLORREF colour) { Draw3dRect(r, colour, colour); }

void CDC::DrawEdge(const RECT& rect, UINT edge, UINT flags) {
  RECT r = rect;
  // Each call paints one ring on the sides chosen by flags and then shrinks r by one pixel, so the
  // inner ring lands inside the outer. Bottom and right are painted last and win at the corners.
  auto side = [&](COLORREF tl, COLORREF br) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    if (flags & BF_TOP) FillSolidRect(r.left, r.top, w, 1, tl);
    if (flags & BF_LEFT) FillSolidRect(r.left, r.top, 1, h, tl);
    if (flags & BF_BOTTOM) FillSolidRect(r.left, r.bottom - 1, w, 1, br);
    if (flags & BF_RIGHT) FillSolidRect(r.right - 1, r.top, 1, h, br);
    r.left += 1; r.top += 1; r.right -= 1; r.bottom -= 1;
  };
  // The raised bit is checked first, so when raised and sunken are both set for one ring, the
  // raised colours are used.
  if (edge & BDR_RAISEDOUTER) side(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  else if (edge & BDR_SUNKENOUTER) side(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  if (edge & BDR_RAISEDINNER) side(GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  else if (edge & BDR_SUNKENINNER) side(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
}

void CDC::Line(int x1, int y1, int x2, int y2, COLORREF colour) {
  painter_->save();
  painter_->setPen(QPen(ToQColor(colour), 1));
  painter_->drawLine(x1, y1, x2, y2);
  painter_->restore();
}

namespace {
QPainter::CompositionMode ModeOf(DWORD rop) {
  switch (rop) {
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    default: return QPainter::CompositionMode_Source;
  }
}
}  // namespace

void CDC::BitBlt(int x, int y, int cx, int cy, const QImage& source, int sx, int sy, DWORD rop) {
  if (cx <= 0 || cy <= 0) return;
  // These two fill the target and need no source, so they come before the null-source check.
  if (rop == BLACKNESS || rop == WHITENESS) {
    FillSolidRect(x, y, cx, cy, rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255));
    return;
  }
  if (source.isNull()) return;
  painter_->save();
  painter_->setCompositionMode(ModeOf(rop));
  // Areas outside the source stay untouched, as a transfer from a smaller bitmap does.
  const QRect wanted(sx, sy, cx, cy);
  // Only the overlap with the source is copied, shifted by how far the request started outside it.
  // For a 10x10 source with sx = -2 and cx = 5, columns 0..2 are copied to x + 2.
  const QRect available = wanted.intersected(source.rect());
  if (!available.isEmpty()) {
    // Converting to RGB32 drops alpha, so the copy and the raster operations act on opaque
    // colours.
    const QImage part = source.copy(available).convertToFormat(QImage::Format_RGB32);
    painter_->drawImage(QPoint(x + available.x() - sx, y + available.y() - sy), part);
  }
  painter_->restore();
}

void CDC::StretchBlt(int x, int y, int cx, int cy, const QImage& source, int sx, int sy, int scx, int scy,
                     DWORD rop) {
  if (source.isNull() || cx <= 0 || cy <= 0 || scx <= 0 || scy <= 0) return;
  painter_->save();
  painter_->setCompositionMode(ModeOf(rop));
  painter_->drawImage(QRect(x, y, cx, cy), source.convertToFormat(QImage::Format_RGB32), QRect(sx, sy, scx, scy));
  painter_->restore();
}

namespace {
int QtFlags(UINT flags) {
  int f = 0;
  // Centre wins over right. Vertical alignment applies only to single-line text; multi-line text
  // starts at the top.
  if (flags & DT_CENTER) f |= Qt::AlignHCenter;
  else if (flags & DT_RIGHT) f |= Qt::AlignRight;
  else f |= Qt::AlignLeft;
  if (flags & DT_SINGLELINE) {
    if (flags & DT_VCENTER) f |= Qt::AlignVCenter;
    else if (flags & DT_BOTTOM) f |= Qt::AlignBottom;
    else f |= Qt::AlignTop;
  } else {
    f |= Qt::AlignTop;
  }
  if (flags & DT_WORDBREAK) f |= Qt::TextWordWrap;
  if (flags & DT_EXPANDTABS) f |= Qt::TextExpandTabs;
  // Without DT_NOPREFIX an ampersand marks a mnemonic, so "&File" shows File with F underlined.
  if (!(flags & DT_NOPREFIX)) f |= Qt::TextShowMnemonic;
  return f;
}

QString TextOf(std::string_view text, UINT flags) {
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Single-line text turns each line break into a space, so "a\r\nb" draws as "a b". Other text
  // only has CRLF reduced to LF.
  if (flags & DT_SINGLELINE) s.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
  else s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return s;
}
}  // namespace

int CDC::DrawText(std::string_view text, RECT* rect, UINT flags) {
  const QString s = TextOf(text, flags);
  const QRect area = ToQRect(*rect);
  QRect bounds;
  if (flags & DT_CALCRECT) {
    // DT_CALCRECT measures without painting. The given width limits the layout only when it is
    // positive and wrapping is on; otherwise a very large box lets the text lay out unwrapped.
    // rect keeps its top-left corner and gets the measured size.
    bounds = QFontMetrics(font_).boundingRect(area.width() > 0 && (flags & DT_WORDBREAK) ? area : QRect(area.topLeft(), QSize(1 << 20, 1 << 20)), QtFlags(flags), s);
    rect->right = rect->left + bounds.width();
    rect->bottom = rect->top + bounds.height();
    return bounds.height();
  }
  painter_->save();
  if (bkMode_ == OPAQUE) {
    painter_->setBackgroundMode(Qt::OpaqueMode);
    painter_->setBackground(ToQColor(bkColour_));
  }
  painter_->setPen(ToQColor(textColour_));
  painter_->drawText(area, QtFlags(flags), s, &bounds);
  painter_->restore();
  return bounds.height();
}

SIZE CDC::GetTextExtent(std::string_view text) const {
  const QFontMetrics metrics(font_);
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return SIZE{metrics.horizontalAdvance(s), metrics.height()};
}

void CDC::DrawEmbossedText(std::string_view text, const RECT& rect, UINT flags) {
  const COLORREF saved = textColour_;
  // Transparent mode keeps the second pass from painting its background over the first; colour and
  // mode are put back afterwards.
  const int savedMode = SetBkMode(TRANSPARENT);
  RECT shifted{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
  SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
  DrawText(text, &shifted, flags);
  RECT plain = rect;
  SetTextColor(GetSysColor(COLOR_BTNSHADOW));
  DrawText(text, &plain, flags);
  SetTextColor(saved);
  SetBkMode(savedMode);
}

void CDC::DrawEmbossedImage(int x, int y, const QImage& image) {
  const QImage source = image.convertToFormat(QImage::Format_ARGB32);
  QImage shape(source.size(), QImage::Format_ARGB32);
  shape.fill(Qt::transparent);
  for (int row = 0; row < source.height(); ++row)
    for (int column = 0; column < source.width(); ++column) {
      const QRgb pixel = source.pixel(column, row);
      // Only pixels at least half opaque and darker than gray 192 join the shape. An opaque pixel
      // of gray 100 is in; a white or faint pixel is out.
      if (qAlpha(pixel) >= 128 && qGray(pixel) < 192) shape.setPixel(column, row, qRgba(0, 0, 0, 255));
    }
  const auto tinted = [&shape](COLORREF colour) {
    QImage out = shape;
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), platform::ui::ToQColor(colour));
    return out;
  };
  painter_->drawImage(QPoint(x + 1, y + 1), tinted(GetSysColor(COLOR_BTNHIGHLIGHT)));
  painter_->drawImage(QPoint(x, y), tinted(GetSysColor(COLOR_BTNSHADOW)));
}

void CDC::SelectClipRgn(const CRgn* region) {
  // A null pointer, or a region without a region object, turns clipping off rather than clipping
  // to nothing.
  if (!region || !region->IsValid()) {
    painter_->setClipping(false);
    return;
  }
  painter_->setClipRegion(region->Region());
}

RECT CDC::GetPaintRect() const { return hasPaintRect_ ? paintRect_ : GetClipBox(); }

RECT CDC::GetClipBox() const {
  if (painter_->hasClipping()) return platform::ui::FromQRect(painter_->clipBoundingRect().toAlignedRect());
  const QPaintDevice* device = painter_->device();
  QRect whole(0, 0, device ? device->width() : 0, device ? device->height() : 0);
  // Without clipping, the whole device is mapped back through the inverse transform into logical
  // coordinates. A 100x40 image with the painter translated by (-50, -20) gives RECT{50, 20, 150,
  // 60}. No device gives an empty rectangle.
  return platform::ui::FromQRect(painter_->transform().inverted().mapRect(whole));
}
