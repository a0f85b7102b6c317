// CVcdFileSource ("VP DirectCD Source"): an asynchronous file source whose reads never
// fail: a range that cannot be read comes back as zeros, with the full count, so the MPEG
// splitter resynchronises after a damaged sector. Opens plain files and drive paths.
#pragma once

#include <string>

#include "platform/media/base/async_reader.h"

class CVcdFileReader : public CAsyncStream {
 public:
  bool Open(const std::string& path);
  HRESULT SetPointer(LONGLONG position) override;
  HRESULT Read(BYTE* buffer, DWORD count, DWORD* read) override;
  LONGLONG Size() override { return file_.Size(); }
  void Lock() override ACQUIRE(lock_) { lock_.Lock(); }
  void Unlock() override RELEASE(lock_) { lock_.Unlock(); }

 private:
  // Guarded by lock_, which the async reader takes through Lock() around each read:
  CFileStream file_;
  LONGLONG pointer_ = 0;
  CCritSec lock_;
};

class CVcdFileSource final : public CAsyncReader, public IFileSourceFilter {
 public:
  static constexpr const char* kName = "VP DirectCD Source";
  CVcdFileSource();
  HRESULT QueryInterface(REFIID iid, void** out) override { return CBaseFilter::QueryInterface(iid, out); }
  ULONG AddRef() override { return CBaseFilter::AddRef(); }
  ULONG Release() override { return CBaseFilter::Release(); }
  // Fails (and keeps nothing) when the file cannot be opened.
  HRESULT Load(const char* fileName, const CMediaType* mt) override;
  HRESULT GetCurFile(std::string* fileName, CMediaType* mt) override;

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  CVcdFileReader reader_;
  std::string path_;
};
