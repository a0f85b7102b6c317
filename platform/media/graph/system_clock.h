// The reference clock a graph uses when no filter offers one: the monotonic system clock.
#pragma once

#include "platform/media/core/interfaces.h"

class CSystemClock final : public IReferenceClock {
 public:
  static ComPtr<IReferenceClock> Create();
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return refs_.Increment(); }
  ULONG Release() override;
  HRESULT GetTime(REFERENCE_TIME* time) override;

 private:
  CSystemClock() = default;
  ~CSystemClock() = default;
  RefCount refs_{0};
};

// Now on the monotonic clock, 100 ns units.
REFERENCE_TIME MonotonicReferenceTime();
