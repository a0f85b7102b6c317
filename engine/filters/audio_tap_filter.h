// CAudioTapFilter: an in-place transform between the audio decoder and the audio renderer.
// It applies the channel mode to two-channel 8- or 16-bit PCM and feeds every sample,
// stamped with the wall-clock time at which it plays, to the spectrum tap.
#pragma once

#include "engine/audio/pcm_tap.h"
#include "engine/interface/player_types.h"
#include "platform/base/sync.h"
#include "platform/media/base/transform_filter.h"

inline constexpr CLSID CLSID_AudioTapFilter = MakeGuid("{044D1731-A204-45DB-9BC8-1A20AB33D1EF}");
inline constexpr IID IID_IAudioTapControl = MakeGuid("{847976CC-59A0-49E8-AB4D-87ECBB86F669}");

struct IAudioTapControl : IUnknown {
  virtual BOOL IsConnected() = 0;
  virtual HRESULT GetChannelMode(int* mode) = 0;
  virtual HRESULT SetChannelMode(int mode) = 0;
  virtual HRESULT SetSpectrumCallback(int windowMs, int intervalMs, int kind, int barCount, int maxHeight,
                                      SpectrumCallback callback, void* user) = 0;
  virtual HRESULT SetEqualizer(int preamp, const int* bands, int count) = 0;

 protected:
  ~IAudioTapControl() = default;
};

// Applies a channel mode to interleaved two-channel PCM in place.
void MixChannels(BYTE* data, std::size_t bytes, int bitsPerSample, int mode);

class CAudioTapFilter final : public CTransInPlaceFilter, public IAudioTapControl {
 public:
  CAudioTapFilter();
  HRESULT QueryInterface(REFIID iid, void** out) override { return CTransInPlaceFilter::QueryInterface(iid, out); }
  ULONG AddRef() override { return CTransInPlaceFilter::AddRef(); }
  ULONG Release() override { return CTransInPlaceFilter::Release(); }

  HRESULT CheckInputType(const CMediaType& in) override;
  HRESULT SetMediaType(PIN_DIRECTION dir, const CMediaType& mt) override;
  HRESULT Transform(IMediaSample* sample) override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT Pause() override;
  HRESULT BeginFlush() override;

  BOOL IsConnected() override;
  HRESULT GetChannelMode(int* mode) override;
  HRESULT SetChannelMode(int mode) override;
  HRESULT SetSpectrumCallback(int windowMs, int intervalMs, int kind, int barCount, int maxHeight,
                              SpectrumCallback callback, void* user) override;
  HRESULT SetEqualizer(int preamp, const int* bands, int count) override;

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  CCritSec modeLock_;
  int channelMode_ GUARDED_BY(modeLock_) = kChannelStereo;
  int channels_ GUARDED_BY(modeLock_) = 0;
  int rate_ GUARDED_BY(modeLock_) = 0;
  int bytesPerSample_ GUARDED_BY(modeLock_) = 0;
  std::atomic<DWORD> streamBase_;
  CPcmTap tap_;
};
