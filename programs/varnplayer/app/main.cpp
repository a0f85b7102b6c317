#include "programs/varnplayer/app/VideoPlayerApp.h"

int main(int argc, char** argv) {
  varnplayer::CVideoPlayerApp app;
  return app.Main(argc, argv);
}
