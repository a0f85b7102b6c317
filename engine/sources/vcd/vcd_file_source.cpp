/*
 * Backs the Video CD source filter with a stream that reports every in-range read as complete.
 * CVcdFileReader keeps its own pointer_ beside the file's, and CVcdFileSource hands that reader to
 * the async reader, records the loaded path and sets the stream's media type.
 */
#include "engine/sources/vcd/vcd_file_source.h"

#include <algorithm>
#include <cstring>

bool CVcdFileReader::Open(const std::string& path) {
  pointer_ = 0;
  return file_.Open(path);
}

HRESULT CVcdFileReader::SetPointer(LONGLONG position) {
  // Positions before 0 or past the end are refused with S_FALSE and leave pointer_ unchanged.
  if (!file_.IsOpen() || position < 0 || position > file_.Size()) return S_FALSE;
  pointer_ = position;
  return file_.SetPointer(position) == S_OK ? S_OK : S_FALSE;
}

HRESULT CVcdFileReader::Read(BYTE* buffer, DWORD count, DWORD* read) {
  if (!file_.IsOpen()) return S_FALSE;
  // The count is cut to the bytes left before the end and never goes below 0: size 1000, pointer
  // 900 and count 256 give 100.
  const DWORD wanted = static_cast<DWORD>(std::clamp<LONGLONG>(file_.Size() - pointer_, 0, count));
  DWORD got = 0;
  if (FAILED(file_.Read(buffer, wanted, &got)) || got < wanted) {
    // A damaged range: zeros, as if read.
    std::memset(buffer, 0, count);
  }
  *read = wanted;
  // The pointer moves by the full count even over a range that failed, and the file is re-seeked
  // to it so the next read starts beyond that range.
  pointer_ += wanted;
  file_.SetPointer(pointer_);
  return S_OK;
}

CVcdFileSource::CVcdFileSource() : CAsyncReader(kName, CLSID_AsyncFileSource, &reader_) {}

HRESULT CVcdFileSource::QueryOther(REFIID iid, void** out) {
  // Exposes IFileSourceFilter from this object with an added reference; other interfaces go to the
  // async reader.
  if (iid == IID_IFileSourceFilter) {
    *out = static_cast<IFileSourceFilter*>(this);
    AddRef();
    return S_OK;
  }
  return CAsyncReader::QueryOther(iid, out);
}

HRESULT CVcdFileSource::Load(const char* fileName, const CMediaType* mt) {
  if (!fileName) return E_POINTER;
  CAutoLock lock(&filterLock_);
  if (!reader_.Open(fileName)) return VFW_E_FILE_NOT_FOUND;
  path_ = fileName;
  // Without a given type the stream is announced as a generic byte stream with no subtype.
  SetStreamType(mt ? *mt : CMediaType{MEDIATYPE_Stream, MEDIASUBTYPE_NULL});
  return S_OK;
}

HRESULT CVcdFileSource::GetCurFile(std::string* fileName, CMediaType* mt) {
  if (!fileName) return E_POINTER;
  *fileName = path_;
  if (mt) *mt = StreamType();
  return S_OK;
}
