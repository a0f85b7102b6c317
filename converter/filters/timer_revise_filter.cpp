/*
 * Drops samples whose stop time does not go past the last kept stop, and clears that mark each
 * time the filter leaves the stopped state.
 */
#include "converter/filters/timer_revise_filter.h"

#include "converter/filters/filter_factory.h"

HRESULT CreateTimerReviseFilter(IBaseFilter** out) { return CreateConverterFilter<CTimerReviseFilter>(out); }

CTimerReviseFilter::CTimerReviseFilter() : CTransInPlaceFilter("VP TimerRevise Filter", CLSID_TimerReviseFilter) {}

HRESULT CTimerReviseFilter::Pause() {
  if (CurrentState() == State_Stopped) {
    CAutoLock lock(&receiveLock_);
    lastStop_ = 0;
  }
  return CTransInPlaceFilter::Pause();
}

HRESULT CTimerReviseFilter::Transform(IMediaSample* sample) {
  REFERENCE_TIME start = 0, stop = 0;
  if (sample->GetTime(&start, &stop) != S_OK) return S_OK;
  // Returning S_FALSE from Transform drops the sample. A lastStop_ of 0 means nothing has been
  // kept yet, so the first stamped sample always passes.
  if (lastStop_ != 0 && stop <= lastStop_) return S_FALSE;
  lastStop_ = stop;
  return S_OK;
}
