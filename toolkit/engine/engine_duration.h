// The length the players' windows show and seek in.
#pragma once

#include "engine/interface/ivm_player.h"

namespace toolkit {

// The engine's length in milliseconds, 0 when it cannot tell; `answer` receives the call's
// result code.
int EngineDuration(IVMPlayer* engine, int* answer = nullptr);

}  // namespace toolkit
