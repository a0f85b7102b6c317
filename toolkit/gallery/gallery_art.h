// Bitmaps the gallery draws for itself: skin button faces, bars, knob frames, digit cells,
// menu pictures and the about picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace gallery {
enum class Face { Normal, Over, Down, Disabled };
QImage ButtonFace(const QString& label, QColor base, Face face, int width = 72, int height = 26);
QImage BarEmpty(int width, int height);
QImage BarFull(int width, int height, QColor from, QColor to);
QImage Thumb(int size, bool pressed);
QImage KnobStrip(int size);
QImage DigitStrip(int cellWidth, int height);
QImage DigitBackground(int width, int height);
QImage MenuBand(int width, int height);
// 16 x 16 palette pictures; palette index 0 (the bottom-left pixel) is transparent.
QImage MenuPicture(int kind);
QImage AboutPicture(int width, int height);
QImage ProgramIcon();
}  // namespace gallery
