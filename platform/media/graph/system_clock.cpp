/*
 * Reads the monotonic steady_clock as the fallback reference clock in 100 ns units; the clock
 * object deletes itself when its reference count reaches zero.
 */
#include "platform/media/graph/system_clock.h"

#include <chrono>

REFERENCE_TIME MonotonicReferenceTime() {
  using namespace std::chrono;
  // Truncates to whole 100 ns ticks; only differences between readings are meaningful.
  return duration_cast<duration<REFERENCE_TIME, std::ratio<1, 10'000'000>>>(steady_clock::now().time_since_epoch())
      .count();
}

ComPtr<IReferenceClock> CSystemClock::Create() { return ComPtr<IReferenceClock>(new CSystemClock()); }

HRESULT CSystemClock::QueryInterface(REFIID iid, void** out) {
  return QueryInterfaceFor<IReferenceClock>(this, iid, out, IID_IReferenceClock);
}

ULONG CSystemClock::Release() {
  const ULONG left = refs_.Decrement();
  if (left == 0) delete this;
  return left;
}

HRESULT CSystemClock::GetTime(REFERENCE_TIME* time) {
  if (!time) return E_POINTER;
  *time = MonotonicReferenceTime();
  return S_OK;
}
