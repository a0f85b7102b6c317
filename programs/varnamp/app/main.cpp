#include <cstdlib>

#include "programs/varnamp/app/audio_player_app.h"

int main(int argc, char** argv) {
  // Window pictures go to the X server in the request itself, not through shared memory: the
  // spectrum repaints the same small rectangle 20 times a second, and before each repaint of a
  // place whose shared-memory upload may still be read Qt waits for a server round trip (about
  // three thread switches a row). The windows are small, so copying their pixels costs less.
  setenv("QT_XCB_NO_MITSHM", "1", /*overwrite=*/0);
  varnamp::CAudioPlayerApp app;
  return app.Main(argc, argv);
}
