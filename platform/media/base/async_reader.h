// Asynchronous reader: a source filter whose output pin is read at random positions by the
// filter downstream (a demultiplexer), over a stream object that derived sources supply.
#pragma once

#include <memory>
#include <string>

#include "platform/disc/disc_medium.h"
#include "platform/media/base/base_filter.h"

// The bytes behind an async reader.
class CAsyncStream {
 public:
  virtual ~CAsyncStream() = default;
  // S_FALSE when the position is outside the stream.
  virtual HRESULT SetPointer(LONGLONG position) = 0;
  // Reads up to `count` bytes at the pointer; `*read` tells how many came.
  virtual HRESULT Read(BYTE* buffer, DWORD count, DWORD* read) = 0;
  virtual LONGLONG Size() = 0;
  virtual DWORD Alignment() { return 1; }
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

class CAsyncReader;

class CAsyncOutputPin : public CBasePin, public IAsyncReader {
 public:
  CAsyncOutputPin(CAsyncReader* reader, CAsyncStream* stream);
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return CBasePin::AddRef(); }
  ULONG Release() override { return CBasePin::Release(); }

  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT ReceiveConnection(IPin*, const CMediaType&) override { return E_UNEXPECTED; }

  HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
  HRESULT Length(LONGLONG* total, LONGLONG* available) override;

 private:
  CAsyncReader* reader_;
  CAsyncStream* stream_;
};

class CAsyncReader : public CBaseFilter {
 public:
  CAsyncReader(std::string name, const CLSID& clsid, CAsyncStream* stream);
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int index) override { return index == 0 ? output_.get() : nullptr; }
  // The type the output offers (major type Stream by default).
  const CMediaType& StreamType() const { return streamType_; }
  void SetStreamType(const CMediaType& mt) { streamType_ = mt; }

 private:
  CMediaType streamType_{MEDIATYPE_Stream, MEDIASUBTYPE_NULL};
  std::unique_ptr<CAsyncOutputPin> output_;
};

// A file opened for reading: a plain file (std::FILE with 64-bit offsets), or a file on a
// drive's disc named by a drive path ("E:\\MPEGAV\\AVSEQ01.DAT", through the disc file view).
class CFileStream : public CAsyncStream {
 public:
  CFileStream() = default;
  ~CFileStream() override;
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return file_ != nullptr || disc_ != nullptr; }
  HRESULT SetPointer(LONGLONG position) override;
  HRESULT Read(BYTE* buffer, DWORD count, DWORD* read) override;
  LONGLONG Size() override { return size_; }
  void Lock() override ACQUIRE(lock_) { lock_.Lock(); }
  void Unlock() override RELEASE(lock_) { lock_.Unlock(); }

 private:
  // Set by Open; then guarded by lock_, which the async reader takes through Lock() around
  // each read:
  std::FILE* file_ = nullptr;
  std::unique_ptr<platform::disc::DiscFile> disc_;
  LONGLONG discPointer_ = 0;
  LONGLONG size_ = 0;
  CCritSec lock_;
};

inline constexpr CLSID CLSID_AsyncFileSource = MakeGuid("{8E4C0C41-2A7D-4F7B-9D93-4B1B5E6F0A21}");

// The registered file source: an async reader over a file, answering IFileSourceFilter.
class CAsyncFileSource final : public CAsyncReader, public IFileSourceFilter {
 public:
  CAsyncFileSource();
  HRESULT QueryInterface(REFIID iid, void** out) override { return CBaseFilter::QueryInterface(iid, out); }
  ULONG AddRef() override { return CBaseFilter::AddRef(); }
  ULONG Release() override { return CBaseFilter::Release(); }
  HRESULT Load(const char* fileName, const CMediaType* mt) override;
  HRESULT GetCurFile(std::string* fileName, CMediaType* mt) override;

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  CFileStream file_;
  std::string path_;
};
