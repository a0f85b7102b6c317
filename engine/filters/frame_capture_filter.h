// CFrameCaptureFilter: the renderer at the end of the silent capture graph's video branch.
// On request it turns the next 24-bit RGB picture into a CGrabbedFrame.
#pragma once

#include "engine/interface/ivm_frame.h"
#include "platform/base/sync.h"
#include "platform/media/base/base_renderer.h"

inline constexpr CLSID CLSID_FrameCaptureFilter = MakeGuid("{0CBDC24B-65F2-44DD-ADB7-25CBCBCA8246}");
inline constexpr IID IID_IFrameCapture = MakeGuid("{BAAED8B3-452A-4F26-A297-C90AD5814FEA}");

struct IFrameCapture : IUnknown {
  virtual BOOL IsConnected() = 0;
  // Waits up to `timeoutMs` for the next picture; E_ABORT when already armed, not
  // connected, stopped, at the end of the stream, or nothing came.
  virtual HRESULT Capture(IVMFrame** out) = 0;

 protected:
  ~IFrameCapture() = default;
};

class CGrabbedFrame;

class CFrameCaptureFilter final : public CBaseRenderer, public IFrameCapture {
 public:
  static constexpr DWORD kWaitMs = 10000;
  CFrameCaptureFilter();
  ~CFrameCaptureFilter() override;
  HRESULT QueryInterface(REFIID iid, void** out) override { return CBaseRenderer::QueryInterface(iid, out); }
  ULONG AddRef() override { return CBaseRenderer::AddRef(); }
  ULONG Release() override { return CBaseRenderer::Release(); }

  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  void OnReceiveFirstSample(IMediaSample* sample) override;
  void OnEndOfStream() override;
  void OnFlush() override;
  void OnStopStreaming() override;

  BOOL IsConnected() override;
  HRESULT Capture(IVMFrame** out) override;

  // Capture in two steps, for a caller that cues the picture itself (a seek of the paused
  // graph): Arm takes the next picture that arrives (E_ABORT when armed or not connected);
  // Collect waits up to `timeoutMs` for it and disarms (E_ABORT when none came).
  HRESULT Arm();
  HRESULT Collect(IVMFrame** out, DWORD timeoutMs);

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  void Take(IMediaSample* sample);

  CCritSec lock_;
  bool armed_ GUARDED_BY(lock_) = false;
  bool ended_ GUARDED_BY(lock_) = false;  // the stream ended since the last seek: no picture will come
  CEvent ready_{true, false};
  CGrabbedFrame* frame_ GUARDED_BY(lock_) = nullptr;  // one reference while waiting to be taken
};
