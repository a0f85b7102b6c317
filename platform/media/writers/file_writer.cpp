/*
 * Writes a byte-stream input pin's data into one file using positioned writes (pwrite), so every
 * write names its own offset and the descriptor's own position is never used. The pin sends timed
 * samples to WriteAt, untimed ones to Append, and its IStream Seek and Write to SeekStream and
 * WriteStream. All four take fileMutex_ and share fd_, end_ and cursor_. Pause from the stopped
 * state opens and empties the file; SetFileName and the destructor close it.
 */
#include "platform/media/writers/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/log.h"

namespace {
// Loops because pwrite may write fewer bytes than asked, moving data, offset and remaining length
// on together; for example 100 bytes at offset 50 with a first write of 60 leaves 40 bytes to
// write at 110. EINTR retries the same call; any other error is logged and returned as an HRESULT,
// and bytes already written stay in the file. A length of 0 returns S_OK without a call.
HRESULT WriteWhole(int fd, const BYTE* data, std::size_t length, LONGLONG offset) {
  while (length > 0) {
    const ssize_t n = pwrite(fd, data, length, offset);
    if (n < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      MORVANE_LOG(media, Error, "file writer: cannot write %zu bytes at %lld: %s", length, static_cast<long long>(offset),
                  std::strerror(error));
      return HResultFromErrno(error);
    }
    data += n;
    length -= static_cast<std::size_t>(n);
    offset += n;
  }
  return S_OK;
}
}  // namespace

CFileWriterInputPin::CFileWriterInputPin(CFileWriter* writer) : CBaseInputPin(writer, "in"), writer_(writer) {}

HRESULT CFileWriterInputPin::QueryInterface(REFIID iid, void** out) {
  // The pin implements IStream itself, so it answers that interface here with its own reference
  // count; the base class answers every other interface.
  if (iid == IID_IStream) {
    if (!out) return E_POINTER;
    *out = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  return CBaseInputPin::QueryInterface(iid, out);
}

HRESULT CFileWriterInputPin::CheckMediaType(const CMediaType& mt) {
  return mt.majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CFileWriterInputPin::Receive(IMediaSample* sample) {
  // Any result other than S_OK from the base check is passed back before a byte is written.
  if (HRESULT hr = CBaseInputPin::Receive(sample); hr != S_OK) return hr;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const LONG length = sample->GetActualDataLength();
  // Samples with zero or negative length are accepted and dropped.
  if (length <= 0) return S_OK;
  REFERENCE_TIME start = 0, stop = 0;
  // With times, start is the file offset and stop is not read; the length comes from the sample.
  // For example, start 4096 with 512 bytes fills bytes 4096 to 4607.
  if (SUCCEEDED(sample->GetTime(&start, &stop)))
    return writer_->WriteAt(start, data, static_cast<std::size_t>(length));
  return writer_->Append(data, static_cast<std::size_t>(length));
}

HRESULT CFileWriterInputPin::EndOfStream() {
  if (HRESULT hr = CheckStreaming(); hr != S_OK) return hr;
  // Sent once the streaming check passes, so the graph hears of completion from this writer.
  writer_->NotifyEvent(EC_COMPLETE, S_OK, 0);
  return S_OK;
}

HRESULT CFileWriterInputPin::Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) {
  return writer_->SeekStream(move, origin, newPosition);
}

HRESULT CFileWriterInputPin::Write(const void* data, ULONG length, ULONG* written) {
  return writer_->WriteStream(data, length, written);
}

ComPtr<IBaseFilter> CFileWriter::Create() { return ComPtr<IBaseFilter>(new CFileWriter()); }

CFileWriter::CFileWriter() : CBaseFilter("File Writer", CLSID_FileWriter), input_(std::make_unique<CFileWriterInputPin>(this)) {}

CFileWriter::~CFileWriter() {
  platform::MutexLock lock(fileMutex_);
  CloseLocked();
}

CBasePin* CFileWriter::GetPin(int index) { return index == 0 ? input_.get() : nullptr; }

HRESULT CFileWriter::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IFileSinkFilter) {
    *out = static_cast<IFileSinkFilter*>(this);
    AddRef();
    return S_OK;
  }
  return CBaseFilter::QueryOther(iid, out);
}

HRESULT CFileWriter::Pause() {
  CAutoLock lock(&filterLock_);
  // The file is opened only when leaving the stopped state, so pausing from running keeps it and
  // its contents; the file lock is taken inside the filter lock.
  if (CurrentState() == State_Stopped) {
    platform::MutexLock fileLock(fileMutex_);
    if (HRESULT hr = OpenLocked(); FAILED(hr)) return hr;
  }
  return CBaseFilter::Pause();
}

HRESULT CFileWriter::SetFileName(const char* fileName, const CMediaType*) {
  if (!fileName) return E_POINTER;
  if (!*fileName) return E_INVALIDARG;
  platform::MutexLock lock(fileMutex_);
  // The current file is closed at once; the next Pause from stopped opens the new name, and bytes
  // already written stay in the old file.
  CloseLocked();
  name_ = fileName;
  return S_OK;
}

HRESULT CFileWriter::GetCurFile(std::string* fileName, CMediaType* mt) {
  if (!fileName) return E_POINTER;
  platform::MutexLock lock(fileMutex_);
  *fileName = name_;
  // The media type is always reported as a default-constructed one.
  if (mt) *mt = CMediaType();
  return S_OK;
}

HRESULT CFileWriter::OpenLocked() {
  // Any previous descriptor is closed first; O_TRUNC empties an existing file, and end_ and
  // cursor_ restart at 0 only when open succeeds.
  CloseLocked();
  if (name_.empty()) return S_OK;  // never given a name: streams and drops what it gets
  fd_ = open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const int error = errno;
    MORVANE_LOG(media, Error, "file writer: cannot create \"%s\": %s", name_.c_str(), std::strerror(error));
    return HResultFromErrno(error);
  }
  end_ = cursor_ = 0;
  return S_OK;
}

void CFileWriter::CloseLocked() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

HRESULT CFileWriter::WriteAt(LONGLONG offset, const BYTE* data, std::size_t length) {
  if (offset < 0) return E_INVALIDARG;
  platform::MutexLock lock(fileMutex_);
  // Without a name the data is dropped with S_OK; with a name but no open file (stopped, or the
  // open failed) the write is refused.
  if (fd_ < 0) return name_.empty() ? S_OK : VFW_E_WRONG_STATE;
  if (HRESULT hr = WriteWhole(fd_, data, length, offset); FAILED(hr)) return hr;
  // end_ only grows, so rewriting earlier bytes does not shrink it: end_ 1000 and 10 bytes written
  // at 0 leave end_ at 1000.
  end_ = std::max<LONGLONG>(end_, offset + static_cast<LONGLONG>(length));
  return S_OK;
}

HRESULT CFileWriter::Append(const BYTE* data, std::size_t length) {
  platform::MutexLock lock(fileMutex_);
  if (fd_ < 0) return name_.empty() ? S_OK : VFW_E_WRONG_STATE;
  // Appends go at end_, not at cursor_, so IStream seeks do not move where untimed samples land.
  if (HRESULT hr = WriteWhole(fd_, data, length, end_); FAILED(hr)) return hr;
  end_ += static_cast<LONGLONG>(length);
  return S_OK;
}

HRESULT CFileWriter::SeekStream(LONGLONG move, DWORD origin, ULONGLONG* newPosition) {
  platform::MutexLock lock(fileMutex_);
  // Seeking only moves cursor_ and makes no system call; a position past end_ is allowed, and a
  // later write there leaves a gap that reads back as zeros.
  if (fd_ < 0) return E_UNEXPECTED;
  LONGLONG base = 0;
  switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = cursor_; break;
    case STREAM_SEEK_END: base = end_; break;
    default: return E_INVALIDARG;
  }
  // A negative target is refused and cursor_ is left as it was: cursor_ 10 with move -20 from
  // STREAM_SEEK_CUR fails.
  if (base + move < 0) return E_INVALIDARG;
  cursor_ = base + move;
  if (newPosition) *newPosition = static_cast<ULONGLONG>(cursor_);
  return S_OK;
}

HRESULT CFileWriter::WriteStream(const void* data, ULONG length, ULONG* written) {
  if (!data && length) return E_POINTER;
  platform::MutexLock lock(fileMutex_);
  // Zeroed first, so any failure reports 0 bytes written even if part of the data reached the
  // file.
  if (written) *written = 0;
  if (fd_ < 0) return E_UNEXPECTED;
  if (HRESULT hr = WriteWhole(fd_, static_cast<const BYTE*>(data), length, cursor_); FAILED(hr)) return hr;
  cursor_ += length;
  end_ = std::max(end_, cursor_);
  if (written) *written = length;
  return S_OK;
}
