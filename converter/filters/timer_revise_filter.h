// "VP TimerRevise Filter": drops a sample whose stop time does not grow past the last one
// kept (the multiplexer cannot take it). Samples without time stamps pass.
#pragma once

#include "platform/media/base/transform_filter.h"

inline constexpr CLSID CLSID_TimerReviseFilter = MakeGuid("{4D0724B6-3CE2-4984-ABAF-EDD4A3AB6454}");

HRESULT CreateTimerReviseFilter(IBaseFilter** out);

class CTimerReviseFilter final : public CTransInPlaceFilter {
 public:
  CTimerReviseFilter();
  HRESULT CheckInputType(const CMediaType&) override { return S_OK; }
  HRESULT CheckTransform(const CMediaType&, const CMediaType&) override { return S_OK; }
  HRESULT Pause() override;
  HRESULT Transform(IMediaSample* sample) override;

 private:
  REFERENCE_TIME lastStop_ = 0;
};
