// Build-time audio skin generator: varnamp_skingen <skin name> <output folder>.
#include <iostream>
#include <string>

#include <QGuiApplication>

#include "programs/varnamp/skins/audio_skin_generator.h"

// Needs exactly a skin name and an output folder: it returns 2 for a wrong argument count, 1 when
// WriteAudioSkin fails and 0 otherwise, with Qt set offscreen first so no display is needed.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " <default|aurora> <output folder>\n";
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (!audioskin::WriteAudioSkin(argv[1], argv[2])) {
    std::cerr << "could not write the audio skin " << argv[1] << " into " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
