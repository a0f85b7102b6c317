/*
 * Applies a channel mode to two-channel 8- or 16-bit PCM in place, then hands each timed sample to
 * the spectrum tap with a wall-clock millisecond stamp. SetMediaType records the negotiated format
 * under modeLock_. Transform reads a snapshot of that state and mixes before feeding, so the tap
 * sees the mixed audio. Run fixes streamBase_ so stream times become wall-clock times. Run, Pause
 * and BeginFlush all reset the tap.
 */
#include "engine/filters/audio_tap_filter.h"

#include <cstring>

#include "platform/base/clock.h"

// Modes other than the three handled ones leave the data unchanged, as stereo does.
void MixChannels(BYTE* data, std::size_t bytes, int bitsPerSample, int mode) {
  if (mode == kChannelStereo) return;
  if (bitsPerSample == 8) {
    // Steps one left/right byte pair at a time; a trailing odd byte is left untouched.
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
      BYTE& l = data[i];
      BYTE& r = data[i + 1];
      if (mode == kChannelLeftToBoth)
        r = l;
      else if (mode == kChannelRightToBoth)
        l = r;
      else if (mode == kChannelMixToBoth)
        l = r = static_cast<BYTE>((l + r) >> 1);
    }
  } else if (bitsPerSample == 16) {
    // Each frame is four bytes; memcpy reads the samples without assuming two-byte alignment of
    // the buffer.
    for (std::size_t i = 0; i + 3 < bytes; i += 4) {
      std::int16_t l, r;
      std::memcpy(&l, data + i, 2);
      std::memcpy(&r, data + i + 2, 2);
      if (mode == kChannelLeftToBoth)
        r = l;
      else if (mode == kChannelRightToBoth)
        l = r;
      else if (mode == kChannelMixToBoth)
        l = r = static_cast<std::int16_t>((l + r) / 2);
      std::memcpy(data + i, &l, 2);
      std::memcpy(data + i + 2, &r, 2);
    }
  }
}

// Until Run sets it, streamBase_ is the millisecond clock at construction.
CAudioTapFilter::CAudioTapFilter() : CTransInPlaceFilter("VAudioSF Filter", CLSID_AudioTapFilter), streamBase_(timeGetTime()) {}

HRESULT CAudioTapFilter::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IAudioTapControl) {
    *out = static_cast<IAudioTapControl*>(this);
    AddRef();
    return S_OK;
  }
  return CTransInPlaceFilter::QueryOther(iid, out);
}

HRESULT CAudioTapFilter::CheckInputType(const CMediaType& in) {
  const WAVEFORMATEX* wf = in.Wave();
  if (in.majortype != MEDIATYPE_Audio || !wf || wf->wFormatTag != WAVE_FORMAT_PCM) return VFW_E_TYPE_NOT_ACCEPTED;
  if (wf->wBitsPerSample != 8 && wf->wBitsPerSample != 16) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CAudioTapFilter::SetMediaType(PIN_DIRECTION, const CMediaType& mt) {
  if (const WAVEFORMATEX* wf = mt.Wave()) {
    CAutoLock lock(&modeLock_);
    channels_ = wf->nChannels;
    rate_ = static_cast<int>(wf->nSamplesPerSec);
    // bytesPerSample_ is 1 or 2, the only widths CheckInputType admits.
    bytesPerSample_ = wf->wBitsPerSample / 8;
  }
  return S_OK;
}

HRESULT CAudioTapFilter::Transform(IMediaSample* sample) {
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const std::size_t length = static_cast<std::size_t>(sample->GetActualDataLength());
  int mode, channels, bytes;
  {
    // Copies the shared state so the mixing below runs without holding the lock.
    CAutoLock lock(&modeLock_);
    mode = channelMode_;
    channels = channels_;
    bytes = bytesPerSample_;
  }
  if (channels == 2) MixChannels(data, length, bytes * 8, mode);
  REFERENCE_TIME start = 0, stop = 0;
  // Reference times are in 100 ns units, so start / 10000 is milliseconds; samples without a time
  // reach the tap unmixed by time and are skipped.
  if (SUCCEEDED(sample->GetTime(&start, &stop)))
    tap_.Feed(static_cast<DWORD>(start / 10000) + streamBase_.load(), data, length);
  return S_OK;
}

HRESULT CAudioTapFilter::Run(REFERENCE_TIME start) {
  REFERENCE_TIME now = start;
  if (clock_) clock_->GetTime(&now);
  // start - now is how long until stream time zero; with 500000 units pending the base is now + 50
  // ms. Without a clock now equals start, so the delay is zero.
  streamBase_ = timeGetTime() + static_cast<DWORD>((start - now) / 10000);
  tap_.Reset();
  return CTransInPlaceFilter::Run(start);
}

HRESULT CAudioTapFilter::Pause() {
  tap_.Reset();
  return CTransInPlaceFilter::Pause();
}

HRESULT CAudioTapFilter::BeginFlush() {
  tap_.Reset();
  return CTransInPlaceFilter::BeginFlush();
}

BOOL CAudioTapFilter::IsConnected() {
  return input_->IsConnected() && output_->IsConnected() ? TRUE : FALSE;
}

HRESULT CAudioTapFilter::GetChannelMode(int* mode) {
  if (!mode) return E_POINTER;
  CAutoLock lock(&modeLock_);
  // Both channel-mode calls fail with E_ABORT unless both pins are connected.
  if (!IsConnected()) return E_ABORT;
  *mode = channelMode_;
  return S_OK;
}

HRESULT CAudioTapFilter::SetChannelMode(int mode) {
  CAutoLock lock(&modeLock_);
  if (!IsConnected()) return E_ABORT;
  channelMode_ = mode;
  return S_OK;
}

HRESULT CAudioTapFilter::SetSpectrumCallback(int windowMs, int intervalMs, int kind, int barCount, int maxHeight,
                                             SpectrumCallback callback, void* user) {
  int rate, bytes, channels;
  {
    CAutoLock lock(&modeLock_);
    rate = rate_;
    bytes = bytesPerSample_;
    channels = channels_;
  }
  // Before a media type is set, rate, width and channel count are passed as zero.
  tap_.Configure(rate, bytes, channels, windowMs, intervalMs, kind, barCount, maxHeight, callback, user);
  return S_OK;
}

HRESULT CAudioTapFilter::SetEqualizer(int, const int*, int) { return S_OK; }
