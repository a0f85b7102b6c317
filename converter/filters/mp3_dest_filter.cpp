/*
 * Sink filter with a single input pin that writes the raw bytes of each sample, in arrival order,
 * to the named file. SetFileName creates or truncates the file at once as a check, Pause and Run
 * open it if it is not already open, and Stop closes it; with no name set, samples are dropped.
 * filterLock_ guards the name and state changes, receiveLock_ guards the descriptor during writes
 * and closing, and progressMutex_ guards the position and duration that GetProgress reads from
 * another thread. End of stream only raises EC_COMPLETE, and the file stays open until Stop.
 */
#include "converter/filters/mp3_dest_filter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "converter/filters/filter_factory.h"

namespace {
int OpenForWriting(const std::string& name) {
  // O_TRUNC empties the file on every open; the 0666 mode is reduced by the process umask.
  return open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}
}  // namespace

HRESULT CreateMp3DestFilter(IBaseFilter** out) { return CreateConverterFilter<CMp3DestFilter>(out); }

CMp3DestInputPin::CMp3DestInputPin(CMp3DestFilter* filter) : CBaseInputPin(filter, "Input"), dest_(filter) {}

HRESULT CMp3DestInputPin::Receive(IMediaSample* sample) {
  // When the base class refuses the sample, it is returned without writing.
  if (HRESULT hr = CBaseInputPin::Receive(sample); hr != S_OK) return hr;
  return dest_->WriteSample(sample);
}

HRESULT CMp3DestInputPin::EndOfStream() {
  if (HRESULT hr = CheckStreaming(); hr != S_OK) return hr;
  dest_->NotifyEvent(EC_COMPLETE, S_OK, 0);
  return S_OK;
}

HRESULT CMp3DestInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  return CBasePin::NewSegment(start, stop, rate);
}

CMp3DestFilter::CMp3DestFilter()
    : CBaseFilter("VP Mp3 Dest", CLSID_Mp3DestFilter),
      input_(std::make_unique<CMp3DestInputPin>(this)),
      seeking_(static_cast<IBaseFilter*>(this), input_.get()) {}

CMp3DestFilter::~CMp3DestFilter() { CloseFile(); }

CBasePin* CMp3DestFilter::GetPin(int index) { return index == 0 ? input_.get() : nullptr; }

HRESULT CMp3DestFilter::QueryOther(REFIID iid, void** out) {
  CAutoLock lock(&filterLock_);
  if (iid == IID_IFileSinkFilter) {
    *out = static_cast<IFileSinkFilter*>(this);
  } else if (iid == IID_IWriterProgress) {
    *out = static_cast<IWriterProgress*>(this);
  } else if (iid == IID_IMediaSeeking) {
    *out = static_cast<IMediaSeeking*>(&seeking_);
  } else {
    return CBaseFilter::QueryOther(iid, out);
  }
  // Every interface handed out here carries a reference on the filter.
  AddRef();
  return S_OK;
}

HRESULT CMp3DestFilter::SetFileName(const char* fileName, const CMediaType*) {
  if (!fileName) return E_POINTER;
  if (!*fileName) return E_INVALIDARG;
  CAutoLock lock(&filterLock_);
  // The file is created and truncated right away so that a bad name fails here rather than at
  // Pause; it is closed again at once.
  const int fd = OpenForWriting(fileName);
  if (fd < 0) return HResultFromErrno(errno);
  close(fd);
  name_ = fileName;
  return S_OK;
}

HRESULT CMp3DestFilter::GetCurFile(std::string* fileName, CMediaType* mt) {
  if (!fileName) return E_POINTER;
  CAutoLock lock(&filterLock_);
  *fileName = name_;
  if (mt) *mt = CMediaType();
  return S_OK;
}

HRESULT CMp3DestFilter::OpenFile() {
  // An already open file is kept, so Run after Pause does not truncate what was written while
  // paused.
  if (fd_ >= 0 || name_.empty()) return S_OK;  // without a name the samples are dropped
  fd_ = OpenForWriting(name_);
  return fd_ < 0 ? HResultFromErrno(errno) : S_OK;
}

void CMp3DestFilter::CloseFile() {
  // The receive lock keeps the close from happening in the middle of a WriteSample.
  CAutoLock lock(&receiveLock_);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

HRESULT CMp3DestFilter::Pause() {
  CAutoLock lock(&filterLock_);
  if (HRESULT hr = OpenFile(); FAILED(hr)) return hr;
  return CBaseFilter::Pause();
}

HRESULT CMp3DestFilter::Run(REFERENCE_TIME start) {
  CAutoLock lock(&filterLock_);
  if (HRESULT hr = OpenFile(); FAILED(hr)) return hr;
  return CBaseFilter::Run(start);
}

HRESULT CMp3DestFilter::Stop() {
  CAutoLock lock(&filterLock_);
  // The base filter is stopped before the file is closed.
  HRESULT hr = CBaseFilter::Stop();
  CloseFile();
  return hr;
}

HRESULT CMp3DestFilter::WriteSample(IMediaSample* sample) {
  CAutoLock lock(&receiveLock_);
  if (fd_ < 0) return S_OK;
  REFERENCE_TIME start = 0, stop = 0;
  // A sample without times reports a position of 0.
  if (sample->GetTime(&start, &stop) != S_OK) start = 0;
  LONGLONG total = 0;
  if (FAILED(seeking_.GetDuration(&total))) total = 0;
  {
    platform::MutexLock progress(progressMutex_);
    current_ = start;
    total_ = total;
  }
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  // A negative data length is treated as nothing to write.
  std::size_t left = static_cast<std::size_t>(std::max<LONG>(sample->GetActualDataLength(), 0));
  // write may take fewer bytes than asked, so the loop continues from where it stopped; EINTR is
  // retried, and any other error ends the sample with that error.
  while (left > 0) {
    const ssize_t n = write(fd_, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return HResultFromErrno(errno);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return S_OK;
}

HRESULT CMp3DestFilter::GetProgress(LONGLONG* current, LONGLONG* total) {
  if (!current || !total) return E_POINTER;
  platform::MutexLock progress(progressMutex_);
  *current = current_;
  *total = total_;
  return S_OK;
}
