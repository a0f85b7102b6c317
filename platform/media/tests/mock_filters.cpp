/*
 * Implements the test filters. Each MockSource pin runs its own streaming thread, which Active
 * starts and Inactive joins. The pins share the source's position, sample count and spacing. Only
 * pin 0's SetPositions moves that position, and while the filter is not stopped it restarts every
 * pin around the move. MockTransform copies payloads from one subtype to another, MockRenderer
 * counts and timestamps what reaches it, and the registration helpers build factory entries that
 * can count how many filters they create.
 */
#include "platform/media/tests/mock_filters.h"

#include <cstring>

namespace mock {

// Builds a video type with the given subtype and no format block. Source pins and the transform
// both offer this type, and the type checks compare only its subtype.
CMediaType TypeOf(const GUID& subtype) {
  CMediaType mt(MEDIATYPE_Video, subtype);
  mt.formattype = FORMAT_None;
  return mt;
}

MockSourcePin::MockSourcePin(MockSource* source, const GUID& subtype, int index)
    : CBaseOutputPin(source, "Out" + std::to_string(index)), source_(source), subtype_(subtype), index_(index) {}

// Only IMediaSeeking is answered here, with the pin itself; a null out pointer or any other
// interface goes to the base pin.
HRESULT MockSourcePin::QueryInterface(REFIID iid, void** out) {
  if (out && iid == IID_IMediaSeeking) {
    *out = static_cast<IMediaSeeking*>(this);
    AddRef();
    return S_OK;
  }
  return CBasePin::QueryInterface(iid, out);
}

HRESULT MockSourcePin::CheckMediaType(const CMediaType& mt) {
  return mt.subtype == subtype_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT MockSourcePin::GetMediaType(int position, CMediaType* mt) {
  if (position != 0) return S_FALSE;
  *mt = TypeOf(subtype_);
  return S_OK;
}

// Asks for 16-byte buffers, which is room for the 4-byte payload each sample carries.
HRESULT MockSourcePin::DecideBufferSize(LONG* count, LONG* size) {
  *count = 0;
  *size = 16;
  return S_OK;
}

// The base pin is activated before the streaming thread starts; Inactive deactivates the base
// before it joins the thread.
HRESULT MockSourcePin::Active() {
  CBaseOutputPin::Active();
  StartThread();
  return S_OK;
}

HRESULT MockSourcePin::Inactive() {
  CBaseOutputPin::Inactive();
  StopThread();
  return S_OK;
}

void MockSourcePin::StartThread() {
  quit_ = false;
  // The thread reads the source position once at start and sends a segment from there to the full
  // duration. It skips samples that lie before that position and stamps the rest relative to it.
  // Example: spacing 10000 and position 30000 skip k = 0..2, send k = 3 as 0..10000, and send
  // seven samples in all. The payload is the bytes of k. A delivery that does not return S_OK ends
  // the thread without end-of-stream.
  thread_ = std::thread([this] {
    const REFERENCE_TIME from = source_->position.load();
    DeliverNewSegment(from, source_->samples * source_->spacing, 1.0);
    for (int k = 0; k < source_->samples && !quit_; ++k) {
      const REFERENCE_TIME media = k * source_->spacing;
      if (media < from) continue;
      const REFERENCE_TIME start = media - from, stop = start + source_->spacing;
      BYTE payload[4];
      std::memcpy(payload, &k, sizeof k);
      if (DeliverBytes(payload, sizeof payload, &start, &stop, true) != S_OK) return;
    }
    if (!quit_) DeliverEndOfStream();
  });
}

// quit_ is only checked between samples, so the join waits for the delivery in progress to return.
void MockSourcePin::StopThread() {
  quit_ = true;
  if (thread_.joinable()) thread_.join();
}

HRESULT MockSourcePin::GetCapabilities(DWORD* c) {
  *c = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetDuration | AM_SEEKING_CanGetCurrentPos;
  return S_OK;
}
HRESULT MockSourcePin::GetDuration(LONGLONG* d) {
  *d = source_->samples * source_->spacing;
  return S_OK;
}
HRESULT MockSourcePin::GetCurrentPosition(LONGLONG* p) {
  *p = source_->position;
  return S_OK;
}
HRESULT MockSourcePin::GetStopPosition(LONGLONG* s) { return GetDuration(s); }
HRESULT MockSourcePin::SetRate(double) { return S_OK; }
HRESULT MockSourcePin::GetRate(double* r) {
  *r = 1.0;
  return S_OK;
}

// Only absolute positioning is accepted and the stop position is ignored. Each accepted call is
// counted and its target recorded under seekMutex. When the filter is stopped, only the position
// changes, and the next StartThread picks it up. Otherwise connected pins begin flushing, every
// thread is joined, the position is set, and connected pins end the flush and start streaming
// again from the new point.
HRESULT MockSourcePin::SetPositions(LONGLONG* current, DWORD cf, LONGLONG*, DWORD) {
  if (index_ != 0) return S_OK;  // the first pin moves the whole source
  if ((cf & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_AbsolutePositioning) return E_INVALIDARG;
  ++source_->seekCalls;
  {
    std::lock_guard lock(source_->seekMutex);
    source_->seekTargets.push_back(*current);
  }
  const bool active = source_->CurrentState() != State_Stopped;
  if (active) {
    for (auto& pin : source_->pins_)
      if (pin->IsConnected()) pin->DeliverBeginFlush();
    for (auto& pin : source_->pins_) pin->StopThread();
  }
  source_->position = *current;
  if (active) {
    for (auto& pin : source_->pins_)
      if (pin->IsConnected()) {
        pin->DeliverEndFlush();
        pin->StartThread();
      }
  }
  return S_OK;
}

// Builds one pin per subtype in order, so pin i carries subtypes[i] and only pin 0 acts on seeks.
MockSource::MockSource(std::vector<GUID> subtypes, int samples_, REFERENCE_TIME spacing_)
    : CBaseFilter("Mock Source", GUID{}), samples(samples_), spacing(spacing_) {
  for (std::size_t i = 0; i < subtypes.size(); ++i)
    pins_.push_back(std::make_unique<MockSourcePin>(this, subtypes[i], static_cast<int>(i)));
}

CBasePin* MockSource::GetPin(int index) {
  // An index outside 0..count-1 gives nullptr.
  return index >= 0 && index < GetPinCount() ? pins_[static_cast<std::size_t>(index)].get() : nullptr;
}

MockTransform::MockTransform(const GUID& in, const GUID& out, const CLSID& clsid)
    : CTransformFilter("Mock Transform", clsid), in_(in), out_(out) {}

HRESULT MockTransform::CheckInputType(const CMediaType& in) {
  return in.subtype == in_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}
HRESULT MockTransform::CheckTransform(const CMediaType&, const CMediaType& out) {
  return out.subtype == out_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}
HRESULT MockTransform::GetMediaType(int position, CMediaType* mt) {
  if (position != 0) return S_FALSE;
  *mt = TypeOf(out_);
  return S_OK;
}
HRESULT MockTransform::DecideBufferSize(LONG* count, LONG* size) {
  *count = 0;
  *size = 16;
  return S_OK;
}
// Copies the payload and its length unchanged; input and output differ only in subtype.
HRESULT MockTransform::Transform(IMediaSample* in, IMediaSample* out) {
  BYTE *src = nullptr, *dst = nullptr;
  in->GetPointer(&src);
  out->GetPointer(&dst);
  std::memcpy(dst, src, static_cast<std::size_t>(in->GetActualDataLength()));
  out->SetActualDataLength(in->GetActualDataLength());
  return S_OK;
}

MockRenderer::MockRenderer(const GUID& accepts, const CLSID& clsid, bool steppable)
    : CBaseRenderer("Mock Renderer", clsid), accepts_(accepts), steppable_(steppable) {}

// IVideoFrameStep is answered only when the renderer was built steppable; otherwise the base
// renderer decides.
HRESULT MockRenderer::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IVideoFrameStep && steppable_) {
    *out = static_cast<IVideoFrameStep*>(this);
    AddRef();
    return S_OK;
  }
  return CBaseRenderer::QueryOther(iid, out);
}

HRESULT MockRenderer::CheckMediaType(const CMediaType& mt) {
  return mt.subtype == accepts_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Keeps the start time of the latest rendered sample and counts it; both fields are atomic because
// they are read from the test thread.
HRESULT MockRenderer::DoRenderSample(IMediaSample* sample) {
  REFERENCE_TIME start = 0, stop = 0;
  sample->GetTime(&start, &stop);
  lastStart = start;
  ++rendered;
  return S_OK;
}

// cuedStart keeps the start time of the sample passed here, separate from lastStart.
void MockRenderer::OnReceiveFirstSample(IMediaSample* sample) {
  REFERENCE_TIME start = 0, stop = 0;
  sample->GetTime(&start, &stop);
  cuedStart = start;
}

FilterRegistration TransformRegistration(const CLSID& clsid, const GUID& in, const GUID& out, DWORD merit,
                                         std::atomic<int>* created) {
  FilterRegistration r;
  r.clsid = clsid;
  r.name = "Transform";
  r.merit = merit;
  // The factory captures clsid, types and counter pointer by value. Each call bumps the counter
  // when one was given and builds a fresh transform with the registration's clsid.
  r.create = [=]() -> ComPtr<IBaseFilter> {
    if (created) ++*created;
    return ComPtr<IBaseFilter>(new MockTransform(in, out, clsid));
  };
  return r;
}

FilterRegistration RendererRegistration(const CLSID& clsid, const GUID& accepts, DWORD merit,
                                        std::atomic<int>* created) {
  FilterRegistration r;
  r.clsid = clsid;
  r.name = "Renderer";
  r.merit = merit;
  // Same factory pattern as for the transform, building a non-steppable renderer for the accepted
  // subtype.
  r.create = [=]() -> ComPtr<IBaseFilter> {
    if (created) ++*created;
    return ComPtr<IBaseFilter>(new MockRenderer(accepts, clsid));
  };
  return r;
}

}  // namespace mock
