/*
 * Runs the disc server application with the engine's player factory.
 */
#include "engine/interface/ivm_player.h"
#include "programs/discsprite/app/disc_server_app.h"

int main(int argc, char** argv) {
  discsprite::CDiscServerApp app(&CreateVMPlayer);
  return app.Main(argc, argv);
}
