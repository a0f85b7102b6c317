// libVPlayer.so: the engine core linked whole behind its one export (create_vm_player.cpp).
#include "engine/interface/ivm_player.h"
