/*
 * Renders RGB24 video only to grab one picture when asked. Arm sets armed_ and clears ready_.
 * Take, reached from DoRenderSample or OnReceiveFirstSample, copies the first armed sample into a
 * CGrabbedFrame, disarms and signals ready_. Collect waits on ready_ and hands frame_ to the
 * caller. Capture drives the graph state so a picture arrives or ready_ is signalled at once;
 * ended_ records an ended stream until the next flush or stop.
 */
#include "engine/filters/frame_capture_filter.h"

#include "engine/filters/grabbed_frame.h"

CFrameCaptureFilter::CFrameCaptureFilter() : CBaseRenderer("VM Video Capture", CLSID_FrameCaptureFilter) {}

CFrameCaptureFilter::~CFrameCaptureFilter() {
  // Drops a frame that was grabbed but never collected.
  if (frame_) frame_->Release();
}

HRESULT CFrameCaptureFilter::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IFrameCapture) {
    *out = static_cast<IFrameCapture*>(this);
    AddRef();
    return S_OK;
  }
  return CBaseRenderer::QueryOther(iid, out);
}

HRESULT CFrameCaptureFilter::CheckMediaType(const CMediaType& mt) {
  // Take relies on the VideoInfo block for the frame's width and height.
  if (mt.majortype != MEDIATYPE_Video || mt.subtype != MEDIASUBTYPE_RGB24 || mt.formattype != FORMAT_VideoInfo ||
      !mt.VideoInfo())
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CFrameCaptureFilter::GetMediaType(int position, CMediaType* mt) {
  if (position != 0) return S_FALSE;
  *mt = CMediaType(MEDIATYPE_Video, MEDIASUBTYPE_RGB24);
  return S_OK;
}

void CFrameCaptureFilter::Take(IMediaSample* sample) {
  CAutoLock lock(&lock_);
  if (!armed_) return;  // unarmed samples are dropped
  armed_ = false;
  const VIDEOINFOHEADER* vih = Input()->CurrentMediaType().VideoInfo();
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  auto* frame = new CGrabbedFrame(vih->bmiHeader.biWidth, vih->bmiHeader.biHeight, data,
                                  static_cast<DWORD>(sample->GetActualDataLength()));
  frame->AddRef();
  // frame_ keeps the reference taken here, replacing any uncollected frame.
  if (frame_) frame_->Release();
  frame_ = frame;
  ready_.Set();
}

HRESULT CFrameCaptureFilter::DoRenderSample(IMediaSample* sample) {
  Take(sample);
  return S_OK;
}

void CFrameCaptureFilter::OnReceiveFirstSample(IMediaSample* sample) { Take(sample); }

void CFrameCaptureFilter::OnEndOfStream() {
  CAutoLock lock(&lock_);
  ended_ = true;
  if (armed_) ready_.Set();  // a seek past the last picture: none will come
}

void CFrameCaptureFilter::OnFlush() {
  CAutoLock lock(&lock_);
  ended_ = false;
}

void CFrameCaptureFilter::OnStopStreaming() {
  CAutoLock lock(&lock_);
  ended_ = false;
}

BOOL CFrameCaptureFilter::IsConnected() { return Input()->IsConnected() ? TRUE : FALSE; }

HRESULT CFrameCaptureFilter::Arm() {
  CAutoLock lock(&lock_);
  if (armed_ || !Input()->IsConnected()) return E_ABORT;
  ready_.Reset();
  armed_ = true;
  return S_OK;
}

HRESULT CFrameCaptureFilter::Collect(IVMFrame** out, DWORD timeoutMs) {
  // The wait result is ignored: a frame that lands just after the timeout is still returned.
  ready_.Wait(timeoutMs);
  CAutoLock lock(&lock_);
  if (frame_) {
    *out = frame_;
    frame_ = nullptr;
    return S_OK;
  }
  // Disarms so a later Arm can succeed after a wait that got nothing.
  armed_ = false;
  return E_ABORT;
}

HRESULT CFrameCaptureFilter::Capture(IVMFrame** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (HRESULT hr = Arm(); FAILED(hr)) return hr;
  ComPtr<IMediaControl> control;
  // With no graph or no IMediaControl the state stays stopped, so Capture returns E_ABORT at once.
  if (IFilterGraph* graph = Graph()) graph->QueryInterface(IID_IMediaControl, control.PutVoid());
  FILTER_STATE state = State_Stopped;
  if (control) control->GetState(0, &state);
  if (state == State_Paused) {
    // A new cue delivers a new picture.
    control->Stop();
    // Stop then Pause re-cues the paused graph, which delivers the current picture through
    // OnReceiveFirstSample.
    control->Pause();
  } else if (state == State_Stopped) {
    ready_.Set();  // no picture will come
  } else {
    CAutoLock lock(&lock_);
    if (ended_) ready_.Set();  // running past the end of the stream
  }
  return Collect(out, kWaitMs);
}
