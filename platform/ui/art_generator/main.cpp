// Build-time art generator: draws a program's bitmaps and icons (DrawProgramArt) and writes
// them with their resource list into the folder given as the only argument.
#include <iostream>

#include <QGuiApplication>

#include "platform/ui/art_catalog.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <output folder>\n";
    return 2;
  }
  // Drawn offscreen, so every machine and build draws the same pictures.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  platform::ui::ArtCatalog art;
  DrawProgramArt(art);
  std::string error;
  if (!platform::ui::WriteArtCatalog(art, argv[1], &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  return 0;
}
