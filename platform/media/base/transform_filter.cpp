/*
 * Links one input pin and one output pin to a filter that does the work. Each pin forwards type
 * negotiation, connection events and streaming calls to the owning CTransformFilter, whose
 * virtuals subclasses override. The output pin connects only after the input does, because its
 * offered and checked types come from the input's current type. A sample travels from the input
 * pin to the filter's Receive, which runs under receiveLock_, then through Transform and out
 * through the output pin's Deliver. Stop takes the same lock before StopStreaming, so it waits for
 * any Receive still under way. CTransInPlaceFilter edits and forwards the received sample instead
 * of filling a fresh buffer.
 */
#include "platform/media/base/transform_filter.h"

CTransformInputPin::CTransformInputPin(CTransformFilter* filter, std::string name)
    : CBaseInputPin(filter, std::move(name)), transform_(filter) {}

// The input type is judged alone first, with S_FALSE turned into VFW_E_TYPE_NOT_ACCEPTED. When the
// output is already connected, the pair must also pass CheckTransform, so a reconnected input
// cannot invalidate the output type.
HRESULT CTransformInputPin::CheckMediaType(const CMediaType& mt) {
  HRESULT hr = transform_->CheckInputType(mt);
  if (hr != S_OK) return hr == S_FALSE ? VFW_E_TYPE_NOT_ACCEPTED : hr;
  if (transform_->Output()->IsConnected())
    return transform_->CheckTransform(mt, transform_->Output()->CurrentMediaType());
  return S_OK;
}

// The input pin proposes no types of its own; S_FALSE at every position means an empty list.
HRESULT CTransformInputPin::GetMediaType(int, CMediaType*) { return S_FALSE; }

// The base pin records the type, then the filter is told with the pin's direction; only the
// filter's result is returned.
HRESULT CTransformInputPin::SetMediaType(const CMediaType& mt) {
  CBasePin::SetMediaType(mt);
  return transform_->SetMediaType(PINDIR_INPUT, mt);
}

HRESULT CTransformInputPin::CompleteConnect(IPin* pin) { return transform_->CompleteConnect(PINDIR_INPUT, pin); }

HRESULT CTransformInputPin::BreakConnect() {
  transform_->BreakConnect(PINDIR_INPUT);
  return S_OK;
}

HRESULT CTransformInputPin::Receive(IMediaSample* sample) {
  // Any base result other than S_OK, S_FALSE included, stops the sample before the filter sees it.
  if (HRESULT hr = CBaseInputPin::Receive(sample); hr != S_OK) return hr;
  return transform_->Receive(sample);
}

HRESULT CTransformInputPin::EndOfStream() {
  if (HRESULT hr = CheckStreaming(); hr != S_OK) return hr;
  return transform_->EndOfStream();
}

// The base pin is told first and its result ignored; the filter's downstream delivery gives the
// return value.
HRESULT CTransformInputPin::BeginFlush() {
  CBaseInputPin::BeginFlush();
  return transform_->BeginFlush();
}

HRESULT CTransformInputPin::EndFlush() {
  CBaseInputPin::EndFlush();
  return transform_->EndFlush();
}

HRESULT CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBasePin::NewSegment(start, stop, rate);
  return transform_->NewSegment(start, stop, rate);
}

// seeking_ needs filter->Input() here, which works because input_ is declared, and so built,
// before output_ in CTransformFilter.
CTransformOutputPin::CTransformOutputPin(CTransformFilter* filter, std::string name)
    : CBaseOutputPin(filter, std::move(name)), transform_(filter), seeking_(static_cast<IPin*>(this), filter->Input()) {}

// Seeking requests reaching this pin are answered by the pass-through object bound to the input
// pin; the reference is counted on this pin, which owns seeking_.
HRESULT CTransformOutputPin::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IMediaSeeking) {
    *out = static_cast<IMediaSeeking*>(&seeking_);
    AddRef();
    return S_OK;
  }
  return CBaseOutputPin::QueryOther(iid, out);
}

HRESULT CTransformOutputPin::CheckConnect(IPin* pin) {
  // Output types depend on the input type, so connecting the output first is refused.
  if (!transform_->Input()->IsConnected()) return VFW_E_NOT_CONNECTED;
  return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType& mt) {
  if (!transform_->Input()->IsConnected()) return VFW_E_NOT_CONNECTED;
  // Each candidate output type is checked against the input's current type, with S_FALSE mapped as
  // on the input side.
  HRESULT hr = transform_->CheckTransform(transform_->Input()->CurrentMediaType(), mt);
  return hr == S_FALSE ? VFW_E_TYPE_NOT_ACCEPTED : hr;
}

HRESULT CTransformOutputPin::GetMediaType(int position, CMediaType* mt) {
  if (!transform_->Input()->IsConnected()) return S_FALSE;
  return transform_->GetMediaType(position, mt);
}

HRESULT CTransformOutputPin::EnumMediaTypes(std::vector<CMediaType>* types) {
  return CBasePin::EnumMediaTypes(types);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType& mt) {
  CBasePin::SetMediaType(mt);
  return transform_->SetMediaType(PINDIR_OUTPUT, mt);
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* pin) {
  if (HRESULT hr = CBaseOutputPin::CompleteConnect(pin); FAILED(hr)) return hr;
  return transform_->CompleteConnect(PINDIR_OUTPUT, pin);
}

HRESULT CTransformOutputPin::BreakConnect() {
  transform_->BreakConnect(PINDIR_OUTPUT);
  return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::DecideBufferSize(LONG* count, LONG* size) {
  return transform_->DecideBufferSize(count, size);
}

CTransformFilter::CTransformFilter(std::string name, const CLSID& clsid)
    : CBaseFilter(std::move(name), clsid),
      input_(std::make_unique<CTransformInputPin>(this, "Input")),
      output_(std::make_unique<CTransformOutputPin>(this, "Output")) {}

CBasePin* CTransformFilter::GetPin(int index) {
  if (index == 0) return input_.get();
  if (index == 1) return output_.get();
  return nullptr;
}

HRESULT CTransformFilter::Stop() {
  // The base stop runs first; the lock then waits for any Receive under way before StopStreaming
  // drops the subclass's state.
  HRESULT hr = CBaseFilter::Stop();
  CAutoLock lock(&receiveLock_);
  StopStreaming();
  return hr;
}

// Each input sample gets a fresh output buffer carrying its times, when GetTime succeeds, and its
// sync-point and discontinuity flags. S_FALSE from Transform drops the buffer but reports S_OK, so
// upstream keeps streaming. The ComPtr releases the buffer on every path.
HRESULT CTransformFilter::Receive(IMediaSample* sample) {
  CAutoLock lock(&receiveLock_);
  ComPtr<IMediaSample> out;
  if (HRESULT hr = output_->GetDeliveryBuffer(out.Put()); FAILED(hr)) return hr;
  REFERENCE_TIME start = 0, stop = 0;
  if (SUCCEEDED(sample->GetTime(&start, &stop))) out->SetTime(&start, &stop);
  out->SetSyncPoint(sample->IsSyncPoint() == S_OK);
  out->SetDiscontinuity(sample->IsDiscontinuity() == S_OK);
  HRESULT hr = Transform(sample, out.Get());
  if (hr == S_FALSE) return S_OK;  // nothing to deliver for this one
  if (FAILED(hr)) return hr;
  return output_->Deliver(out.Get());
}

// Subclasses that keep the default Receive must override this, or each sample fails with
// E_NOTIMPL.
HRESULT CTransformFilter::Transform(IMediaSample*, IMediaSample*) { return E_NOTIMPL; }

HRESULT CTransformFilter::EndOfStream() { return output_->DeliverEndOfStream(); }
HRESULT CTransformFilter::BeginFlush() { return output_->DeliverBeginFlush(); }
HRESULT CTransformFilter::EndFlush() { return output_->DeliverEndFlush(); }
HRESULT CTransformFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  return output_->DeliverNewSegment(start, stop, rate);
}

HRESULT CTransInPlaceFilter::CheckTransform(const CMediaType& in, const CMediaType& out) {
  // The same buffer goes downstream, so input and output types must match exactly, format block
  // included.
  return in.majortype == out.majortype && in.subtype == out.subtype && in.formattype == out.formattype &&
                 in.format == out.format
             ? S_OK
             : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTransInPlaceFilter::GetMediaType(int position, CMediaType* mt) {
  // Only the input's current type is offered; the output pin asks only once the input is
  // connected.
  if (position != 0) return S_FALSE;
  *mt = input_->CurrentMediaType();
  return S_OK;
}

// No output buffers are requested, since this Receive never asks for a delivery buffer.
HRESULT CTransInPlaceFilter::DecideBufferSize(LONG* count, LONG* size) {
  *count = 0;
  *size = 0;
  return S_OK;
}

// Transform changes the sample itself and that same sample goes on; S_FALSE keeps it back yet
// answers upstream with S_OK.
HRESULT CTransInPlaceFilter::Receive(IMediaSample* sample) {
  CAutoLock lock(&receiveLock_);
  const HRESULT hr = Transform(sample);
  if (hr == S_FALSE) return S_OK;  // the filter keeps this one back
  if (FAILED(hr)) return hr;
  return output_->Deliver(sample);
}
