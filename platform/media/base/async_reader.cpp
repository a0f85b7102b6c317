/*
 * Implements a pull-style source filter whose single output pin answers IAsyncReader by reading
 * bytes at any position from the CAsyncStream it was built with. The file source supplies a
 * CFileStream, which reads either a plain file through stdio or a disc file through the disc file
 * view. SyncRead takes the stream's lock around each seek-and-read pair, and Length reports the
 * size found when the file was opened. Until Load succeeds the stream is closed, so each read of
 * nonzero length comes back zero-filled with S_FALSE.
 */
#include "platform/media/base/async_reader.h"

#include "platform/disc/disc_file_view.h"

#include <cstdio>
#include <cstring>

CAsyncOutputPin::CAsyncOutputPin(CAsyncReader* reader, CAsyncStream* stream)
    : CBasePin(reader, "Output", PINDIR_OUTPUT), reader_(reader), stream_(stream) {}

// Adds IAsyncReader, through which the downstream pin pulls data; IPin and IUnknown go through the
// base pin.
HRESULT CAsyncOutputPin::QueryInterface(REFIID iid, void** out) {
  if (out && iid == IID_IAsyncReader) {
    *out = static_cast<IAsyncReader*>(this);
    AddRef();
    return S_OK;
  }
  return CBasePin::QueryInterface(iid, out);
}

// Major types must match exactly, and an empty subtype on either side acts as a wildcard. With the
// default null subtype any Stream offer passes; after SetStreamType with subtype X, an offer with
// subtype Y is refused.
HRESULT CAsyncOutputPin::CheckMediaType(const CMediaType& mt) {
  const CMediaType& own = reader_->StreamType();
  if (mt.majortype != own.majortype) return VFW_E_TYPE_NOT_ACCEPTED;
  if (own.subtype != GUID{} && mt.subtype != GUID{} && mt.subtype != own.subtype) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CAsyncOutputPin::GetMediaType(int position, CMediaType* mt) {
  if (position != 0) return S_FALSE;
  *mt = reader_->StreamType();
  return S_OK;
}

// Worked case: with a 100-byte stream, position 90 and length 20 read 10 bytes, zero the last 10
// and return S_FALSE. A position past the end makes SetPointer answer S_FALSE, so nothing is read
// and the whole buffer is zeroed.
HRESULT CAsyncOutputPin::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
  if (!buffer) return E_POINTER;
  if (length < 0 || position < 0) return E_INVALIDARG;
  // The seek and the read share one lock, otherwise another caller could move the shared pointer
  // between them.
  stream_->Lock();
  DWORD read = 0;
  HRESULT hr = stream_->SetPointer(position);
  if (hr == S_OK) hr = stream_->Read(buffer, static_cast<DWORD>(length), &read);
  stream_->Unlock();
  if (FAILED(hr)) return hr;
  if (read < static_cast<DWORD>(length)) {
    std::memset(buffer + read, 0, static_cast<std::size_t>(length) - read);
    return S_FALSE;
  }
  return S_OK;
}

// Both values are the full size, so the whole stream counts as available at once.
HRESULT CAsyncOutputPin::Length(LONGLONG* total, LONGLONG* available) {
  if (!total || !available) return E_POINTER;
  *total = *available = stream_->Size();
  return S_OK;
}

CAsyncReader::CAsyncReader(std::string name, const CLSID& clsid, CAsyncStream* stream)
    : CBaseFilter(std::move(name), clsid), output_(std::make_unique<CAsyncOutputPin>(this, stream)) {}

CFileStream::~CFileStream() { Close(); }

// Closing first means a reopen never keeps the previous handle, and drive paths never touch stdio.
bool CFileStream::Open(const std::string& path) {
  Close();
  if (platform::disc::IsDrivePath(path)) {
    disc_ = platform::disc::OpenDiscFile(path);
    if (!disc_) return false;
    size_ = static_cast<LONGLONG>(disc_->Size());
    return true;
  }
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return false;
  if (fseeko(file_, 0, SEEK_END) != 0) {
    Close();
    return false;
  }
  size_ = ftello(file_);
  fseeko(file_, 0, SEEK_SET);
  return true;
}

void CFileStream::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  disc_.reset();
  discPointer_ = 0;
  size_ = 0;
}

HRESULT CFileStream::SetPointer(LONGLONG position) {
  // A position equal to the size is allowed and gives zero-byte reads; for disc files the pointer
  // is only recorded and used by Read as an absolute offset.
  if (!IsOpen() || position < 0 || position > size_) return S_FALSE;
  if (disc_) {
    discPointer_ = position;
    return S_OK;
  }
  return fseeko(file_, position, SEEK_SET) == 0 ? S_OK : E_FAIL;
}

HRESULT CFileStream::Read(BYTE* buffer, DWORD count, DWORD* read) {
  // A negative count from the disc view is an error and reports zero bytes, while a short count is
  // not an error.
  if (disc_) {
    const std::int64_t got = disc_->ReadAt(static_cast<std::uint64_t>(discPointer_), buffer, count);
    *read = got > 0 ? static_cast<DWORD>(got) : 0;
    if (got < 0) return E_FAIL;
    discPointer_ += got;
    return S_OK;
  }
  if (!file_) return S_FALSE;
  *read = static_cast<DWORD>(std::fread(buffer, 1, count, file_));
  return std::ferror(file_) ? E_FAIL : S_OK;
}

// The pin keeps only the address of file_, which lives as long as this filter.
CAsyncFileSource::CAsyncFileSource() : CAsyncReader("File Source", CLSID_AsyncFileSource, &file_) {}

HRESULT CAsyncFileSource::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IFileSourceFilter) {
    *out = static_cast<IFileSourceFilter*>(this);
    AddRef();
    return S_OK;
  }
  return CAsyncReader::QueryOther(iid, out);
}

HRESULT CAsyncFileSource::Load(const char* fileName, const CMediaType* mt) {
  if (!fileName) return E_POINTER;
  // Under the filter lock, a load does not overlap connections or state changes; a given type
  // replaces the stream type, otherwise the previous type stays.
  CAutoLock lock(&filterLock_);
  if (!file_.Open(fileName)) return VFW_E_FILE_NOT_FOUND;
  path_ = fileName;
  if (mt) SetStreamType(*mt);
  return S_OK;
}

HRESULT CAsyncFileSource::GetCurFile(std::string* fileName, CMediaType* mt) {
  if (!fileName) return E_POINTER;
  *fileName = path_;
  if (mt) *mt = StreamType();
  return S_OK;
}
