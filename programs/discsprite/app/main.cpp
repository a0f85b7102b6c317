#include "engine/interface/IVMPlayer.h"
#include "programs/discsprite/app/DiscServerApp.h"

int main(int argc, char** argv) {
  discsprite::CDiscServerApp app(&CreateVMPlayer);
  return app.Main(argc, argv);
}
