// Pictures of the play-source sheet: the file and disc pictures of its combo box and the
// play icon of its OK button.
#pragma once

#include <QImage>

namespace varnplayer {
QImage DrawSourceFileBitmap();
QImage DrawSourceDiscBitmap();
QImage DrawPlayIcon(int size);
// Registers the pictures unless the program's embedded art has them.
void RegisterSourceSheetArt();
}  // namespace varnplayer
