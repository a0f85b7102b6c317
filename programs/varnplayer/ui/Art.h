// The video player's pictures, drawn by code: at build time for the program, at start in
// tests that run without the program's embedded art.
#pragma once

#include <QImage>

namespace varnplayer {
// The picture the video window shows while no video plays (320 x 240).
QImage DrawDefaultPicture();
QImage DrawProgramIcon(int size);
}  // namespace varnplayer
