// Build-time skin generator: skingen <default|compact|fixtures> <output folder>.
#include <iostream>
#include <string>

#include <QGuiApplication>

#include "programs/varnplayer/skins/skin_generator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " <default|compact|fixtures> <output folder>\n";
    return 2;
  }
  // Set before QGuiApplication exists, since the platform plugin is picked at construction;
  // offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::string which = argv[1];
  // Anything but "fixtures" is taken as a skin name, and MakeSkin maps every name but "compact" to
  // the default skin.
  const bool ok = which == "fixtures" ? skingen::WriteFixtureSkins(argv[2]) : skingen::WritePlayerSkin(which, argv[2]);
  if (!ok) std::cerr << "could not write the skin " << which << " into " << argv[2] << "\n";
  return ok ? 0 : 1;
}
