// The library's one export.
#include "engine/core/IVMPlayer.h"
#include "engine/core/PlayerEngine.h"

// Hands out the process-wide engine, creating it on the first call.
extern "C" __attribute__((visibility("default"))) HRESULT CreateVMPlayer(IVMPlayer** out) {
  return CPlayerEngine::CreateOrGet(out);
}
