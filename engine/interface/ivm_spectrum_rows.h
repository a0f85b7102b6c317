// An addition to the engine object, reached with QueryInterface(IID_IVMSpectrumRows): the
// client takes the spectrum's rows on its own thread at the moments they are heard, instead of
// the engine's spectrum thread calling it with each. A client that wakes for every row anyway
// (to draw it) so saves the spectrum thread's wake-up a row. The slot order is binary
// interface, as IVMPlayer's.
#pragma once

#include "engine/interface/player_types.h"
#include "platform/base/com.h"

inline constexpr IID IID_IVMSpectrumRows = MakeGuid("{6F1D2C9A-3B7E-4C55-9A0D-52E8B1F4C7A3}");

struct IVMSpectrumRows : IUnknown {
  // Slots 0-2 come from IUnknown.
  // From now on the rows of the current medium's spectrum (SetSpectrumCallback) wait for
  // TakeSpectrumRows; `waiting(user)` is called on an engine thread when a row starts waiting
  // while none did (at the start, after a pause, a seek or when the client took them all).
  // A null `waiting` hands delivery back to the engine. Ask again after each Open.
  // 0; kPlayerNotSupported when the medium's source cannot, kPlayerNotNow without a medium.
  virtual int PaceSpectrumRows(SpectrumRowsWaiting waiting, void* user) = 0;  // 3
  // Calls the registered SpectrumCallback on this thread with every waiting row heard by now,
  // oldest first; *nextMs: milliseconds until the next waiting row is heard, -1 when none waits.
  virtual int TakeSpectrumRows(int* nextMs) = 0;  // 4
};
