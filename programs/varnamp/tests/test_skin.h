// A small audio skin written into a folder for the window tests: a dark 320 x 128 window with
// white corners (holes in the outline), a brighter active picture, and one element of each
// list.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <QColor>
#include <QImage>

namespace varnamp_test {

// Only these two picture colours have names; the other pictures use literal colours.
inline const QColor kMainColour(40, 40, 40);
inline const QColor kActiveColour(90, 90, 120);

// Writes one picture of a single colour as a BMP file; the skin's ini refers to the pictures by
// these file names.
inline void SavePicture(const std::filesystem::path& file, int width, int height, const QColor& colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  image.save(QString::fromStdString(file.string()), "BMP");
}

// Creates the folder and any missing parents, writes every picture and then skin.ini, and returns
// the ini's path. With withActive false only the ActiveBMP line is left out; active.bmp is still
// written.
inline std::filesystem::path WriteTestSkin(const std::filesystem::path& folder, bool withActive = true) {
  std::filesystem::create_directories(folder);
  SavePicture(folder / "main.bmp", 320, 128, kMainColour);
  SavePicture(folder / "active.bmp", 320, 128, kActiveColour);
  SavePicture(folder / "down.bmp", 320, 128, QColor(0, 160, 220));
  QImage mask(320, 128, QImage::Format_RGB32);
  mask.fill(Qt::black);
  // Only the top-left 4 x 4 block of the mask is white; every other pixel stays black.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) mask.setPixelColor(x, y, Qt::white);
  mask.save(QString::fromStdString((folder / "mask.bmp").string()), "BMP");
  SavePicture(folder / "digits.bmp", 117, 16, QColor(0, 200, 0));
  SavePicture(folder / "s1.bmp", 16, 16, QColor(200, 0, 0));
  SavePicture(folder / "s2.bmp", 16, 16, QColor(0, 0, 200));
  // Binary mode keeps each \n as a single line feed on every platform. Each section holds one
  // entry, except BUTTON_OBJECTS, which has two PLAY_FUNCTION buttons.
  std::ofstream(folder / "skin.ini", std::ios::binary)
      << "[MAINSKIN_SETUP]\nMainBMP=main.bmp\n"
      << (withActive ? "ActiveBMP=active.bmp\n" : "") << "MaskBMP=mask.bmp\nDownBMP=down.bmp\n"
      << "[BUTTON_OBJECTS]\nBUTTON1=PLAY_FUNCTION,10,80,30,20,播放,F\nBUTTON2=PLAY_FUNCTION,50,80,30,20,播放,F\n"
      << "[SLIDERPROGRESS_OBJS]\nSLIDERPROGRESS1=BALANCE_POS,平衡,200,80,60,8,H,0,ZEROMODE,1\n"
      << "[SCROLLINFO_OBJS]\nSCROLLINFO1=TITLE_INFO,10,10,150,12,标题,VarnAmp,TEXTCOLO,0,255,0\n"
      << "[FREQUENCE_OBJS]\nFREQUENCE1=DRAWGRAPH_INFO,200,10,95,40\n"
      << "[TIMESHOWER_OBJECTS]\nTIMER1=TR_TIME,digits.bmp,10,40,60,16,0,9\n"
      << "[INFOMATION_OBJS]\nIMAGEINFO1=PLAYSTATE_INFO,100,40,16,16,IMAGES:2,IMAGESLIST:s1.bmp#s2.bmp\n";
  return folder / "skin.ini";
}

}  // namespace varnamp_test
