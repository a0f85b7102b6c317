// libVPlayer.so: the engine core linked whole behind its one export (CreateVMPlayer.cpp).
#include "engine/interface/IVMPlayer.h"
