// Opening an address with the engine from a window's thread without freezing the window.
#pragma once

#include <string>

#include "engine/interface/IVMPlayer.h"

namespace toolkit {

// Held by the one window of a program that owns the engine (every open of the program goes
// through it): it knows whether a network open is under way.
class EngineOpener {
 public:
  // engine->Open(address), with the same result. A network address ("http://", "https://",
  // "rtp://", also after "file:") may take seconds to answer, or never answer until the
  // engine gives up, so its open runs on a thread of its own while this thread's event loop
  // goes on with timers, posted messages and painting (user input waits). An open asked for
  // while one runs that way is refused with kPlayerNotNow.
  int OpenAddress(IVMPlayer* engine, const std::string& address);

 private:
  bool opening_ = false;  // a network open on the application thread is under way
};

}  // namespace toolkit
