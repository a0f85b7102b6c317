// The video player's pictures, drawn by code: at build time for the program, at start in
// tests that run without the program's embedded art.
#pragma once

#include <QImage>

#include <utility>
#include <vector>

namespace varnplayer {
// The about box's picture size: its frame of 264 x 144 dialog units.
constexpr int kAboutPictureWidth = 396;
constexpr int kAboutPictureHeight = 216;

// The picture the video window shows while no video plays (320 x 240).
QImage DrawDefaultPicture();
// The about box's picture (189), drawn for the box's picture frame of 264 x 144 dialog units.
QImage DrawAboutPicture(int width, int height);
QImage DrawProgramIcon(int size);
// The owner-drawn menus' side band (157) and item images, with their bitmap numbers.
std::vector<std::pair<int, QImage>> DrawMenuPictures();
// The play-source sheet's pictures: the file and disc pictures of its combo box (141, 140) and
// the play icon of its OK button (158).
QImage DrawSourceFileBitmap();
QImage DrawSourceDiscBitmap();
QImage DrawPlayIcon(int size);
}  // namespace varnplayer
