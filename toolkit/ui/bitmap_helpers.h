// Regions from bitmaps, picture loading, blits and transparent resource cells.
#pragma once

#include <string>

#include "platform/ui/gdi.h"

namespace toolkit {
// Rectangles collected before they are merged into the result region.
constexpr int kRegionBatch = 2000;
}  // namespace toolkit

// With keepOther the region covers the pixels whose colour differs from key, else those
// equal to it (key -1 means white). Invalid region for a null bitmap.
CRgn RegionFromBitmap(const CBitmap& bitmap, COLORREF key, bool keepOther);
// The pixels of the rectangle that have `colour`, relative to its corner. Returns true
// when at least one pixel of the rectangle differs from the colour.
bool RegionFromBitmapPixels(int left, int top, int right, int bottom, CRgn* region, const CBitmap* bitmap,
                            COLORREF colour);
void CropBitmap(CBitmap* target, const CBitmap& source, int left, int top, int right, int bottom);
// Loads a picture file. A missing file shows the file error dialog; an undecodable one
// just fails.
bool LoadBitmapFile(const std::string& path, CBitmap* target, SIZE* size);
void BlitBitmap(CDC& dc, const CBitmap& bitmap, int x, int y, int right, int bottom, bool stretch, int sourceX,
                int sourceY);
// One cell of a grid over a bitmap resource, the palette index (or colour) of the
// bottom-left pixel transparent. False when the program has no such resource.
bool DrawResourceBitmapCell(CDC& dc, int resourceId, int x, int y, int columns, int column, int rows, int row);
bool DrawBitmapCell(CDC& dc, const QImage& image, int x, int y, int columns, int column, int rows, int row);
