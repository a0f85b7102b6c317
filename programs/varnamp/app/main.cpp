#include "programs/varnamp/app/AudioPlayerApp.h"

int main(int argc, char** argv) {
  varnamp::CAudioPlayerApp app;
  return app.Main(argc, argv);
}
