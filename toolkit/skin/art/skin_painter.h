// Vector drawing for the generated skins: panels, buttons in four states, glyphs,
// seven-segment digits, bars, the knob strip. No fonts.
#pragma once

#include <filesystem>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace skingen {

struct Palette {
  QColor frame, panelTop, panelBottom, lcd, lcdText, lcdDim, button, buttonEdge, glyph, accent, track, trackFill;
};

enum class Look { Normal, Over, Down, Disabled };
enum class Glyph {
  None, Play, Pause, Stop, Step, Back, Forward, Previous, Next, Left, Right, Mute, Plus, Minus, Loop,
  Close, Minimize, Help, Tools, List, Open, Capture, Multi, Note, Panel, Record, FullScreen, Eject
};

QColor ForLook(QColor base, Look look);
void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, QColor colour);
// A rounded key with its glyph; `lit` draws the key as switched on.
void DrawKey(QPainter& p, const QRect& r, Glyph glyph, Look look, const Palette& pal, bool round = false,
             bool lit = false);
// 13 cells of w x h: 0-9, ':', '-', blank.
QImage DrawDigitStrip(int cellWidth, int height, const Palette& pal);
// Twelve knob frames side by side over the square background, frame p pointing at position p.
QImage DrawKnobStrip(const QImage& background, const Palette& pal);
void DrawTrack(QPainter& p, const QRect& r, bool filled, const Palette& pal);
QImage DrawThumb(int w, int h, const Palette& pal, bool pressed);

// 16 x 16 pointers: an arrow with its tip at 0,0 and a hand with its finger tip at 6,0.
QImage DrawArrowPointer();
QImage DrawHandPointer();
// A .cur file: an icon file whose type is 2 and whose entry holds the hot spot.
bool WriteCursorFile(const std::filesystem::path& path, const QImage& pointer, int hotX, int hotY);

}  // namespace skingen
