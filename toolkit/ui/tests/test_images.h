// Generated bitmaps for the toolkit's rendering tests.
#pragma once

#include <QImage>

#include "platform/ui/gdi.h"

inline CBitmap SolidBitmap(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return CBitmap(image);
}

// A strip of `cells` cells, cell i filled with the grey level 10 * (i + 1).
inline CBitmap CellStrip(int cells, int cellWidth, int height) {
  QImage image(cells * cellWidth, height, QImage::Format_RGB32);
  for (int i = 0; i < cells; ++i)
    for (int x = 0; x < cellWidth; ++x)
      for (int y = 0; y < height; ++y) image.setPixelColor(i * cellWidth + x, y, QColor::fromRgb(10 * (i + 1), 10 * (i + 1), 10 * (i + 1)));
  return CBitmap(image);
}
