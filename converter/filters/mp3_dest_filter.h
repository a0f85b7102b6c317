// "VP Mp3 Dest": a writer with one input pin that appends the bytes of every sample, raw and
// in arrival order, to its file (the compressor's output samples are whole MPEG audio frames).
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "converter/filters/writer_progress.h"
#include "platform/base/mutex.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/core/writer_interfaces.h"

inline constexpr CLSID CLSID_Mp3DestFilter = MakeGuid("{045B698C-3439-4A10-B61C-890EAE2FDC04}");

HRESULT CreateMp3DestFilter(IBaseFilter** out);

class CMp3DestFilter;

class CMp3DestInputPin final : public CBaseInputPin {
 public:
  explicit CMp3DestInputPin(CMp3DestFilter* filter);
  HRESULT CheckMediaType(const CMediaType&) override { return S_OK; }
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT ReceiveCanBlock() override { return S_FALSE; }
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 private:
  CMp3DestFilter* dest_;
};

class CMp3DestFilter final : public CBaseFilter, public IFileSinkFilter, public IWriterProgress {
 public:
  CMp3DestFilter();
  ~CMp3DestFilter() override;
  HRESULT QueryInterface(REFIID iid, void** out) override { return CBaseFilter::QueryInterface(iid, out); }
  ULONG AddRef() override { return CBaseFilter::AddRef(); }
  ULONG Release() override { return CBaseFilter::Release(); }

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int index) override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;

  // The file is created (emptied) and closed again at once: the result tells whether it can
  // be written. A name that cannot be opened leaves the previous one in place.
  HRESULT SetFileName(const char* fileName, const CMediaType* mt) override;
  HRESULT GetCurFile(std::string* fileName, CMediaType* mt) override;
  HRESULT GetProgress(LONGLONG* current, LONGLONG* total) override;

  HRESULT WriteSample(IMediaSample* sample);

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  HRESULT OpenFile();  // under the filter lock
  void CloseFile();

  std::unique_ptr<CMp3DestInputPin> input_;
  CPosPassThru seeking_;
  CCritSec receiveLock_;
  std::string name_;
  int fd_ = -1;
  platform::Mutex progressMutex_;
  LONGLONG current_ GUARDED_BY(progressMutex_) = 0;
  LONGLONG total_ GUARDED_BY(progressMutex_) = 0;
};
