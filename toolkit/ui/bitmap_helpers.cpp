#include "toolkit/ui/bitmap_helpers.h"

#include <algorithm>
#include <climits>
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

// A region built from one-row runs given row by row, left to right. Rows whose runs match
// the rows above them extend those rectangles, as a region's own operations join them.
// Batches of rectangles are united as a binary counter carries, so each takes part in a number
// of unions that grows with the logarithm of their count (uniting each batch into one growing
// region took time in the square of it).
class RunRegion {
 public:
  void Add(const QRect& run) {
    if (!row_.empty() && run.top() != row_.front().top()) EndRow();
    row_.push_back(run);
  }
  QRegion Take() {
    EndRow();
    Carry();
    QRegion result;
    for (const QRegion& level : levels_) result = result.isEmpty() ? level : result.united(level);
    levels_.clear();
    return result;
  }

 private:
  void EndRow() {
    if (row_.empty()) return;
    const bool extendsBand = band_ < batch_.size() && batch_.size() - band_ == row_.size() &&
                             batch_[band_].bottom() + 1 == row_.front().top() &&
                             std::equal(row_.begin(), row_.end(), batch_.begin() + static_cast<std::ptrdiff_t>(band_),
                                        [](const QRect& a, const QRect& b) { return a.left() == b.left() && a.width() == b.width(); });
    if (extendsBand) {
      for (auto it = batch_.begin() + static_cast<std::ptrdiff_t>(band_); it != batch_.end(); ++it) it->setHeight(it->height() + 1);
    } else {
      if (static_cast<int>(batch_.size()) >= toolkit::kRegionBatch) Carry();
      band_ = batch_.size();
      batch_.insert(batch_.end(), row_.begin(), row_.end());
    }
    row_.clear();
  }
  void Carry() {
    if (batch_.empty()) return;
    QRegion part;
    part.setRects(batch_.data(), static_cast<int>(batch_.size()));
    batch_.clear();
    band_ = 0;
    std::size_t level = 0;
    for (; level < levels_.size() && !levels_[level].isEmpty(); ++level) {
      part = part.united(levels_[level]);
      levels_[level] = QRegion();
    }
    if (level == levels_.size()) levels_.emplace_back();
    levels_[level] = std::move(part);
  }
  std::vector<QRect> row_;    // the runs of the row being given
  std::vector<QRect> batch_;  // rectangles in rows of equal runs (bands), top to bottom
  std::size_t band_ = 0;      // where the last band starts in batch_
  std::vector<QRegion> levels_;  // level i: empty, or the union of 2^i batches
};

// Adds the runs of the pixels of `row` within [from, to) that `keep` accepts, each as a
// rectangle on row `y` with its left edge counted from `originX`.
template <typename Keep>
void AddRuns(RunRegion& region, const QRgb* row, int from, int to, int y, int originX, Keep keep) {
  int x = from;
  while (x < to) {
    if (!keep(row[x])) {
      ++x;
      continue;
    }
    const int start = x;
    while (x < to && keep(row[x])) ++x;
    region.Add(QRect(start - originX, y, x - start, 1));
  }
}
}  // namespace

CRgn RegionFromBitmap(const CBitmap& bitmap, COLORREF key, bool keepOther) {
  if (bitmap.IsNull()) return CRgn();
  const QImage image = bitmap.Image().convertToFormat(QImage::Format_RGB32);
  const QRgb keyRgb = KeyRgb(key) & 0xFFFFFF;
  RunRegion region;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    AddRuns(region, row, 0, image.width(), y, 0, [&](QRgb pixel) { return ((pixel & 0xFFFFFF) != keyRgb) == keepOther; });
  }
  return CRgn(region.Take());
}

bool RegionFromBitmapPixels(int left, int top, int right, int bottom, CRgn* region, const CBitmap* bitmap,
                            COLORREF colour) {
  if (!region || !bitmap || bitmap->IsNull()) return false;
  const QImage image = bitmap->Image().convertToFormat(QImage::Format_RGB32);
  const QRgb wanted = KeyRgb(colour) & 0xFFFFFF;
  auto extent = [](int from, int to) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(to) - from, 0, INT_MAX));
  };
  const QRect area(left, top, extent(left, right), extent(top, bottom));
  // Pixels outside the picture never hold the colour: only the part on the picture is read.
  const QRect onPicture = area.intersected(image.rect());
  bool anyOther = !area.isEmpty() && onPicture != area;
  RunRegion kept;
  for (int y = onPicture.top(); y <= onPicture.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    AddRuns(kept, row, onPicture.left(), onPicture.right() + 1, y - top, left, [&](QRgb pixel) {
      const bool same = (pixel & 0xFFFFFF) == wanted;
      anyOther = anyOther || !same;
      return same;
    });
  }
  region->SetRegion(kept.Take());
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
