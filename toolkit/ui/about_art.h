// The about pictures' texts, drawn at build time by the programs that share the about box.
#pragma once

#include <QPainter>
#include <QString>

namespace toolkit {

// "MorvaneLumora III" in bold white and `subtitle` under it, from the left edge of a picture
// of `height` pixels up to `room` (the left edge of the picture's drawing): the name's font
// shrinks until it fits there, so it never runs over the drawing.
void DrawAboutTitles(QPainter& p, int height, int room, const QString& subtitle);

}  // namespace toolkit
