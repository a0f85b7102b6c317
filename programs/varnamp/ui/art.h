// VarnAmp's pictures, drawn by code: at build time for the program (app/program_art.cpp), at
// start in tests that run without the program's embedded art.
#pragma once

#include <QImage>

#include <utility>
#include <vector>

namespace varnamp {

// The pictures with their numbers.
std::vector<std::pair<int, QImage>> DrawAudioPlayerPictures();
// The program's icon (128 at 32 pixels, the tray's 162 at 16).
QImage DrawAudioPlayerIcon(int size);
// The file-types page's icon (141): a page with the program's note.
QImage DrawFileTypesIcon(int size);
// The about box's picture across its top.
QImage DrawAudioAboutPicture(int width, int height);

}  // namespace varnamp
