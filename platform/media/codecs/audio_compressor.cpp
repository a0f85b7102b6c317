/*
 * Encodes 8, 16 or 32-bit PCM or 32-bit float audio into the one tag given at creation, as a
 * transform filter whose output pin adds IAMStreamConfig. The tag's standard formats form the
 * capability list. SetFormat stores a choice through ChooseFormat, and ChosenType supplies the
 * offered output type, derived from the input when nothing is chosen. Receive opens the encoder
 * lazily and feeds it bytes; the encoder calls Deliver, which stamps sample positions as times
 * from base_. A type change, end of stream, end of flush or stop closes the encoder.
 */
#include "platform/media/codecs/audio_compressor.h"

#include "platform/media/codecs/audio_codecs.h"

namespace {
// Each tag gets a subtype that differs from MEDIASUBTYPE_PCM only in Data1, which holds the tag.
GUID SubtypeOfTag(WORD tag) {
  GUID g = MEDIASUBTYPE_PCM;
  g.Data1 = tag;
  return g;
}

// A missing wave format or a non-audio major type is refused. Float must be 32-bit and PCM 8, 16
// or 32-bit; any other tag is refused.
bool IsPcmInput(const CMediaType& mt) {
  const WAVEFORMATEX* wf = mt.Wave();
  if (mt.majortype != MEDIATYPE_Audio || !wf) return false;
  if (wf->wFormatTag == WAVE_FORMAT_IEEE_FLOAT) return wf->wBitsPerSample == 32;
  return wf->wFormatTag == WAVE_FORMAT_PCM &&
         (wf->wBitsPerSample == 8 || wf->wBitsPerSample == 16 || wf->wBitsPerSample == 32);
}
}  // namespace

// ---- output pin ----

CAudioCompressorOutputPin::CAudioCompressorOutputPin(CAudioCompressor* filter)
    : CTransformOutputPin(filter, "Output"), compressor_(filter) {}

// The pin itself implements IAMStreamConfig; a null out gives E_POINTER, and other interfaces go
// to the base pin.
HRESULT CAudioCompressorOutputPin::QueryInterface(REFIID iid, void** out) {
  if (iid == IID_IAMStreamConfig) {
    if (!out) return E_POINTER;
    *out = static_cast<IAMStreamConfig*>(this);
    AddRef();
    return S_OK;
  }
  return CTransformOutputPin::QueryInterface(iid, out);
}

HRESULT CAudioCompressorOutputPin::SetFormat(const CMediaType* mt) {
  if (!mt) return E_POINTER;
  return compressor_->ChooseFormat(*mt);
}

// While connected this reports the type in use, otherwise the type the pin would offer now.
HRESULT CAudioCompressorOutputPin::GetFormat(CMediaType* mt) {
  if (!mt) return E_POINTER;
  *mt = IsConnected() ? CurrentMediaType() : compressor_->ChosenType();
  return S_OK;
}

// The count is the number of standard formats for the tag; the size is 0 because GetStreamCaps
// fills no capability structure.
HRESULT CAudioCompressorOutputPin::GetNumberOfCapabilities(int* count, int* size) {
  if (!count || !size) return E_POINTER;
  *count = static_cast<int>(compressor_->Capabilities().size());
  *size = 0;
  return S_OK;
}

// Out-of-range indices give S_FALSE; each capability is expanded by OutputType, which may open a
// probe encoder.
HRESULT CAudioCompressorOutputPin::GetStreamCaps(int index, CMediaType* mt, BYTE*) {
  if (!mt) return E_POINTER;
  const auto& caps = compressor_->Capabilities();
  if (index < 0 || static_cast<std::size_t>(index) >= caps.size()) return S_FALSE;
  *mt = compressor_->OutputType(caps[static_cast<std::size_t>(index)]);
  return S_OK;
}

// ---- filter ----

ComPtr<IBaseFilter> CAudioCompressor::Create(WORD tag, std::string friendlyName) {
  // No filter is made when the tag's encoder is not reported present.
  if (!LibavcodecHasEncoder(AudioEncoderForTag(tag))) return {};
  return ComPtr<IBaseFilter>(new CAudioCompressor(tag, std::move(friendlyName)));
}

CAudioCompressor::CAudioCompressor(WORD tag, std::string friendlyName)
    : CTransformFilter(std::move(friendlyName), CLSID_AudioCompressor), tag_(tag) {
  // Replaces the pin built by the base constructor with the subclass pin that adds
  // IAMStreamConfig; the unique_ptr frees the old pin. Only the format bytes are kept as
  // capabilities.
  output_ = std::make_unique<CAudioCompressorOutputPin>(this);
  for (auto& f : StandardAudioFormats(tag)) capabilities_.push_back(std::move(f.format));
}

bool CAudioCompressor::Accepts(const std::vector<BYTE>& format) const {
  if (format.size() < sizeof(WAVEFORMATEX)) return false;
  const WAVEFORMATEX h = WaveHeaderOf(format);
  // Every tag must match, with 1 or 2 channels and 1000 to 192000 samples per second.
  if (h.wFormatTag != tag_ || h.nChannels < 1 || h.nChannels > 2 || h.nSamplesPerSec < 1000 || h.nSamplesPerSec > 192000)
    return false;
  // PCM takes any rate in range at 8 or 16 bits with a consistent block align; for example, 16-bit
  // stereo needs 4. Other tags need an exact byte match, cbSize and extra bytes included.
  if (tag_ == WAVE_FORMAT_PCM)
    return (h.wBitsPerSample == 8 || h.wBitsPerSample == 16) && h.nBlockAlign == h.nChannels * h.wBitsPerSample / 8;
  // Other tags: one of the formats this tag lists (the encoder cannot make any other).
  for (const auto& cap : capabilities_)
    if (cap == format) return true;
  return false;
}

CMediaType CAudioCompressor::OutputType(const std::vector<BYTE>& format) {
  const WAVEFORMATEX h = WaveHeaderOf(format);
  CMediaType mt(MEDIATYPE_Audio, SubtypeOfTag(h.wFormatTag));
  mt.SetWaveFormat(format.data(), format.size());
  // PCM samples have a fixed size of one block; encoded samples vary in size.
  if (h.wFormatTag == WAVE_FORMAT_PCM) {
    mt.lSampleSize = h.nBlockAlign;
  } else {
    mt.bFixedSizeSamples = false;
    // The encoder's own parameters (extradata, frame size) travel with the type.
    WAVEFORMATEX probeInput;
    // The probe assumes 16-bit PCM input at the format's rate and channels; if opening fails, the
    // type carries no codec parameters.
    probeInput.nChannels = h.nChannels;
    probeInput.nSamplesPerSec = h.nSamplesPerSec;
    probeInput.wBitsPerSample = 16;
    probeInput.nBlockAlign = static_cast<WORD>(2 * h.nChannels);
    AudioEncoder probe;
    if (probe.Open(probeInput, format) == S_OK) mt.codec = probe.Parameters();
  }
  return mt;
}

// The order of preference is an explicit choice first. Next, for the PCM tag with a connected
// input, comes the input's own format when it is PCM of at most 16 bits, else 16-bit PCM at the
// input's rate and channels. Next comes the first capability matching the input's rate and its
// channels capped at 2. Last is the first capability, or an empty type when there are none.
CMediaType CAudioCompressor::ChosenType() {
  if (!chosen_.empty()) return OutputType(chosen_);
  if (tag_ == WAVE_FORMAT_PCM && input_->IsConnected()) {
    const WAVEFORMATEX* in = input_->CurrentMediaType().Wave();
    if (in && in->wFormatTag == WAVE_FORMAT_PCM && in->wBitsPerSample <= 16)
      return OutputType(input_->CurrentMediaType().WaveFormat());
    if (in) return MakePcmType(in->nChannels, static_cast<int>(in->nSamplesPerSec), 16);
  }
  if (input_->IsConnected()) {
    // The first standard format with the input's rate and channels, else the first one.
    const WAVEFORMATEX* in = input_->CurrentMediaType().Wave();
    for (const auto& cap : capabilities_) {
      const WAVEFORMATEX h = WaveHeaderOf(cap);
      if (in && h.nSamplesPerSec == in->nSamplesPerSec && h.nChannels == std::min<WORD>(in->nChannels, 2))
        return OutputType(cap);
    }
  }
  return capabilities_.empty() ? CMediaType() : OutputType(capabilities_.front());
}

// The format must pass Accepts before the state is checked, and a choice is stored only while
// stopped; with an unconnected output it takes effect at the next connection.
HRESULT CAudioCompressor::ChooseFormat(const CMediaType& mt) {
  std::vector<BYTE> format = mt.WaveFormat();
  if (!Accepts(format)) return VFW_E_INVALIDMEDIATYPE;
  if (CurrentState() != State_Stopped) return VFW_E_WRONG_STATE;
  const std::vector<BYTE> previous = chosen_;
  chosen_ = std::move(format);
  if (!output_->IsConnected()) return S_OK;
  // A connected output is connected again with the new type.
  ComPtr<IPin> peer(output_->GetConnected());
  IFilterGraph* graph = Graph();
  const CMediaType type = ChosenType();
  output_->Disconnect();
  peer->Disconnect();
  HRESULT hr = graph ? graph->ConnectDirect(output_.get(), peer.Get(), &type) : output_->Connect(peer.Get(), &type);
  // On failure the previous choice is restored and the old type reconnected; the first failure is
  // still what is returned.
  if (FAILED(hr)) {
    chosen_ = previous;
    const CMediaType old = ChosenType();
    if (graph)
      graph->ConnectDirect(output_.get(), peer.Get(), &old);
    else
      output_->Connect(peer.Get(), &old);
  }
  return hr;
}

HRESULT CAudioCompressor::CheckInputType(const CMediaType& in) { return IsPcmInput(in) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }

HRESULT CAudioCompressor::CheckTransform(const CMediaType& in, const CMediaType& out) {
  if (!IsPcmInput(in) || out.majortype != MEDIATYPE_Audio) return VFW_E_TYPE_NOT_ACCEPTED;
  return Accepts(out.WaveFormat()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAudioCompressor::GetMediaType(int position, CMediaType* mt) {
  if (position != 0) return S_FALSE;
  *mt = ChosenType();
  // The pin offers a single type, and returns S_FALSE when ChosenType has no wave format, as with
  // an empty capability list.
  return mt->formattype == FORMAT_WaveFormatEx ? S_OK : S_FALSE;
}

// Each output buffer is 64 KiB, whatever the format.
HRESULT CAudioCompressor::DecideBufferSize(LONG* count, LONG* size) {
  *count = 0;
  *size = 64 * 1024;
  return S_OK;
}

HRESULT CAudioCompressor::SetMediaType(PIN_DIRECTION, const CMediaType&) {
  // A new type on either pin invalidates the open encoder; the next Receive reopens it with the
  // current types.
  encoder_.Close();
  return S_OK;
}

HRESULT CAudioCompressor::Deliver(const BYTE* data, std::size_t size, int64_t firstSample, int64_t samples) {
  const WAVEFORMATEX* out = output_->CurrentMediaType().Wave();
  const REFERENCE_TIME rate = out && out->nSamplesPerSec ? out->nSamplesPerSec : 1;
  // Times come from sample positions at the output rate, in 100 ns units. At 44100 Hz, a first
  // sample of 1152 with a count of 1152 gives a start of base_+261224 and a stop of base_+522448.
  // A missing wave format or a zero rate divides by 1.
  const REFERENCE_TIME start = base_ + firstSample * 10'000'000 / rate;
  const REFERENCE_TIME stop = base_ + (firstSample + samples) * 10'000'000 / rate;
  return output_->DeliverBytes(data, static_cast<LONG>(size), &start, &stop, true);
}

HRESULT CAudioCompressor::Receive(IMediaSample* sample) {
  CAutoLock lock(&receiveLock_);
  const auto sink = [this](const BYTE* d, std::size_t n, int64_t first, int64_t count) { return Deliver(d, n, first, count); };
  // The encoder opens on the first sample after any close, and opening clears baseSet_ so that a
  // new base is taken.
  if (!encoder_.IsOpen()) {
    const WAVEFORMATEX* in = input_->CurrentMediaType().Wave();
    if (!in) return E_UNEXPECTED;
    if (HRESULT hr = encoder_.Open(*in, output_->CurrentMediaType().WaveFormat()); FAILED(hr)) return hr;
    baseSet_ = false;
  }
  if (!baseSet_) {
    REFERENCE_TIME start = 0, stop = 0;
    // The base is the sample's start time, clamped to 0 when negative, or 0 when the sample has no
    // time.
    base_ = SUCCEEDED(sample->GetTime(&start, &stop)) ? std::max<REFERENCE_TIME>(start, 0) : 0;
    baseSet_ = true;
  }
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  // Feed may call sink any number of times, each while this lock is held.
  return encoder_.Feed(data, static_cast<std::size_t>(sample->GetActualDataLength()), sink);
}

HRESULT CAudioCompressor::EndOfStream() {
  {
    CAutoLock lock(&receiveLock_);
    const auto sink = [this](const BYTE* d, std::size_t n, int64_t first, int64_t count) { return Deliver(d, n, first, count); };
    // Data the encoder still holds is delivered before it closes, and the lock is released before
    // end of stream goes downstream.
    if (encoder_.IsOpen()) encoder_.Drain(sink);
    encoder_.Close();
  }
  return CTransformFilter::EndOfStream();
}

HRESULT CAudioCompressor::EndFlush() {
  {
    CAutoLock lock(&receiveLock_);
    // Closing drops whatever the encoder buffered before the flush; the next sample reopens it and
    // takes a new base.
    encoder_.Close();
  }
  return CTransformFilter::EndFlush();
}

HRESULT CAudioCompressor::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  // The next sample's start time becomes the new base; the encoder stays open.
  baseSet_ = false;
  return CTransformFilter::NewSegment(start, stop, rate);
}

// Runs from Stop while receiveLock_ is held, so no Feed is in progress.
void CAudioCompressor::StopStreaming() { encoder_.Close(); }
