/*
 * Runs the disc server with the real engine's factory.
 */
#include "engine/interface/IVMPlayer.h"
#include "programs/discsprite/disc_server_app.h"

int main(int argc, char** argv) {
  discsprite::CDiscServerApp app(&CreateVMPlayer);
  return app.Main(argc, argv);
}
