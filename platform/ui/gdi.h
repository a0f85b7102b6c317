// Drawing vocabulary over QPainter: bitmaps (QImage), regions (QRegion), device contexts,
// the fixed classic system colours.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include "platform/ui/win_defs.h"

namespace platform::ui {
QColor ToQColor(COLORREF colour);
COLORREF FromQColor(const QColor& colour);
QRect ToQRect(const RECT& rect);
RECT FromQRect(const QRect& rect);
}  // namespace platform::ui

// The classic system colour scheme, fixed so drawings do not depend on the desktop theme.
COLORREF GetSysColor(int index);

// A bitmap: a QImage. 8-bit palette images keep their indexes and colour table.
class CBitmap {
 public:
  CBitmap() = default;
  explicit CBitmap(QImage image) : image_(std::move(image)) {}

  bool IsNull() const { return image_.isNull(); }
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  const QImage& Image() const { return image_; }
  QImage& Image() { return image_; }
  void Attach(QImage image) { image_ = std::move(image); }
  void DeleteObject() { image_ = QImage(); }
  // Loads a picture file in any format Qt reads. False when missing or undecodable.
  bool LoadFile(const std::string& path);
  COLORREF GetPixel(int x, int y) const;

 private:
  QImage image_;
};

// A region: a QRegion; "null" means no region object at all, unlike an empty one.
class CRgn {
 public:
  CRgn() = default;
  explicit CRgn(QRegion region) : region_(std::move(region)), valid_(true) {}

  bool IsValid() const { return valid_; }
  const QRegion& Region() const { return region_; }
  bool CreateRectRgn(int left, int top, int right, int bottom);
  void SetRegion(QRegion region) { region_ = std::move(region); valid_ = true; }
  void DeleteObject() { region_ = QRegion(); valid_ = false; }
  // The region kind: RGN_ERROR without a region, NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const;
  bool PtInRegion(int x, int y) const { return valid_ && region_.contains(QPoint(x, y)); }

 private:
  QRegion region_;
  bool valid_ = false;
};

// A device context: a QPainter with the text state of the classic drawing calls.
// Coordinates are the painter's logical ones (a memory context moves its origin).
class CDC {
 public:
  // Draws on an existing painter (a widget's paint pass); does not own it.
  explicit CDC(QPainter* painter);
  // Draws on a bitmap (a memory context); owns its painter.
  explicit CDC(QImage* target);
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  QPainter* Painter() const { return painter_; }

  COLORREF SetTextColor(COLORREF colour);
  COLORREF GetTextColor() const { return textColour_; }
  COLORREF SetBkColor(COLORREF colour);
  int SetBkMode(int mode);
  void SelectFont(const QFont& font);

  void FillSolidRect(const RECT& rect, COLORREF colour);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
  void Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
  void DrawEdge(const RECT& rect, UINT edge, UINT flags);
  void FrameRect(const RECT& rect, COLORREF colour);
  void Line(int x1, int y1, int x2, int y2, COLORREF colour);

  // Block transfers with raster operations SRCCOPY, SRCAND, SRCPAINT, SRCINVERT.
  void BitBlt(int x, int y, int cx, int cy, const QImage& source, int sx, int sy, DWORD rop = SRCCOPY);
  void BitBlt(int x, int y, int cx, int cy, const CBitmap& source, int sx, int sy, DWORD rop = SRCCOPY) {
    BitBlt(x, y, cx, cy, source.Image(), sx, sy, rop);
  }
  void StretchBlt(int x, int y, int cx, int cy, const QImage& source, int sx, int sy, int scx, int scy,
                  DWORD rop = SRCCOPY);
  void DrawImage(int x, int y, const QImage& image) { painter_->drawImage(QPoint(x, y), image); }

  // Text with the classic flags (DT_*). Returns the text height.
  int DrawText(std::string_view text, RECT* rect, UINT flags);
  SIZE GetTextExtent(std::string_view text) const;
  // The disabled look: the text in highlight colour one pixel down-right, then in shadow.
  void DrawEmbossedText(std::string_view text, const RECT& rect, UINT flags);
  // The disabled look of a picture: its dark opaque pixels as one shape, in highlight colour
  // one pixel down-right, then in shadow; light and transparent pixels leave the target alone.
  void DrawEmbossedImage(int x, int y, const QImage& image);

  // Clipping: a null region (invalid) clears the clip.
  void SelectClipRgn(const CRgn* region);
  RECT GetClipBox() const;
  // The part of the window a paint pass asks for (its update area's bounding rectangle), in
  // logical coordinates; outside a paint pass, as GetClipBox.
  RECT GetPaintRect() const;
  void SetPaintRect(const RECT& rect) { paintRect_ = rect; hasPaintRect_ = true; }

 protected:
  QPainter* painter_ = nullptr;
  std::unique_ptr<QPainter> owned_;
  COLORREF textColour_ = 0;
  COLORREF bkColour_ = 0xFFFFFF;
  int bkMode_ = OPAQUE;
  QFont font_;
  RECT paintRect_{};
  bool hasPaintRect_ = false;
};

// The default GUI font of the framework: the CJK font at 9 points.
QFont DefaultGuiFont();
