// The library's one export.
#include "engine/interface/ivm_player.h"
#include "engine/facade/player_engine.h"

// Gives the caller the shared engine, building it if none exists.
extern "C" __attribute__((visibility("default"))) HRESULT CreateVMPlayer(IVMPlayer** out) {
  return CPlayerEngine::CreateOrGet(out);
}
