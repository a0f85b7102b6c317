/*
 * Turns wave samples into a byte stream for a file writer. Each delivered piece is stamped with
 * the byte range it fills in the file, starting after room left for the header. On Stop, the
 * RIFF/WAVE header is written at offset 0 through the IStream of the writer's pin. Pause from
 * stopped resets the byte count and reads the upstream duration that GetProgress reports.
 */
#include "converter/filters/wave_dest_filter.h"

#include <cstring>
#include <limits>
#include <vector>

#include "converter/filters/filter_factory.h"
#include "platform/media/core/writer_interfaces.h"

namespace {
// DecideBufferSize asks for a single buffer of this size, and Receive cuts any larger sample down
// to it.
constexpr LONG kBufferSize = 256 * 1024;

// Stores little-endian, so 0x12345678 becomes the bytes 78 56 34 12.
void Put32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
}  // namespace

HRESULT CreateWaveDestFilter(IBaseFilter** out) { return CreateConverterFilter<CWaveDestFilter>(out); }

CWaveDestFilter::CWaveDestFilter() : CTransformFilter("VP Wave Dest", CLSID_WaveDestFilter) {}

HRESULT CWaveDestFilter::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IWriterProgress) {
    *out = static_cast<IWriterProgress*>(this);
    AddRef();
    return S_OK;
  }
  return CTransformFilter::QueryOther(iid, out);
}

HRESULT CWaveDestFilter::CheckInputType(const CMediaType& in) {
  return in.formattype == FORMAT_WaveFormatEx ? S_OK : S_FALSE;
}

HRESULT CWaveDestFilter::CheckTransform(const CMediaType& in, const CMediaType& out) {
  if (out.majortype != MEDIATYPE_Stream || out.subtype != MEDIASUBTYPE_WAVE) return S_FALSE;
  return CheckInputType(in);
}

HRESULT CWaveDestFilter::GetMediaType(int position, CMediaType* mt) {
  if (position != 0) return S_FALSE;
  *mt = CMediaType(MEDIATYPE_Stream, MEDIASUBTYPE_WAVE);
  return S_OK;
}

HRESULT CWaveDestFilter::DecideBufferSize(LONG* count, LONG* size) {
  if (!input_->IsConnected()) return E_UNEXPECTED;
  *count = 1;
  *size = kBufferSize;
  return S_OK;
}

HRESULT CWaveDestFilter::Pause() {
  if (CurrentState() == State_Stopped) {
    dataBytes_ = 0;
    // The header is 28 fixed bytes (RIFF tag and size, WAVE, "fmt " tag and size, "data" tag and
    // size) plus the format block. With an 18-byte format block that gives 46.
    headerSize_ = static_cast<DWORD>(28 + input_->CurrentMediaType().format.size());
    LONGLONG total = 0;
    ComPtr<IMediaSeeking> upstream;
    if (IPin* peer = input_->GetConnected()) peer->QueryInterface(IID_IMediaSeeking, upstream.PutVoid());
    // An upstream without IMediaSeeking, or with a failing GetDuration, leaves total_ at 0, which
    // means unknown.
    if (!upstream || FAILED(upstream->GetDuration(&total))) total = 0;
    total_ = total;
    current_ = 0;
  }
  return CTransformFilter::Pause();
}

HRESULT CWaveDestFilter::Receive(IMediaSample* sample) {
  CAutoLock lock(&receiveLock_);
  // On failure dataBytes_ goes back to this value. Pieces of this sample already delivered are
  // then left out of the header's data size, and the next sample's byte range starts at their
  // position.
  const DWORD before = dataBytes_;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  LONG left = sample->GetActualDataLength();
  HRESULT hr = S_OK;
  // Larger samples go on in pieces of the output buffer's size.
  while (hr == S_OK && left > 0) {
    const LONG piece = std::min(left, kBufferSize);
    hr = Deliver(data, piece, sample);
    data += piece;
    left -= piece;
  }
  if (hr != S_OK) {
    dataBytes_ = before;
    return hr;
  }
  REFERENCE_TIME start = 0, stop = 0;
  // Progress follows the start time of the last whole sample delivered, not a byte count.
  if (sample->GetTime(&start, &stop) == S_OK) current_ = start;
  return S_OK;
}

HRESULT CWaveDestFilter::Deliver(const BYTE* data, LONG length, IMediaSample* timing) {
  // File offset of this piece: the header room plus the data so far. For example, a headerSize_ of
  // 46 and 1000 data bytes gives 1046, stamped as start 1046 and stop 1046 + length.
  const ULONGLONG position = static_cast<ULONGLONG>(headerSize_) + dataBytes_;
  // RIFF sizes are 32-bit, so a piece that would end past the DWORD range fails the sample.
  if (position + static_cast<ULONGLONG>(length) > std::numeric_limits<DWORD>::max()) return E_FAIL;
  ComPtr<IMediaSample> out;
  if (HRESULT hr = output_->GetDeliveryBuffer(out.Put()); FAILED(hr)) return hr;
  BYTE* target = nullptr;
  out->GetPointer(&target);
  if (out->GetSize() < length) return E_FAIL;
  std::memcpy(target, data, static_cast<std::size_t>(length));
  out->SetActualDataLength(length);
  out->SetSyncPoint(timing->IsSyncPoint() == S_OK);
  // The file writer takes the times as the byte range the bytes fill.
  const REFERENCE_TIME start = static_cast<REFERENCE_TIME>(position), stop = start + length;
  out->SetTime(&start, &stop);
  if (HRESULT hr = output_->Deliver(out.Get()); hr != S_OK) return hr;
  // A piece is counted only after the writer accepted it, so dataBytes_ matches what was
  // delivered.
  dataBytes_ += static_cast<DWORD>(length);
  return S_OK;
}

HRESULT CWaveDestFilter::Stop() {
  // The header is written only when streaming actually ended, after the base Stop. Taking
  // receiveLock_ keeps it from overlapping a Receive.
  const bool wasStreaming = CurrentState() != State_Stopped;
  HRESULT hr = CTransformFilter::Stop();
  if (!wasStreaming) return hr;
  CAutoLock lock(&receiveLock_);
  const HRESULT written = WriteHeader();
  // A failure of the base Stop takes precedence over the header's result.
  return FAILED(hr) ? hr : written;
}

HRESULT CWaveDestFilter::WriteHeader() {
  IPin* peer = output_->GetConnected();
  if (!peer) return E_FAIL;
  ComPtr<IStream> stream;
  if (HRESULT hr = peer->QueryInterface(IID_IStream, stream.PutVoid()); FAILED(hr)) return hr;
  const std::vector<BYTE>& format = input_->CurrentMediaType().format;
  const DWORD formatSize = static_cast<DWORD>(format.size());
  std::vector<BYTE> header(headerSize_);
  // headerSize_ was fixed at Pause. A current format of another size refuses the header rather
  // than writing past the buffer.
  if (header.size() != 28 + format.size()) return E_UNEXPECTED;
  std::memcpy(&header[0], "RIFF", 4);
  // The RIFF size counts everything after its first 8 bytes. For example, 46 + 1000 - 8 = 1038.
  Put32(&header[4], headerSize_ + dataBytes_ - 8);
  std::memcpy(&header[8], "WAVE", 4);
  std::memcpy(&header[12], "fmt ", 4);
  Put32(&header[16], formatSize);
  if (formatSize) std::memcpy(&header[20], format.data(), formatSize);
  std::memcpy(&header[20 + formatSize], "data", 4);
  Put32(&header[24 + formatSize], dataBytes_);
  // Offset 0 is the room left before the first data byte, which Deliver placed at headerSize_.
  if (HRESULT hr = stream->Seek(0, STREAM_SEEK_SET, nullptr); FAILED(hr)) return hr;
  ULONG written = 0;
  return stream->Write(header.data(), static_cast<ULONG>(header.size()), &written);
}

HRESULT CWaveDestFilter::GetProgress(LONGLONG* current, LONGLONG* total) {
  if (!current || !total) return E_POINTER;
  *current = current_;
  *total = total_;
  return S_OK;
}
