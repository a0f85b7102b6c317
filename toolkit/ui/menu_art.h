// Pictures of the programs' owner-drawn menus, drawn by code: the side band with the suite's
// name and the 16 x 16 item images.
#pragma once

#include <QImage>

namespace toolkit {

// A top-to-bottom gradient with "MorvaneLumora III" reading upwards.
QImage DrawMenuSideBand(int width, int height);

enum class MenuGlyph { Play, Pause, Stop, OpenFile, FileList, Disc, Options, MultiPicture, Capture, Exit, Film, Note };
// One 16 x 16 item image on a transparent ground.
QImage DrawMenuGlyph(MenuGlyph glyph);

}  // namespace toolkit
