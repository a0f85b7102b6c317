// The file writer: one input pin taking a byte stream. A sample's times are the byte range it
// fills (start = offset, stop = offset + length); a sample without times goes at the end of
// what was written. The pin also offers IStream, which works in every state, so a filter
// upstream can write a header at stop. The file is opened (emptied) at the first pause and
// kept open until the filter is released or given another name; a writer never given a name
// streams and drops what it gets. Reports EC_COMPLETE at the
// end of its stream, so a graph without renderers completes when its writers do.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/base/mutex.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/core/writer_interfaces.h"

class CFileWriter;

class CFileWriterInputPin final : public CBaseInputPin, public IStream {
 public:
  explicit CFileWriterInputPin(CFileWriter* writer);
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return CBasePin::AddRef(); }
  ULONG Release() override { return CBasePin::Release(); }

  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT ReceiveCanBlock() override { return S_FALSE; }

  HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) override;
  HRESULT Write(const void* data, ULONG length, ULONG* written) override;

 private:
  CFileWriter* writer_;
};

class CFileWriter final : public CBaseFilter, public IFileSinkFilter {
 public:
  static ComPtr<IBaseFilter> Create();
  CFileWriter();
  ~CFileWriter() override;
  HRESULT QueryInterface(REFIID iid, void** out) override { return CBaseFilter::QueryInterface(iid, out); }
  ULONG AddRef() override { return CBaseFilter::AddRef(); }
  ULONG Release() override { return CBaseFilter::Release(); }

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int index) override;
  HRESULT Pause() override;

  HRESULT SetFileName(const char* fileName, const CMediaType* mt) override;
  HRESULT GetCurFile(std::string* fileName, CMediaType* mt) override;

  // Called by the pin.
  HRESULT WriteAt(LONGLONG offset, const BYTE* data, std::size_t length);
  HRESULT Append(const BYTE* data, std::size_t length);
  HRESULT SeekStream(LONGLONG move, DWORD origin, ULONGLONG* newPosition);
  HRESULT WriteStream(const void* data, ULONG length, ULONG* written);

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  HRESULT OpenLocked() REQUIRES(fileMutex_);
  void CloseLocked() REQUIRES(fileMutex_);

  std::unique_ptr<CFileWriterInputPin> input_;
  platform::Mutex fileMutex_;
  std::string name_ GUARDED_BY(fileMutex_);
  int fd_ GUARDED_BY(fileMutex_) = -1;
  LONGLONG end_ GUARDED_BY(fileMutex_) = 0;     // one past the last byte written
  LONGLONG cursor_ GUARDED_BY(fileMutex_) = 0;  // the IStream position
};
