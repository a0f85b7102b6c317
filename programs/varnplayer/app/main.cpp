#include <malloc.h>

#include "programs/varnplayer/app/video_player_app.h"

int main(int argc, char** argv) {
  // Picture-sized blocks come from the system and go back when freed, from at most two
  // allocation arenas: with glibc's defaults (a threshold that grows as such blocks are freed,
  // one arena per decoding thread) freed pictures stayed in the arenas and the peak memory
  // of playing 720p video was about an eighth higher.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_ARENA_MAX, 2);
  varnplayer::CVideoPlayerApp app;
  return app.Main(argc, argv);
}
