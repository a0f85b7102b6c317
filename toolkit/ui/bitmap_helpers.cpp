#include "toolkit/ui/bitmap_helpers.h"

#include <filesystem>
#include <vector>

#include "platform/ui/resources.h"
#include "platform/ui/string_table.h"
#include "toolkit/ui/error_dialog.h"
#include "toolkit/ui/toolkit_strings.h"

namespace {
QRgb KeyRgb(COLORREF key) {
  if (key == static_cast<COLORREF>(-1)) return qRgb(255, 255, 255);
  return qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
}

void MergeBatch(std::vector<QRect>& batch, QRegion& result, bool& first) {
  if (batch.empty()) return;
  QRegion part;
  part.setRects(batch.data(), static_cast<int>(batch.size()));
  if (first) result = part;
  else result = result.united(part);
  first = false;
  batch.clear();
}
}  // namespace

CRgn RegionFromBitmap(const CBitmap& bitmap, COLORREF key, bool keepOther) {
  if (bitmap.IsNull()) return CRgn();
  const QImage image = bitmap.Image().convertToFormat(QImage::Format_RGB32);
  const QRgb keyRgb = KeyRgb(key) & 0xFFFFFF;
  QRegion result;
  bool first = true;
  std::vector<QRect> batch;
  batch.reserve(toolkit::kRegionBatch);
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int x = 0;
    while (x < image.width()) {
      auto inside = [&](int px) { return ((row[px] & 0xFFFFFF) != keyRgb) == keepOther; };
      if (!inside(x)) { ++x; continue; }
      const int start = x;
      while (x < image.width() && inside(x)) ++x;
      batch.emplace_back(start, y, x - start, 1);
      if (static_cast<int>(batch.size()) == toolkit::kRegionBatch) MergeBatch(batch, result, first);
    }
  }
  MergeBatch(batch, result, first);
  return CRgn(result);
}

bool RegionFromBitmapPixels(int left, int top, int right, int bottom, CRgn* region, const CBitmap* bitmap,
                            COLORREF colour) {
  if (!region || !bitmap || bitmap->IsNull()) return false;
  const QImage image = bitmap->Image().convertToFormat(QImage::Format_RGB32);
  const QRgb wanted = KeyRgb(colour) & 0xFFFFFF;
  QRegion kept(0, 0, std::max(right - left, 0), std::max(bottom - top, 0));
  bool anyOther = false;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const bool same = image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) == wanted;
      if (!same) {
        kept = kept.xored(QRegion(x - left, y - top, 1, 1));
        anyOther = true;
      }
    }
  }
  region->SetRegion(kept);
  return anyOther;
}

void CropBitmap(CBitmap* target, const CBitmap& source, int left, int top, int right, int bottom) {
  if (!target || source.IsNull()) return;
  QImage cropped(std::max(right - left, 1), std::max(bottom - top, 1), QImage::Format_RGB32);
  cropped.fill(Qt::black);
  {
    CDC dc(&cropped);
    dc.BitBlt(0, 0, right - left, bottom - top, source, left, top, SRCCOPY);
  }
  target->Attach(std::move(cropped));
}

bool LoadBitmapFile(const std::string& path, CBitmap* target, SIZE* size) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    toolkit::RegisterToolkitStrings();
    std::string detail = platform::ui::LoadStringText(toolkit::IDS_FILE_READ_ERROR).value_or("%s");
    if (auto at = detail.find("%s"); at != std::string::npos) detail.replace(at, 2, path);
    ShowErrorDialog(toolkit::IDS_FILE_ERROR, MB_ICONINFORMATION, detail.c_str());
    return false;
  }
  CBitmap loaded;
  if (!loaded.LoadFile(path)) return false;
  if (size) *size = SIZE{loaded.Width(), loaded.Height()};
  if (target) *target = std::move(loaded);
  return true;
}

void BlitBitmap(CDC& dc, const CBitmap& bitmap, int x, int y, int right, int bottom, bool stretch, int sourceX,
                int sourceY) {
  if (bitmap.IsNull()) return;
  const int cx = right - x, cy = bottom - y;
  if (stretch) dc.StretchBlt(x, y, cx, cy, bitmap.Image(), sourceX, sourceY, cx, cy, SRCCOPY);
  else dc.BitBlt(x, y, cx, cy, bitmap, sourceX, sourceY, SRCCOPY);
}

bool DrawBitmapCell(CDC& dc, const QImage& image, int x, int y, int columns, int column, int rows, int row) {
  if (image.isNull() || columns <= 0 || rows <= 0) return false;
  const int cellWidth = image.width() / columns;
  const int cellHeight = image.height() / rows;
  // Rows count from the bottom of the bitmap, as its pixel data is stored.
  const int sx = column * cellWidth;
  const int sy = image.height() - (row + 1) * cellHeight;
  if (image.format() == QImage::Format_Indexed8) {
    const int transparent = image.pixelIndex(0, image.height() - 1);
    QImage mask = image.copy(sx, sy, cellWidth, cellHeight);
    QImage colours = mask;
    QVector<QRgb> maskTable = mask.colorTable();
    QVector<QRgb> colourTable = colours.colorTable();
    for (int i = 0; i < maskTable.size(); ++i) maskTable[i] = i == transparent ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    if (transparent < colourTable.size()) colourTable[transparent] = qRgb(0, 0, 0);
    mask.setColorTable(maskTable);
    colours.setColorTable(colourTable);
    dc.BitBlt(x, y, cellWidth, cellHeight, mask, 0, 0, SRCAND);
    dc.BitBlt(x, y, cellWidth, cellHeight, colours, 0, 0, SRCPAINT);
    return true;
  }
  // Other depths: the bottom-left pixel's colour is the transparent key.
  const QRgb key = image.pixel(0, image.height() - 1);
  QImage cell = image.copy(sx, sy, cellWidth, cellHeight).convertToFormat(QImage::Format_ARGB32);
  for (int py = 0; py < cell.height(); ++py) {
    auto* line = reinterpret_cast<QRgb*>(cell.scanLine(py));
    for (int px = 0; px < cell.width(); ++px)
      if ((line[px] & 0xFFFFFF) == (key & 0xFFFFFF)) line[px] = 0;
  }
  dc.DrawImage(x, y, cell);
  return true;
}

bool DrawResourceBitmapCell(CDC& dc, int resourceId, int x, int y, int columns, int column, int rows, int row) {
  return DrawBitmapCell(dc, platform::ui::LoadBitmapResource(resourceId), x, y, columns, column, rows, row);
}
