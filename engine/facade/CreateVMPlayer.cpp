// The library's one export.
#include "engine/interface/IVMPlayer.h"
#include "engine/facade/PlayerEngine.h"

// Returns the single engine object, making it when none is live.
extern "C" __attribute__((visibility("default"))) HRESULT CreateVMPlayer(IVMPlayer** out) {
  return CPlayerEngine::CreateOrGet(out);
}
