// "VP LeadingSilence Filter": PCM sound that begins after the start of its segment (a source
// whose sound starts later than its picture) gets silence from the start up to its first
// sample, so that a file that keeps no times for its sound (AVI) plays it where it belongs
// beside the picture. The samples themselves pass unchanged.
#pragma once

#include "platform/media/base/transform_filter.h"

inline constexpr CLSID CLSID_LeadingSilenceFilter = MakeGuid("{0B5C3F7E-8D2A-4E61-9C47-2F1D6A8E3B90}");

HRESULT CreateLeadingSilenceFilter(IBaseFilter** out);

class CLeadingSilenceFilter final : public CTransInPlaceFilter {
 public:
  CLeadingSilenceFilter();
  HRESULT CheckInputType(const CMediaType& in) override;
  HRESULT CheckTransform(const CMediaType&, const CMediaType&) override { return S_OK; }
  HRESULT Pause() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  HRESULT Transform(IMediaSample* sample) override;

 private:
  // Delivers silence from the segment's start up to `until`.
  HRESULT DeliverSilence(REFERENCE_TIME until);

  bool begun_ = false;  // the segment's first sample went by (under the receive lock)
};
