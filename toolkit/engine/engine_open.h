// Opening an address with the engine from a window's thread without freezing the window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/interface/ivm_player.h"

namespace toolkit {

class HeldInput;

// Held by the one window of a program that owns the engine (every open of the program goes
// through it): it knows whether a network open is under way.
class EngineOpener {
 public:
  EngineOpener();
  ~EngineOpener();
  EngineOpener(const EngineOpener&) = delete;
  EngineOpener& operator=(const EngineOpener&) = delete;

  // engine->Open(address), with the same result. A network address ("http://", "https://",
  // "rtp://", also after "file:") may take seconds to answer, or never answer until the
  // engine gives up, so its open runs on a thread of its own while this thread's event loop
  // goes on with timers, posted messages and painting. The user's input meanwhile (keys,
  // clicks, the wheel, a window's close box) is held back and handed to its windows, in its
  // order, once the open has ended. An open asked for while one runs that way is refused
  // with kPlayerNotNow.
  int OpenAddress(IVMPlayer* engine, const std::string& address);

  // Called at once when the user asks to close a window while a network open runs (the
  // close itself waits with the rest of the input): the owner may end the open, which the
  // engine's Close does for a pending network open.
  void SetCloseRequestHandler(std::function<void()> handler) { onCloseRequest_ = std::move(handler); }

  // Hands the input held back during the last network open to the windows now. The opener
  // does so by itself at the event loop's next turn; a caller about to show something modal
  // after the open (a failure's message box) calls this first, or the modal window would
  // take that input: a close or a key meant for the main window would be lost.
  void DeliverDeferredInput();

 private:
  bool opening_ = false;  // a network open on the application thread is under way
  std::shared_ptr<HeldInput> held_;  // the input of the last network open not yet delivered
  std::function<void()> onCloseRequest_;
};

}  // namespace toolkit
