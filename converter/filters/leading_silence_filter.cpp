/*
 * Passes PCM or float audio through unchanged. On the first sample of each segment whose start
 * time is positive, it first sends downstream silent samples that cover the time from 0 to that
 * start, at most one second per delivery. begun_ is cleared on a pause from stopped, at the end of
 * a flush and on a new segment, so each of these re-arms the check. Only the first sample after
 * re-arming is looked at.
 */
#include "converter/filters/leading_silence_filter.h"

#include <algorithm>
#include <vector>

#include "converter/filters/filter_factory.h"
#include "platform/base/wave_format.h"

HRESULT CreateLeadingSilenceFilter(IBaseFilter** out) { return CreateConverterFilter<CLeadingSilenceFilter>(out); }

CLeadingSilenceFilter::CLeadingSilenceFilter()
    : CTransInPlaceFilter("VP LeadingSilence Filter", CLSID_LeadingSilenceFilter) {}

HRESULT CLeadingSilenceFilter::CheckInputType(const CMediaType& in) {
  const WAVEFORMATEX* wf = in.Wave();
  // nBlockAlign must be positive because the silence buffers are sized in frames times
  // nBlockAlign.
  const bool pcm = wf && (wf->wFormatTag == WAVE_FORMAT_PCM || wf->wFormatTag == WAVE_FORMAT_IEEE_FLOAT);
  return in.majortype == MEDIATYPE_Audio && pcm && wf->nBlockAlign > 0 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CLeadingSilenceFilter::Pause() {
  // Only a pause from stopped re-arms, so pausing a running graph does not add silence again.
  if (CurrentState() == State_Stopped) {
    CAutoLock lock(&receiveLock_);
    begun_ = false;
  }
  return CTransInPlaceFilter::Pause();
}

HRESULT CLeadingSilenceFilter::EndFlush() {
  {
    CAutoLock lock(&receiveLock_);
    begun_ = false;
  }
  return CTransInPlaceFilter::EndFlush();
}

HRESULT CLeadingSilenceFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  {
    CAutoLock lock(&receiveLock_);
    begun_ = false;
  }
  return CTransInPlaceFilter::NewSegment(start, stop, rate);
}

HRESULT CLeadingSilenceFilter::Transform(IMediaSample* sample) {
  if (begun_) return S_OK;
  begun_ = true;
  REFERENCE_TIME start = 0, stop = 0;
  // begun_ is already set, so a sample without times or starting at or before 0 simply passes and
  // ends the check for this segment.
  if (sample->GetTime(&start, &stop) != S_OK || start <= 0) return S_OK;
  const HRESULT hr = DeliverSilence(start);
  // Non-failure codes from delivery are folded into S_OK, so the sample itself is still passed on.
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CLeadingSilenceFilter::DeliverSilence(REFERENCE_TIME until) {
  const WAVEFORMATEX* wf = input_->CurrentMediaType().Wave();
  if (!wf || wf->nSamplesPerSec == 0) return S_OK;
  const int64_t rate = wf->nSamplesPerSec;
  // For example, until = 25,000,000 (2.5 s) at 44100 Hz gives 110250 frames, delivered as 44100,
  // 44100 and 22050.
  const int64_t frames = until * rate / 10'000'000;
  // 8-bit PCM is unsigned: its silence is the middle value. A second a sample.
  const std::vector<BYTE> silence(static_cast<std::size_t>(std::min(frames, rate)) * wf->nBlockAlign,
                                  wf->wFormatTag == WAVE_FORMAT_PCM && wf->wBitsPerSample == 8 ? 0x80 : 0);
  for (int64_t at = 0; at < frames;) {
    const int64_t n = std::min(frames - at, rate);
    // Times are derived from frame counts, so chunks abut exactly: the second chunk above runs
    // from 10,000,000 to 20,000,000.
    const REFERENCE_TIME start = at * 10'000'000 / rate, stop = (at + n) * 10'000'000 / rate;
    if (HRESULT hr = output_->DeliverBytes(silence.data(), static_cast<LONG>(n * wf->nBlockAlign), &start, &stop, true);
        hr != S_OK)
      return hr;
    at += n;
  }
  return S_OK;
}
