// The engine a player window attaches when it starts: the library's process-wide engine,
// unless a test has put in a factory of its own (a fake).
#pragma once

#include <functional>

#include "engine/interface/ivm_player.h"

namespace toolkit {

using EngineFactory = std::function<IVMPlayer*()>;

// A new reference to an engine, or null when none can be made.
IVMPlayer* CreateEngine();
// Replaces the factory; null puts the library's back.
void SetEngineFactory(EngineFactory factory);

}  // namespace toolkit
